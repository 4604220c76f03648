// The slip file on a serial receipt printer, as ESC/POS bytes.
#pragma once

#include "app/slip_file.h"

#include <QString>

namespace qdx {

class Channel;
class EscPosWriter;

// The procedure text of the serial road's error records.
QString printByEscErrorName();

// Writes what a slip line turns into on the port: a tag's commands, or the
// line's bytes and CR LF.
void writeSlipLine(EscPosWriter& out, const Cp950Bytes& line);

// A port that ports.ini maps to a CUPS queue takes the slip as one raw job
// on that queue. The printing library, which holds the spooler's channel
// and the watch on signals during its jobs, installs that road as it loads:
// it sends the slip through PrintByESC(path, channel), and a signal that
// comes once the job is complete waits until the slip is in BAK.
using QueuePortRoad = SlipOutcome (*)(const SlipPath& path, const QString& port);
void setQueuePortRoad(QueuePortRoad road);
// True when `port` is mapped to a CUPS queue.
bool portMappedToQueue(const QString& port);

// Sends the slip to the port named by `printer` and moves it into BAK.
SlipOutcome PrintByESC(const QString& path, const QString& printer);
// The same over a channel the caller made (tests, other transports).
SlipOutcome PrintByESC(const QString& path, Channel& port);
SlipOutcome PrintByESC(const SlipPath& path, const QString& printer);
SlipOutcome PrintByESC(const SlipPath& path, Channel& port);

} // namespace qdx
