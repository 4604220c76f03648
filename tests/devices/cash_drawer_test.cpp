/*
 * Tests for opening a cash drawer: OpenCashDrawer picks, from its kind string, a printer job, a
 * port write or the USB controller, and the tests check the bytes, job name and open or finished
 * state of the channel each send used. ScopedChannels records every channel send and can fail one
 * at a chosen step, UsbScope installs RecordingUsbController in place of the USB controller, and
 * ScopedLogFiles and RecordingUi capture the log, the error log and the message boxes. The last
 * two tests skip the recording channels and go through real files mapped in the test home and a
 * CUPS queue served by the capture printer.
 */
#include "devices/cash_drawer.h"

#include "core/cp950.h"
#include "devices/usb_drawer.h"
#include "support/capture_printer.h"
#include "support/cups_jobs.h"
#include "support/test_channels.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// The five bytes sent by default: the printer-job kinds, every unrecognised kind and an empty kind
// all expect exactly these.
const QByteArray kPulse = QByteArray::fromHex("1B703032FA");

// Records the controller calls in order; can fail at one of them.
class RecordingUsbController : public UsbDrawerController {
public:
    // calls is borrowed and must outlive the controller; an empty failAt never throws, otherwise
    // the first step whose label starts with failAt throws, e.g. "drawer" fails at "drawer 1" so
    // "close" is never reached.
    explicit RecordingUsbController(QStringList* calls, QString failAt = QString()) : calls_(calls), failAt_(std::move(failAt)) {}
    void openUSB() override { step(QStringLiteral("open")); }
    void drawerOpen(qint32 drawer) override { step(QStringLiteral("drawer %1").arg(drawer)); }
    void closeUSB() override { step(QStringLiteral("close")); }

private:
    // The step is appended before the throw, so the failing call itself still shows up in calls.
    void step(const QString& what) {
        calls_->append(what);
        if (!failAt_.isEmpty() && what.startsWith(failAt_)) throw QdxError(ErrFileNotFound, QStringLiteral("controller step failed"));
    }
    QStringList* calls_;
    QString failAt_;
};

// The controller lives only as long as the scope; clearing it on destruction leaves later tests
// with no controller installed.
struct UsbScope {
    explicit UsbScope(std::unique_ptr<UsbDrawerController> c) { setUsbDrawerController(std::move(c)); }
    ~UsbScope() { setUsbDrawerController(nullptr); }
};

} // namespace

TEST(CashDrawer, EveryKindSendsItsBytesToItsChannel) {
    const struct {
        const char* name;
        QString kind, target;
        // Null for the port kinds, whose sends carry no job name; printer kinds send a job titled
        // BEEP.
        const char* jobName;   // null: a port
        QByteArray bytes;
    } cases[] = {
        {"printer pulse as job BEEP", QStringLiteral("WINDRV"), QStringLiteral("TM88"), "BEEP", kPulse},
        {"drawer interface byte ETB", QStringLiteral("CDPORT"), QStringLiteral("COM2"), nullptr, QByteArray("\x17", 1)},
        {"star bell", QStringLiteral("STAR"), QStringLiteral("COM1"), nullptr, QByteArray("\x07", 1)},
        {"maker's name takes the port road", QStringLiteral("EPSON"), QStringLiteral("LPT1"), nullptr, kPulse},
        {"empty kind", QString(), QStringLiteral("LPT1"), nullptr, kPulse},
        {"lower-case star is not recognised", QStringLiteral("star"), QStringLiteral("COM1"), nullptr, kPulse},
        {"lower-case windrv is not recognised", QStringLiteral("windrv"), QStringLiteral("COM3"), nullptr, kPulse},
    };
    // A fresh ScopedChannels each case, so records() holds only this case's one send.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedChannels channels;
        EXPECT_TRUE(OpenCashDrawer(c.kind, c.target));
        ASSERT_EQ(channels.records().size(), 1);
        const auto rec = channels.last();
        EXPECT_EQ(rec->name, c.target);
        EXPECT_EQ(rec->jobName, c.jobName ? QString::fromLatin1(c.jobName) : QString());
        EXPECT_EQ(hexPairs(rec->bytes), hexPairs(c.bytes));
        // A successful send leaves its channel finished and closed.
        EXPECT_TRUE(rec->finished);
        EXPECT_FALSE(rec->isOpen);
    }
    // SendDRAWERCommand sends the pulse as job BEEP; the OpenDrawer call after it adds no channel
    // record, so the count stays at one.
    ScopedChannels channels;
    EXPECT_TRUE(SendDRAWERCommand(QStringLiteral("TM88")));
    EXPECT_EQ(channels.last()->bytes, kPulse);
    EXPECT_EQ(channels.last()->jobName, QStringLiteral("BEEP"));
    OpenDrawer(QStringLiteral("27,112,48,50,250"));
    EXPECT_EQ(channels.records().size(), 1);
}

// The table pins usbDrawerNumber: empty, "A", "00" and "0.4" give 7, "2.5" gives 2 but "3.5" gives
// 4, "2.6" gives 3, "5x" gives 5, and "-1" and " 3" pass through.
TEST(CashDrawer, UsbDrawerNumbers) {
    const struct {
        QString text;
        qint32 drawer;
    } cases[] = {
        {QStringLiteral("0"), 0},   {QStringLiteral("2"), 2},     {QString(), 7},
        {QStringLiteral("A"), 7},   {QStringLiteral("00"), 7},    {QStringLiteral("0.4"), 7},
        {QStringLiteral("2.5"), 2}, {QStringLiteral("3.5"), 4},   {QStringLiteral("2.6"), 3},
        {QStringLiteral("5x"), 5},  {QStringLiteral("-1"), -1},   {QStringLiteral(" 3"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(usbDrawerNumber(c.text), c.drawer);
        QStringList calls;
        UsbScope usb(std::make_unique<RecordingUsbController>(&calls));
        ScopedChannels channels;
        // Whatever the number, USBCR calls the controller as open, drawer N, close and sends
        // nothing through a channel.
        EXPECT_TRUE(OpenCashDrawer(QStringLiteral("USBCR"), c.text));
        EXPECT_EQ(calls, (QStringList{QStringLiteral("open"), QStringLiteral("drawer %1").arg(c.drawer), QStringLiteral("close")}));
        EXPECT_TRUE(channels.records().isEmpty());
    }
    // A number past the qint32 range throws rather than wrapping.
    EXPECT_THROW(usbDrawerNumber(QStringLiteral("3000000000")), QdxError);
}

// No UsbScope here, so no controller is installed: USBCR fails, names the kind and drawer in the
// ordinary log, and leaves the error log and boxes empty.
TEST(CashDrawer, UsbWithoutControllerLogsAndReportsNoSuccess) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    RecordingUi boxes;
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("USBCR"), QStringLiteral("2")));
    EXPECT_TRUE(logs.logText().contains(QStringLiteral("USBCR"))) << logs.logText().toStdString();
    EXPECT_TRUE(logs.logText().contains(QStringLiteral("錢櫃 2")));
    EXPECT_TRUE(logs.errText().isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST(CashDrawer, ErrorRoads) {
    // Where a failure shows: only in the error log, there and in one message box, or only in a
    // box.
    enum Report { RecordOnly, RecordAndBox, BoxOnly };
    const struct {
        const char* name;
        QString kind, target;
        // 0 makes opening the channel fail, 1 makes the write fail.
        int failAt;
        const char* procedure;
        Report report;
    } cases[] = {
        {"port cannot be opened", QString(), QStringLiteral("LPT1"), 0, "OpenCashDrawer", RecordOnly},
        {"port write fails", QString(), QStringLiteral("LPT1"), 1, "OpenCashDrawer", RecordAndBox},
        {"star write fails", QStringLiteral("STAR"), QStringLiteral("COM1"), 1, "OpenCashDrawer", RecordAndBox},
        {"drawer interface port cannot be opened", QStringLiteral("CDPORT"), QStringLiteral("COM2"), 0, "OpenCDPortDrawer", RecordOnly},
        {"drawer interface write fails", QStringLiteral("CDPORT"), QStringLiteral("COM2"), 1, "OpenCDPortDrawer", RecordOnly},
        {"printer cannot be opened", QStringLiteral("WINDRV"), QStringLiteral("TM88"), 0, nullptr, BoxOnly},
        {"printer job write fails", QStringLiteral("WINDRV"), QStringLiteral("TM88"), 1, "fdQDX6_OPENCASHDRAWER_WINDRV", RecordOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        ScopedLogFiles logs(home.root());
        RecordingUi boxes;
        ScopedChannels channels(c.failAt, true);
        EXPECT_FALSE(OpenCashDrawer(c.kind, c.target));
        ASSERT_EQ(channels.records().size(), 1);
        const auto rec = channels.last();
        EXPECT_FALSE(rec->isOpen);
        // A failed send leaves the channel unfinished and holding no bytes.
        EXPECT_FALSE(rec->finished);
        EXPECT_TRUE(rec->bytes.isEmpty());
        // The failing procedure is named in parentheses in the error log; a printer that cannot be
        // opened logs nothing there and only shows the box.
        if (c.procedure) EXPECT_TRUE(logs.errText().contains(QStringLiteral("(%1)").arg(QLatin1String(c.procedure)))) << logs.errText().toStdString();
        else EXPECT_TRUE(logs.errText().isEmpty());
        if (c.report == RecordOnly) EXPECT_TRUE(boxes.boxes().isEmpty());
        else if (c.report == BoxOnly) EXPECT_EQ(boxes.boxes(), QStringList{QStringLiteral("QDXPrintSlip: Open Printer Error:TM88")});
        else ASSERT_EQ(boxes.boxes().size(), 1);
    }

    TestHome home;
    ScopedLogFiles logs(home.root());
    RecordingUi boxes;
    // SendDRAWERCommand's failed write is logged under its own procedure name and its channel ends
    // cancelled.
    ScopedChannels channels(1, false);
    EXPECT_FALSE(SendDRAWERCommand(QStringLiteral("TM88")));
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(frmTM88II_SendDRAWERCommand)")));
    EXPECT_TRUE(channels.last()->cancelled);

    QStringList calls;
    // Failing at the drawer step means close is never called, as the expected call list shows.
    UsbScope usb(std::make_unique<RecordingUsbController>(&calls, QStringLiteral("drawer")));
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("USBCR"), QStringLiteral("1")));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("open"), QStringLiteral("drawer 1")}));
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(fdQDX6_OpenUSBdrawer)")));
    // "9e99" is logged under OpenCashDrawer rather than under the USB procedure.
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("USBCR"), QStringLiteral("9e99")));
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(OpenCashDrawer)")));
}

// Port names resolve through the test home's port mapping to files; drawer.bin starts with 64
// bytes so each read shows a write replaces, not appends to, what was there.
TEST(CashDrawer, PortsFromPortsIni) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    const QString drawer = home.write(QStringLiteral("out/drawer.bin"), QByteArray(64, 'x'));
    home.mapPort(QStringLiteral("COM1"), drawer);
    home.mapPort(QStringLiteral("LPT2"), home.path(QStringLiteral("no/such/folder/file")));

    EXPECT_TRUE(OpenCashDrawer(QStringLiteral("STAR"), QStringLiteral("COM1")));
    EXPECT_EQ(readAll(drawer), QByteArray("\x07", 1));   // old bytes never follow new ones
    // A trailing colon and lower case still find the mapped COM1; the kind TM is unrecognised and
    // sends the default pulse.
    EXPECT_TRUE(OpenCashDrawer(QStringLiteral("CDPORT"), QStringLiteral("COM1:")));
    EXPECT_EQ(readAll(drawer), QByteArray("\x17", 1));
    EXPECT_TRUE(OpenCashDrawer(QStringLiteral("TM"), QStringLiteral("com1")));
    EXPECT_EQ(readAll(drawer), kPulse);
    EXPECT_TRUE(logs.errText().isEmpty());

    // LPT2 maps into a folder that does not exist, so the write fails and is logged.
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("STAR"), QStringLiteral("LPT2")));
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(OpenCashDrawer)")));
    // A path that is no mapped port fails under OpenCDPortDrawer.
    EXPECT_FALSE(OpenCDPortDrawer(QStringLiteral("/tmp/not-a-port")));
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(OpenCDPortDrawer)")));
}

// Through a real CUPS queue the capture printer receives the pulse in a job titled BEEP; an
// unknown queue shows the open-printer box and adds no job.
TEST(CashDrawer, PrinterPulseThroughCups) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    RecordingUi boxes;
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-drawer-"), printer.uri());
    ASSERT_TRUE(queue.ok());

    ASSERT_TRUE(OPENCASHDRAWER_WINDRV(queue.name()));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(hexPairs(printer.jobs().at(0)), QStringLiteral("1B 70 30 32 FA"));

    EXPECT_EQ(newestJobTitle(queue.name()), QStringLiteral("BEEP"));

    EXPECT_FALSE(OPENCASHDRAWER_WINDRV(QStringLiteral("qdx-no-such-printer")));
    EXPECT_EQ(boxes.boxes(), QStringList{QStringLiteral("QDXPrintSlip: Open Printer Error:qdx-no-such-printer")});
    EXPECT_EQ(printer.jobs().size(), 1);
}
