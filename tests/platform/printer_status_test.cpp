#include "core/calls.h"
#include "platform/printer_status.h"
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

TEST(PrinterStatusTexts, StatusTextAndCodeTable) {
    struct Row { quint32 flags; const char16_t* text; const char16_t* report; int codeAfter; };
    const int before = 99;
    const Row rows[] = {
        {0, u"", u"印表機狀態 = 備妥\r\n", 0},
        {0x10000, u"熱機中  ", u"印表機狀態 = 熱機中  \r\n", before},
        {0x8000, u"初始化中  ", u"印表機狀態 = 初始化中  \r\n", 1},
        {0x800, u"Output Bin Full  ", u"印表機狀態 = Output Bin Full  \r\n", -9},
        {0x80 | 0x8, u"離線  卡紙  ", u"印表機狀態 = 離線  卡紙  \r\n", -11},
        {0x1000000, u"", u"印表機狀態 = Unknown Status of 16777216\r\n", before},
        {0x10, u"缺紙  ", u"印表機狀態 = Paper Out  \r\n", before},
        {0x1, u"暫停  ", u"印表機狀態 = Paused  \r\n", before},
        {0x400 | 0x4000 | 0x20000, u"", u"印表機狀態 = Printing  Processing  Toner Low  \r\n", before},
        {0x20, u"手動送紙 ", u"印表機狀態 = 手動送紙 \r\n", -4},
        {0x200 | 0x1, u"忙碌中  暫停  ", u"印表機狀態 = 忙碌中  Paused  \r\n", -1},
        {0x1000 | 0x2, u"印表機錯誤  無法使用 (未正確連接或電源關閉)  ",
         u"印表機狀態 = 印表機錯誤  無法使用 (未正確連接或電源關閉)  \r\n", -6},
        {0x7fffff,
         u"忙碌中  印表機蓋被打開  印表機錯誤  初始化中  I/O Active  手動送紙 無碳粉  無法使用 (未正確連接或電源關閉)  離線  "
         u"記憶體不足  Output Bin Full  Page Punt  卡紙  缺紙  Page Problem  暫停  Pending Deletion  User Intervention  "
         u"等待中  熱機中  ",
         u"印表機狀態 = 忙碌中  印表機蓋被打開  印表機錯誤  初始化中  I/O Active  手動送紙 無碳粉  無法使用 (未正確連接或電源關閉)  "
         u"離線  記憶體不足  Output Bin Full  Page Punt  卡紙  Paper Out  Page Problem  Paused  Pending Deletion  Printing  "
         u"Processing  Toner Low  User Intervention  等待中  熱機中  \r\n",
         -11},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(PrinterStatusText(r.flags), QString::fromUtf16(r.text)) << std::hex << r.flags;
        int code = before;
        EXPECT_EQ(PrinterStatusCode(r.flags, code), QString::fromUtf16(r.report)) << std::hex << r.flags;
        EXPECT_EQ(code, r.codeAfter) << std::hex << r.flags;
    }
    EXPECT_EQ(jobStatusText(0x10 | 0x8 | 0x400), QStringLiteral("Spooling  Printing  User Intervention Needed  "));
    EXPECT_EQ(jobStatusText(0x20 | 0x1 | 0x2 | 0x40), QStringLiteral("Off line  Paused  Error  Paper Out  "));
    EXPECT_EQ(jobStatusText(0x1000), QStringLiteral("Unknown Status of 4096"));

    EXPECT_EQ(PtrToText(nullptr), QStringLiteral(" "));
    EXPECT_EQ(PtrToText("\xb3\xe6\xbe\xda"), QStringLiteral("單據"));
    EXPECT_EQ(PtrToText(std::string(300, 'x').c_str()).size(), 255);
    // A cut at 255 bytes never leaves half a Big5 character behind.
    EXPECT_EQ(PtrToText((std::string(254, 'x') + "\xb3\xe6").c_str()), QString(254, u'x') + u' ');

    TestHome home;
    const RunResult run = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("PrinterStatusCode"), QStringLiteral("136")}, home.env());
    EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("印表機狀態 = 離線  卡紙  \r\n\ncode=-11\n"));
}

TEST(PrinterStatusTexts, CupsStatesAndReasonsMapOntoBits) {
    struct Row { int state; QStringList reasons; quint32 bits; };
    const Row rows[] = {
        {IPP_PSTATE_IDLE, {QStringLiteral("none")}, 0},
        {IPP_PSTATE_PROCESSING, {QStringLiteral("none")}, PrinterBit::Printing},
        {IPP_PSTATE_STOPPED, {QStringLiteral("paused")}, PrinterBit::Paused},
        {IPP_PSTATE_IDLE, {QStringLiteral("media-empty-error"), QStringLiteral("cover-open")}, PrinterBit::PaperOut | PrinterBit::DoorOpen},
        {IPP_PSTATE_IDLE, {QStringLiteral("media-jam-error")}, PrinterBit::PaperJam},
        {IPP_PSTATE_IDLE, {QStringLiteral("offline-report")}, PrinterBit::Offline},
        {IPP_PSTATE_IDLE, {QStringLiteral("toner-low-warning"), QStringLiteral("marker-supply-empty-error")},
         PrinterBit::TonerLow | PrinterBit::NoToner},
        {IPP_PSTATE_IDLE, {QStringLiteral("output-area-full"), QStringLiteral("spool-area-full")},
         PrinterBit::OutputBinFull | PrinterBit::OutOfMemory},
        {IPP_PSTATE_IDLE, {QStringLiteral("input-tray-missing"), QStringLiteral("warming-up")},
         PrinterBit::PaperProblem | PrinterBit::WarmingUp},
        {IPP_PSTATE_IDLE, {QStringLiteral("other-error")}, PrinterBit::Error},
        {IPP_PSTATE_IDLE, {QStringLiteral("other-warning"), QStringLiteral("cups-waiting-for-job-completed")}, 0},
        {IPP_PSTATE_IDLE, {QStringLiteral("deactivated")}, PrinterBit::NotAvailable},
    };
    for (const Row& r : rows) EXPECT_EQ(printerStatusFromCups(r.state, r.reasons), r.bits) << r.reasons.join(u',').toStdString();

    EXPECT_EQ(jobStatusFromCups(IPP_JSTATE_PENDING, {QStringLiteral("none")}), 0u);
    EXPECT_EQ(jobStatusFromCups(IPP_JSTATE_HELD, {QStringLiteral("job-hold-until-specified")}), JobBit::Paused);
    // Held only while its data arrives (or its sender died): not paused.
    EXPECT_EQ(jobStatusFromCups(IPP_JSTATE_HELD, {QStringLiteral("job-incoming")}), JobBit::Spooling);
    EXPECT_EQ(jobStatusFromCups(IPP_JSTATE_PROCESSING, {QStringLiteral("job-printing")}), JobBit::Printing);
    EXPECT_EQ(jobStatusFromCups(IPP_JSTATE_PROCESSING, {QStringLiteral("job-incoming")}), JobBit::Printing | JobBit::Spooling);
    EXPECT_EQ(jobStatusFromCups(IPP_JSTATE_STOPPED, {QStringLiteral("printer-stopped")}), JobBit::Paused);
    EXPECT_EQ(jobStatusFromCups(IPP_JSTATE_STOPPED, {QStringLiteral("none")}), JobBit::Error);
    EXPECT_EQ(jobStatusFromCups(IPP_JSTATE_PENDING, {QStringLiteral("document-format-error")}), JobBit::Error);
}

namespace {

// Submits a small job with lp; its id, or 0.
int submitJob(const QString& queue, const QStringList& options = {}) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slip.bin"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("\x1b@slip\r\n");
    f.close();
    QByteArray out;
    if (runCommand(QStringLiteral("lp"), QStringList{QStringLiteral("-d"), queue} + options + QStringList{file}, &out) != 0) return 0;
    const auto m = QRegularExpression(QStringLiteral("-(\\d+) ")).match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString statusReportOf(const QString& queue, const QString& firstLine, const QString& port) {
    return firstLine + QStringLiteral("\r\n印表機名稱 = ") + queue + QStringLiteral("\r\n印表機驅動名稱 = Local Raw Printer\r\n印表機端口 = ") +
           port + QStringLiteral("\r\npLocation = \r\npComment = ") + queue + QStringLiteral("\r\npSecurityDescriptor =  \r\n");
}

} // namespace

TEST(PrinterStatusQueue, IdleStoppedAndHoldingAJob) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-status-"), printer.uri());
    ASSERT_TRUE(queue.ok());

    // Idle.
    QString status = QStringLiteral("old"), report, jobs;
    EXPECT_EQ(GetPrinterStatus(queue.name(), status), QString());
    EXPECT_EQ(status, QString());
    EXPECT_EQ(PrinterReport(queue.name(), report, jobs), QString());
    EXPECT_EQ(report, statusReportOf(queue.name(), QStringLiteral("印表機狀態 = 備妥"), printer.uri()));
    EXPECT_EQ(jobs, QStringLiteral("No Print Jobs!"));

    // Stopped, no job: the status text, but no blocking answer.
    queue.disable();
    EXPECT_EQ(GetPrinterStatus(queue.name(), status), QString());
    EXPECT_EQ(status, QStringLiteral("暫停  "));
    report.clear();
    jobs.clear();
    EXPECT_EQ(PrinterReport(queue.name(), report, jobs), QString());
    EXPECT_EQ(report, statusReportOf(queue.name(), QStringLiteral("印表機狀態 = Paused  "), printer.uri()));
    EXPECT_EQ(jobs, QStringLiteral("No Print Jobs!"));

    // Stopped with a job waiting: the answer is the printer's status text.
    const int job = submitJob(queue.name());
    ASSERT_GT(job, 0);
    EXPECT_EQ(GetPrinterStatus(queue.name(), status), QStringLiteral("暫停  "));
    report.clear();
    jobs.clear();
    EXPECT_EQ(PrinterReport(queue.name(), report, jobs), QString());
    EXPECT_EQ(jobs, QStringLiteral("Job ID = %1\r\nTotal Pages = 0\r\nReady!  \r\n\r\n").arg(job));
    EXPECT_TRUE(printer.jobs().isEmpty());
}

TEST(PrinterStatusQueue, HeldJobOnAnIdlePrinterAnswersPaused) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-held-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    const int held = submitJob(queue.name(), {QStringLiteral("-H"), QStringLiteral("hold")});
    ASSERT_GT(held, 0);
    QString status = QStringLiteral("old"), report, jobs = QStringLiteral("before: ");
    EXPECT_EQ(GetPrinterStatus(queue.name(), status), QStringLiteral("Paused"));
    EXPECT_EQ(status, QString());
    EXPECT_EQ(PrinterReport(queue.name(), report, jobs), QString());
    EXPECT_EQ(jobs, QStringLiteral("before: Job ID = %1\r\nTotal Pages = 0\r\nPaused  \r\n").arg(held))
        << "job lines are appended to what the caller holds";

    TestHome home;
    const RunResult run = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("GetPrinterStatus"), queue.name()}, home.env());
    EXPECT_EQ(run.out, "Paused\nstatus=\n");
}

TEST(PrinterStatusQueue, UnknownPrinterAndHiddenDevicePassword) {
    QString status = QStringLiteral("kept"), report, jobs;
    EXPECT_EQ(GetPrinterStatus(QStringLiteral("no-such-printer-qdx"), status), QString());
    EXPECT_EQ(status, QStringLiteral("kept"));
    for (const QString name : {QStringLiteral("no-such-printer-qdx"), QStringLiteral("../admin"), QString()}) {
        EXPECT_EQ(PrinterReport(name, report, jobs), QStringLiteral("無法開啟印表機 ") + name + QStringLiteral(", 錯誤代碼: 1801"));
    }

    CupsQueue queue(QStringLiteral("qdx-secret-"), QStringLiteral("ipp://shop:s3cret@127.0.0.1:9/printers/kitchen"));
    ASSERT_TRUE(queue.ok());
    EXPECT_EQ(PrinterReport(queue.name(), report, jobs), QString());
    EXPECT_FALSE(report.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(report.contains(QStringLiteral("@127.0.0.1:9/printers/kitchen\r\n")) ||
                report.contains(QStringLiteral("= ipp://127.0.0.1:9/printers/kitchen\r\n")))
        << report.toStdString();
}
