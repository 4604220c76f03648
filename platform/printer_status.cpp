/*
 * Turns CUPS printer and job state into status bit flags and into the text of status lines and
 * reports. askQueue sends one IPP request to the local CUPS server, trying the printer queue and
 * then a class of that name. queryPrinter and queryPrinterJobs read its response into PrinterInfo
 * and PrinterJob, mapping state and reason keywords through printerStatusFromCups and
 * jobStatusFromCups. GetPrinterStatus and PrinterReport run the printer query first and then the
 * job query, and build text from the flags with the row tables. PtrToText turns a CP950 byte
 * string into text of at most 255 bytes.
 */
#include "platform/printer_status.h"

#include "core/cp950.h"

#include <QUrl>

#include <cups/cups.h>

#include <cstring>

namespace qdx {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One status bit's texts. A null text leaves the bit out of PrinterStatusText but not out of the
// report, and a zero code leaves the caller's code as it was.
struct PrinterRow {
    quint32 bit;
    const char16_t* text;     // PrinterStatusText; null: none
    const char16_t* report;   // PrinterStatusCode
    int code;                 // 0: none
};

// In the order the texts are tested and appended.
const PrinterRow kPrinterRows[] = {
    {PrinterBit::Busy, u"忙碌中  ", u"忙碌中  ", -1},
    {PrinterBit::DoorOpen, u"印表機蓋被打開  ", u"印表機蓋被打開  ", -2},
    {PrinterBit::Error, u"印表機錯誤  ", u"印表機錯誤  ", -3},
    {PrinterBit::Initializing, u"初始化中  ", u"初始化中  ", 1},
    {PrinterBit::IoActive, u"I/O Active  ", u"I/O Active  ", 2},
    {PrinterBit::ManualFeed, u"手動送紙 ", u"手動送紙 ", -4},
    {PrinterBit::NoToner, u"無碳粉  ", u"無碳粉  ", -5},
    {PrinterBit::NotAvailable, u"無法使用 (未正確連接或電源關閉)  ", u"無法使用 (未正確連接或電源關閉)  ", -6},
    {PrinterBit::Offline, u"離線  ", u"離線  ", -7},
    {PrinterBit::OutOfMemory, u"記憶體不足  ", u"記憶體不足  ", -8},
    {PrinterBit::OutputBinFull, u"Output Bin Full  ", u"Output Bin Full  ", -9},
    {PrinterBit::PagePunt, u"Page Punt  ", u"Page Punt  ", -10},
    {PrinterBit::PaperJam, u"卡紙  ", u"卡紙  ", -11},
    {PrinterBit::PaperOut, u"缺紙  ", u"Paper Out  ", 0},
    {PrinterBit::PaperProblem, u"Page Problem  ", u"Page Problem  ", 0},
    {PrinterBit::Paused, u"暫停  ", u"Paused  ", 0},
    {PrinterBit::PendingDeletion, u"Pending Deletion  ", u"Pending Deletion  ", 0},
    {PrinterBit::Printing, nullptr, u"Printing  ", 0},
    {PrinterBit::Processing, nullptr, u"Processing  ", 0},
    {PrinterBit::TonerLow, nullptr, u"Toner Low  ", 0},
    {PrinterBit::UserIntervention, u"User Intervention  ", u"User Intervention  ", 0},
    {PrinterBit::Waiting, u"等待中  ", u"等待中  ", 0},
    {PrinterBit::WarmingUp, u"熱機中  ", u"熱機中  ", 0},
};

// Table order is the order in which jobStatusText appends these texts.
const std::pair<quint32, const char*> kJobRows[] = {
    {JobBit::Spooling, "Spooling  "}, {JobBit::Offline, "Off line  "}, {JobBit::Paused, "Paused  "},
    {JobBit::Error, "Error  "},       {JobBit::PaperOut, "Paper Out  "}, {JobBit::Printing, "Printing  "},
    {JobBit::UserIntervention, "User Intervention Needed  "},
};

// A reason keyword without its severity ending.
QString reasonBase(const QString& reason, bool* isError) {
    *isError = reason.endsWith(QLatin1String("-error"));
    // isError is set before the ending is stripped, and only one ending is removed. For example,
    // "media-jam-error" gives base "media-jam" with isError true.
    for (const char* suffix : {"-report", "-warning", "-error"})
        if (reason.endsWith(QLatin1String(suffix))) return reason.chopped(static_cast<qsizetype>(std::strlen(suffix)));
    return reason;
}

// Exact match on the stripped keyword. An unknown keyword gives 0, and printerStatusFromCups then
// adds Error only when the keyword ended in "-error".
quint32 reasonBit(const QString& base) {
    static const std::pair<const char*, quint32> map[] = {
        {"paused", PrinterBit::Paused},          {"moving-to-paused", PrinterBit::Paused},
        {"media-empty", PrinterBit::PaperOut},   {"media-needed", PrinterBit::PaperOut},
        {"media-jam", PrinterBit::PaperJam},     {"cover-open", PrinterBit::DoorOpen},
        {"door-open", PrinterBit::DoorOpen},     {"interlock-open", PrinterBit::DoorOpen},
        {"toner-empty", PrinterBit::NoToner},    {"marker-supply-empty", PrinterBit::NoToner},
        {"toner-low", PrinterBit::TonerLow},     {"marker-supply-low", PrinterBit::TonerLow},
        {"offline", PrinterBit::Offline},        {"shutdown", PrinterBit::Offline},
        {"timed-out", PrinterBit::Offline},      {"output-area-full", PrinterBit::OutputBinFull},
        {"spool-area-full", PrinterBit::OutOfMemory}, {"input-tray-missing", PrinterBit::PaperProblem},
        {"output-tray-missing", PrinterBit::PaperProblem}, {"warming-up", PrinterBit::WarmingUp},
        {"fuser-under-temp", PrinterBit::WarmingUp}, {"deactivated", PrinterBit::NotAvailable},
    };
    for (const auto& [name, bit] : map)
        if (base == QLatin1String(name)) return bit;
    return 0;
}

// CUPS printer names hold no "/", "#", blank or control character; any
// other name is not a printer (and never reaches a request path).
bool plausiblePrinterName(const QString& name) {
    // Empty names and names over 127 characters are refused before any character is looked at.
    if (name.isEmpty() || name.size() > 127) return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'#' || c == u' ' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

// Maps the last CUPS status: not-found becomes an invalid printer name, while unavailable or
// internal becomes service down. Any other status is returned as its raw IPP number.
int errorNumber() {
    const ipp_status_t s = cupsLastError();
    if (s == IPP_STATUS_ERROR_NOT_FOUND) return kErrInvalidPrinterName;
    if (s == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || s == IPP_STATUS_ERROR_INTERNAL) return kErrPrintServiceDown;
    return static_cast<int>(s);
}

// Reads the first value of the attribute whatever its tag. A missing attribute or value gives an
// empty string.
QString text(ipp_t* response, const char* name) {
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char* s = a ? ippGetString(a, 0, nullptr) : nullptr;
    return s ? QString::fromUtf8(s) : QString();
}

// Collects every value, skipping null ones. A null attribute gives an empty list.
QStringList keywords(ipp_attribute_t* a) {
    QStringList out;
    for (int i = 0; a && i < ippGetCount(a); ++i)
        if (const char* s = ippGetString(a, i, nullptr)) out.append(QString::fromUtf8(s));
    return out;
}

// A device address without a password in it, so that a report never shows
// one.
QString withoutPassword(const QString& uri) {
    QUrl url(uri);
    if (!url.isValid() || url.password().isEmpty()) return uri;
    url.setPassword(QString());
    return url.toString();
}

// One IPP request on a queue (a printer, else a class of that name).
ipp_t* askQueue(ipp_op_t op, const QString& printer, const char* const* attrs, int count, int& error) {
    // The name is checked before any request, so a refused name costs no CUPS round trip.
    if (!plausiblePrinterName(printer)) {
        error = kErrInvalidPrinterName;
        return nullptr;
    }
    const QByteArray name = printer.toUtf8();
    // Only a not-found error goes on to the class path; any other failure returns at once. When
    // both paths are not found, error is left as an invalid printer name.
    for (const char* kind : {"/printers/%s", "/classes/%s"}) {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), kind, name.constData());
        ipp_t* request = ippNewRequest(op);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        // Get-Jobs asks only for jobs not yet completed, so finished jobs never reach the report.
        if (op == IPP_OP_GET_JOBS) ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count, nullptr, attrs);
        ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        // Any status up to the last successful IPP code counts as success. The caller then owns
        // the response and must ippDelete it.
        if (response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return response;
        ippDelete(response);
        error = errorNumber();
        if (error != kErrInvalidPrinterName) return nullptr;
    }
    return nullptr;
}

} // namespace

// Appends the text of each set bit in table order. Flags holding only Printing, Processing or
// TonerLow give an empty string.
QString PrinterStatusText(quint32 flags) {
    QString out;
    for (const PrinterRow& r : kPrinterRows)
        if ((flags & r.bit) && r.text) out += QString::fromUtf16(r.text);
    return out;
}

// Flags of 0 set code to 0 and give the ready line. Otherwise code is not reset, so the caller's
// value stays when every set row has code 0.
QString PrinterStatusCode(quint32 flags, int& code) {
    if (flags == 0) {
        code = 0;
        return QStringLiteral("印表機狀態 = 備妥") + kCrLf;
    }
    QString texts;
    for (const PrinterRow& r : kPrinterRows) {
        if (!(flags & r.bit)) continue;
        texts += QString::fromUtf16(r.report);
        // A later row overwrites an earlier one. With Busy (-1) and PaperJam (-11) both set, code
        // ends as -11.
        if (r.code != 0) code = r.code;
    }
    // Empty only when no table row matches any set bit. For example, flags 0x80000000, if no row
    // uses that bit, give "Unknown Status of 2147483648".
    if (texts.isEmpty()) texts = QStringLiteral("Unknown Status of ") + QString::number(flags);
    return QStringLiteral("印表機狀態 = ") + texts + kCrLf;
}

QString jobStatusText(quint32 flags) {
    QString out;
    for (const auto& [bit, t] : kJobRows)
        if (flags & bit) out += QLatin1String(t);
    if (out.isEmpty()) out = QStringLiteral("Unknown Status of ") + QString::number(flags);
    return out;
}

quint32 printerStatusFromCups(int printerState, const QStringList& reasons) {
    quint32 bits = 0;
    // An idle printer adds no bit from its state; only its reasons can add bits.
    if (printerState == IPP_PSTATE_PROCESSING) bits |= PrinterBit::Printing;
    if (printerState == IPP_PSTATE_STOPPED) bits |= PrinterBit::Paused;
    for (const QString& reason : reasons) {
        bool isError = false;
        const QString base = reasonBase(reason, &isError);
        // "none" is the keyword CUPS sends when there is no reason, so it adds nothing.
        if (base == QLatin1String("none")) continue;
        const quint32 bit = reasonBit(base);
        // A known keyword adds its own bit whatever its severity. An unknown one adds Error only
        // for an "-error" ending, so "foo-warning" adds nothing.
        if (bit) bits |= bit;
        else if (isError) bits |= PrinterBit::Error;
    }
    return bits;
}

quint32 jobStatusFromCups(int jobState, const QStringList& reasons) {
    quint32 bits = 0;
    switch (jobState) {
    case IPP_JSTATE_HELD:
        // A job whose data is still arriving is held only until it has it
        // all (or its sender is gone): spooling, not paused by anyone.
        bits |= reasons.contains(QLatin1String("job-incoming")) ? JobBit::Spooling : JobBit::Paused;
        break;
    case IPP_JSTATE_PROCESSING:
        bits |= JobBit::Printing;
        if (reasons.contains(QLatin1String("job-incoming")) || reasons.contains(QLatin1String("job-data-insufficient")))
            bits |= JobBit::Spooling;
        break;
    // A stopped job is Paused only when the reason is that its printer stopped; any other stop
    // counts as Error.
    case IPP_JSTATE_STOPPED:
        bits |= reasons.contains(QLatin1String("printer-stopped")) ? JobBit::Paused : JobBit::Error;
        break;
    default: break;
    }
    // Error is added for any "-error" reason or a system abort, whatever the job state, so a
    // printing job can carry both Printing and Error.
    for (const QString& r : reasons)
        if (r.endsWith(QLatin1String("-error")) || r == QLatin1String("aborted-by-system")) bits |= JobBit::Error;
    return bits;
}

bool queryPrinter(const QString& printer, PrinterInfo& info, int& error) {
    static const char* const attrs[] = {"printer-name",    "printer-state", "printer-state-reasons", "printer-make-and-model",
                                        "device-uri",      "printer-location", "printer-info"};
    // The count 7 must match the attrs array; a larger count would read past it.
    ipp_t* response = askQueue(IPP_OP_GET_PRINTER_ATTRIBUTES, printer, attrs, 7, error);
    if (!response) return false;
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    info.name = text(response, "printer-name");
    // When the response carries no name, the queue name asked for is used.
    if (info.name.isEmpty()) info.name = printer;
    info.driver = text(response, "printer-make-and-model");
    info.port = withoutPassword(text(response, "device-uri"));
    info.location = text(response, "printer-location");
    info.comment = text(response, "printer-info");
    // A missing state attribute is treated as idle, so only the reasons give bits.
    info.status = printerStatusFromCups(state ? ippGetInteger(state, 0) : IPP_PSTATE_IDLE,
                                        keywords(ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)));
    ippDelete(response);
    return true;
}

bool queryPrinterJobs(const QString& printer, QList<PrinterJob>& jobs, int& error) {
    static const char* const attrs[] = {"job-id", "job-state", "job-state-reasons", "job-printer-state-message", "job-impressions"};
    ipp_t* response = askQueue(IPP_OP_GET_JOBS, printer, attrs, 5, error);
    if (!response) return false;
    // The list is cleared only after a successful request, so on failure the caller's list is
    // kept.
    jobs.clear();
    // Each job is one group of attributes, ended by a separator.
    PrinterJob job;
    int state = 0;
    QStringList reasons;
    // Only groups that carried a positive job-id become jobs. Each flush resets id, state and
    // reasons so that nothing carries into the next group.
    auto flush = [&] {
        if (job.id > 0) {
            job.status = jobStatusFromCups(state, reasons);
            jobs.append(job);
        }
        job = PrinterJob{};
        state = 0;
        reasons.clear();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        // An attribute without a name is the separator between groups.
        if (!name) {
            flush();
            continue;
        }
        // Operation and other non-job attributes are skipped.
        if (ippGetGroupTag(a) != IPP_TAG_JOB) continue;
        if (!std::strcmp(name, "job-id")) job.id = ippGetInteger(a, 0);
        else if (!std::strcmp(name, "job-state")) state = ippGetInteger(a, 0);
        else if (!std::strcmp(name, "job-state-reasons")) reasons = keywords(a);
        else if (!std::strcmp(name, "job-impressions")) job.totalPages = ippGetInteger(a, 0);
        else if (!std::strcmp(name, "job-printer-state-message")) {
            const char* s = ippGetString(a, 0, nullptr);
            job.statusText = s ? QString::fromUtf8(s) : QString();
        }
    }
    // The last group has no separator after it, so it is flushed here.
    flush();
    ippDelete(response);
    return true;
}

// Gives an empty string when either query fails or there are no open jobs. statusText is still
// filled whenever the printer query succeeded.
QString GetPrinterStatus(const QString& printer, QString& statusText) {
    PrinterInfo info;
    int error = 0;
    if (!queryPrinter(printer, info, error)) return {};
    statusText = PrinterStatusText(info.status);
    QList<PrinterJob> jobs;
    if (!queryPrinterJobs(printer, jobs, error) || jobs.isEmpty()) return {};
    // The printer's own status text wins over anything read from the jobs.
    if (!statusText.isEmpty()) return statusText;
    // Jobs with their own printer message are skipped. The first remaining job with a matching bit
    // decides the word, tested in the order Offline, Paused, Error, PaperOut.
    for (const PrinterJob& job : jobs) {
        if (!job.statusText.isEmpty()) continue;
        if (job.status & JobBit::Offline) return QStringLiteral("Off Line");
        if (job.status & JobBit::Paused) return QStringLiteral("Paused");
        if (job.status & JobBit::Error) return QStringLiteral("Error");
        if (job.status & JobBit::PaperOut) return QStringLiteral("Paper Out");
    }
    return {};
}

QString PrinterReport(const QString& printer, QString& statusReport, QString& jobsReport) {
    PrinterInfo info;
    int error = 0;
    // Returns a failure line, or an empty string once the reports are filled.
    if (!queryPrinter(printer, info, error)) {
        if (error == kErrInvalidPrinterName || error == kErrPrintServiceDown)
            return QStringLiteral("無法開啟印表機 ") + printer + QStringLiteral(", 錯誤代碼: ") + QString::number(error);
        return QStringLiteral("無法取得印表機狀態!  錯誤代碼 = ") + QString::number(error);
    }
    int code = 0;
    statusReport = PrinterStatusCode(info.status, code) + QStringLiteral("印表機名稱 = ") + info.name + kCrLf +
                   QStringLiteral("印表機驅動名稱 = ") + info.driver + kCrLf + QStringLiteral("印表機端口 = ") + info.port + kCrLf +
                   QStringLiteral("pLocation = ") + info.location + kCrLf + QStringLiteral("pComment = ") + info.comment + kCrLf +
                   QStringLiteral("pSecurityDescriptor =  ") + kCrLf;
    QList<PrinterJob> jobs;
    // statusReport is already filled when the job query fails here.
    if (!queryPrinterJobs(printer, jobs, error))
        return QStringLiteral(" > EnumJobs Failed on second call! <  Error = ") + QString::number(error);
    if (jobs.isEmpty()) {
        jobsReport = QStringLiteral("No Print Jobs!");
        return {};
    }
    // Reports are appended to jobsReport, so any text the caller passed in stays in front.
    for (const PrinterJob& job : jobs) {
        QString status;
        // A job's printer message comes first, then the text of its status bits, and a job with
        // neither is reported as ready.
        if (!job.statusText.isEmpty()) status = job.statusText;
        else if (job.status != 0) status = jobStatusText(job.status);
        else status = QStringLiteral("Ready!  ") + kCrLf;
        jobsReport += QStringLiteral("Job ID = ") + QString::number(job.id) + kCrLf + QStringLiteral("Total Pages = ") +
                      QString::number(job.totalPages) + kCrLf + status + kCrLf;
    }
    return {};
}

QString PtrToText(const char* text) {
    // A null pointer gives a single blank, not an empty string.
    if (!text) return QStringLiteral(" ");
    // One byte past the limit is read so that a character the cut would
    // halve is seen and turned into a blank.
    return fromCp950(cutCp950(QByteArrayView(text, static_cast<qsizetype>(strnlen(text, 256))), 255));
}

} // namespace qdx
