// Customer pole displays: nine models, each with its own command bytes, field
// widths (CP950 bytes, a Chinese character counts two) and waits. DispCD
// writes to a port the caller keeps open; CDshowstring opens the port for
// each call. A model not in the list writes nothing.
#pragma once

#include "platform/channel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qdx {

enum class DisplayRoutine { DispCD, CDshowstring };

// One step of a display update: bytes to write, then a wait (ms) or a turn
// of the window system.
struct DisplayStep {
    QByteArray bytes;
    int waitMs = 0;
    bool letEventsRun = false;
    friend bool operator==(const DisplayStep&, const DisplayStep&) = default;
};

// "LED8N", "D110", "CD7110", "D300", "WD304", "Noritake", "CD8240",
// "PD7120", "PD7220".
const QStringList& poleDisplayModels();

// What a routine sends for a model, in order; empty for an unknown model.
QList<DisplayStep> poleDisplaySteps(const QString& model, DisplayRoutine routine, const QString& line1,
                                    const QString& line2, const QString& line3);

// Writes the model's steps to an open channel; nothing when the channel is
// null or closed or the model is empty. A failed write is shown and
// recorded as "fdQDX6_DispCD"; true when every byte went out.
bool DispCD(const QString& model, Channel* port, const QString& line1, const QString& line2 = QString(),
            const QString& line3 = QString());
// The same on a port opened with OpenPortFile (numbers below 1 do nothing).
bool DispCD(const QString& model, int fileNumber, const QString& line1, const QString& line2 = QString(),
            const QString& line3 = QString());
// Checks the port (log line "CD連接埠:" port "無法開啟" when unusable),
// opens it, writes the model's steps, closes it.
bool CDshowstring(const QString& model, const QString& port, const QString& line1,
                  const QString& line2 = QString(), const QString& line3 = QString());


} // namespace qdx
