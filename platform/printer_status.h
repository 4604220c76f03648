// The status of a printer and of the jobs in its queue, as texts for the
// operator. CUPS reports a queue's state, its state reasons and its jobs;
// they are mapped onto the classic printer and job status bits, on which the
// suite's texts and answers are keyed:
//
//   queue processing                    -> Printing (400)
//   queue stopped, reason paused        -> Paused (1)
//   media-empty, media-needed           -> Paper out (10)
//   media-jam                           -> Paper jam (8)
//   cover-open, door-open, interlock-open -> Door open (400000)
//   toner-empty, marker-supply-empty    -> No toner (40000)
//   toner-low, marker-supply-low        -> Toner low (20000)
//   offline, shutdown, timed-out        -> Offline (80)
//   output-area-full                    -> Output bin full (800)
//   spool-area-full                     -> Out of memory (200000)
//   input-tray-missing, output-tray-missing -> Paper problem (40)
//   warming-up, fuser-under-temp        -> Warming up (10000)
//   deactivated                         -> Not available (1000)
//   any other reason ending in "-error" -> Error (2)
// (a reason's "-report", "-warning" or "-error" ending is dropped first).
// Jobs: pending 0, held Paused (1) but Spooling (8) alone while its data
// still arrives (job-incoming), processing Printing (10) plus Spooling
// (8) while its data still arrives, stopped Paused when the queue stopped it
// and Error otherwise; a job reason ending in "-error" adds Error. A job's
// own status text is the printer message CUPS keeps with it.
#pragma once

#include <QList>
#include <QString>

namespace qdx {

namespace PrinterBit {
inline constexpr quint32 Paused = 0x1, Error = 0x2, PendingDeletion = 0x4, PaperJam = 0x8, PaperOut = 0x10,
                         ManualFeed = 0x20, PaperProblem = 0x40, Offline = 0x80, IoActive = 0x100, Busy = 0x200,
                         Printing = 0x400, OutputBinFull = 0x800, NotAvailable = 0x1000, Waiting = 0x2000,
                         Processing = 0x4000, Initializing = 0x8000, WarmingUp = 0x10000, TonerLow = 0x20000,
                         NoToner = 0x40000, PagePunt = 0x80000, UserIntervention = 0x100000, OutOfMemory = 0x200000,
                         DoorOpen = 0x400000;
}
namespace JobBit {
inline constexpr quint32 Paused = 0x1, Error = 0x2, Spooling = 0x8, Printing = 0x10, Offline = 0x20, PaperOut = 0x40,
                         UserIntervention = 0x400;
}

// The texts of all set printer bits in table order; empty for 0.
QString PrinterStatusText(quint32 flags);
// "印表機狀態 = " + the report texts + CR LF ("備妥" and code 0 for 0). `code`
// becomes that of the last coded bit set, unchanged when none is.
QString PrinterStatusCode(quint32 flags, int& code);
// The texts of the set job bits; "Unknown Status of " + flags when none of
// the table's bits is set.
QString jobStatusText(quint32 flags);

quint32 printerStatusFromCups(int printerState, const QStringList& reasons);
quint32 jobStatusFromCups(int jobState, const QStringList& reasons);

struct PrinterInfo {
    QString name, driver, port, location, comment;
    quint32 status = 0;
};
struct PrinterJob {
    int id = 0;
    int totalPages = 0;
    quint32 status = 0;
    QString statusText;   // the job's own status text, when it has one
};

// Error numbers of the queries: no such printer, the print service is not
// running, or else the IPP status number.
inline constexpr int kErrInvalidPrinterName = 1801;
inline constexpr int kErrPrintServiceDown = 1722;

// Asks CUPS about a queue; false with the error number.
bool queryPrinter(const QString& printer, PrinterInfo& info, int& error);
// The queue's unfinished jobs in queue order; false with the error number.
bool queryPrinterJobs(const QString& printer, QList<PrinterJob>& jobs, int& error);

// The printer's status texts into `statusText`; the result is a short word
// when a queued job is blocked ("Off Line", "Paused", "Error", "Paper Out"),
// the status text when the printer has one and jobs wait, else empty. Empty,
// with `statusText` untouched, when the printer cannot be asked.
QString GetPrinterStatus(const QString& printer, QString& statusText);
// A full report of the printer and its jobs; empty when made, else the
// error text.
QString PrinterReport(const QString& printer, QString& statusReport, QString& jobsReport);
// A zero-terminated ANSI text (at most 255 bytes); one blank for null.
QString PtrToText(const char* text);

} // namespace qdx
