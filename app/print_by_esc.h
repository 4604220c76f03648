// The slip file on a serial receipt printer, as ESC/POS bytes.
#pragma once

#include "app/slip_file.h"

#include <QString>

#include <memory>

namespace qdx {

class Channel;
class EscPosWriter;

// The procedure text of the serial road's error records.
QString printByEscErrorName();

// Writes what a slip line turns into on the port: a tag's commands, or the
// line's bytes and CR LF.
void writeSlipLine(EscPosWriter& out, const Cp950Bytes& line);

// A port that ports.ini maps to a CUPS queue takes the slip as one raw job
// on that queue. The printing library, which holds the spooler's channel,
// installs how such a port's channel is made as it loads.
using QueuePortChannel = std::unique_ptr<Channel> (*)(const QString& port);
void setQueuePortChannel(QueuePortChannel make);
// True when `port` is mapped to a CUPS queue.
bool portMappedToQueue(const QString& port);

// Sends the slip to the port named by `printer` and moves it into BAK.
SlipOutcome PrintByESC(const QString& path, const QString& printer);
// The same over a channel the caller made (tests, other transports).
SlipOutcome PrintByESC(const QString& path, Channel& port);
SlipOutcome PrintByESC(const SlipPath& path, const QString& printer);
SlipOutcome PrintByESC(const SlipPath& path, Channel& port);

} // namespace qdx
