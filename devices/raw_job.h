// RAW jobs by handle: bytes straight to a printer's spooler queue, unfiltered,
// as one job named "Esc Print Job". A caller opens a job, writes text and
// bytes in the order the printer is to receive them, and closes it once.
// Closing finishes the job, or cancels it when a write into it failed, so a
// receipt with missing bytes never prints.
#pragma once

#include <QByteArray>
#include <QString>

namespace qdx {

inline const QString kEscPrintJobName = QStringLiteral("Esc Print Job");

// True when the job was started; `handle` then holds it. False (and `handle`
// untouched) when the printer is unknown or refuses the job; nothing is
// shown, the caller reports in its own words.
bool EscP_Open(const QString& printer, qint32& handle);
// Text as CP950 bytes, nothing added. False (with an error record) when the
// handle is not an open job or the write failed.
bool EscP_Text(qint32 handle, const QString& text);
bool EscP_Bytes(qint32 handle, const QByteArray& bytes);
// Ends the job. False (with an error record "EscP_Close") when the spooler
// did not take it or it was cancelled after a failed write; an unknown handle
// (0 after a failed open) reports nothing.
bool EscP_Close(qint32 handle);

// Number of jobs opened and not yet closed.
int openRawJobCount();

} // namespace qdx
