// Documents of the printing control as CUPS jobs, through real queues served
// by the capture printer.
#include "platform/print_view.h"
#include "platform/settings_store.h"
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QCoreApplication>

#include <cups/cups.h>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// Collects the text of every error event a PrintView raises, so a test can count events as well as
// read them; each event appends ErrorText as it stands at that moment.
struct Errors {
    QStringList texts;
    void attach(PrintView& pv) {
        // Assigning onError replaces whatever handler the view held before, so one Errors per view
        // sees all of its events.
        pv.onError = [this](PrintView& v) { texts.append(v.ErrorText()); };
    }
};

} // namespace

// In preview mode EndDocument only builds the document. Each later PrintDocument call sends one
// job, and the capture printer keeps the jobs in the order they were sent.
TEST(PrintJob, PreviewHoldsTheDocumentUntilPrintDocumentAndPagesCanBeChosen) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-prev-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    queue.drawnAsPdf();
    PrintView pv;
    Errors errors;
    errors.attach(pv);
    pv.setDeviceName(queue.name());
    pv.setJobName(QStringLiteral("報表"));
    pv.setPreview(true);
    pv.BeginDocument();
    pv.WriteLine(QStringLiteral("第一頁 page one"));
    pv.NewPage();
    pv.WriteLine(QStringLiteral("第二頁 page two"));
    ASSERT_TRUE(pv.EndDocument());
    // Waiting for the queue to go idle first means a job still passing through CUPS would be
    // counted before the empty check.
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_TRUE(printer.jobs().isEmpty()) << "a preview prints nothing by itself";

    // With pages 2 to 2 chosen, the first job must hold page two's text and none of page one's.
    // The full print that follows becomes job index 1.
    ASSERT_TRUE(pv.PrintDocument(false, 2, 2));
    ASSERT_TRUE(pv.PrintDocument());
    ASSERT_TRUE(printer.waitForJobs(2));
    const QString page2 = pdfText(printer.jobs().at(0));
    EXPECT_TRUE(page2.contains(QStringLiteral("第二頁 page two")));
    EXPECT_FALSE(page2.contains(QStringLiteral("page one")));
    const QString all = pdfText(printer.jobs().at(1));
    EXPECT_TRUE(all.contains(QStringLiteral("page one")) && all.contains(QStringLiteral("page two")));
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join(QLatin1Char('\n')).toStdString();
}

// Without preview, EndDocument sends the job itself, so the PrintDocument that follows must add
// nothing.
TEST(PrintJob, PrintedWhileBuiltMeansOneJobAndRawDocumentsArriveByteForByte) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-rawdoc-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    PrintView pv;
    pv.setDeviceName(queue.name());
    pv.BeginDocument();
    QByteArray all;
    // All 256 byte values, zero and the high bytes included, split over two blocks at 100: the job
    // must equal their concatenation exactly.
    for (int i = 0; i < 256; ++i) all.append(char(i));
    pv.addRawBlock(all.left(100));
    pv.addRawBlock(all.mid(100));
    ASSERT_TRUE(pv.EndDocument());
    ASSERT_TRUE(pv.PrintDocument());
    ASSERT_TRUE(printer.waitForJobs(1));
    ASSERT_TRUE(queue.waitIdle());
    ASSERT_EQ(printer.jobs().size(), 1) << "PrintDocument after a printed document adds no job";
    EXPECT_EQ(printer.jobs().at(0), all);

    // Drawn text and raw blocks in one job: images in place between the bytes.
    pv.BeginDocument();
    // Reusing pv starts a second document, which becomes job index 1. The drawn line must sit as
    // an image between the two raw blocks.
    pv.addRawBlock(QByteArray("\x1B\x40", 2));
    pv.WriteLine(QStringLiteral("中文"));
    pv.addRawBlock(QByteArray("\x1D\x56\x00", 3));
    ASSERT_TRUE(pv.EndDocument());
    ASSERT_TRUE(printer.waitForJobs(2));
    const QByteArray mixed = printer.jobs().at(1);
    // The job starts with the first raw block, followed at once by the start of the drawn line's
    // image. It ends with the last raw block unchanged.
    EXPECT_TRUE(mixed.startsWith(QByteArray("\x1B\x40\x1D\x76\x30\x00", 6)));
    EXPECT_TRUE(mixed.endsWith(QByteArray("\x1D\x56\x00", 3)));
}

TEST(PrintJob, FailuresRaiseTheErrorEventWithAClearText) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-fail-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    // The setup column says what to break before a row runs. 0 leaves the queue working, so only
    // the device name can fail; 1 stops the queue, 2 makes it reject jobs, and 3 points CUPS at a
    // closed address.
    const struct { QString device; int setup; QString text; } rows[] = {
        {QString(), 0, QStringLiteral("No printer chosen for the document")},
        {QStringLiteral("qdx-no-such-printer"), 0, QStringLiteral("Printer not available: no printer named qdx-no-such-printer")},
        {queue.name(), 1, QStringLiteral("Printer not available: ") + queue.name() + QStringLiteral(" is stopped")},
        {queue.name(), 2, QStringLiteral("Printer not available: ") + queue.name() + QStringLiteral(" is not accepting jobs")},
        {queue.name(), 3, QStringLiteral("The print service (CUPS) is not running")},
    };
    for (const auto& row : rows) {
        if (row.setup == 1) queue.disable();
        if (row.setup == 2) queue.reject();
        if (row.setup == 3) cupsSetServer("127.0.0.1:1");
        PrintView pv;
        Errors errors;
        errors.attach(pv);
        pv.setDeviceName(row.device);
        pv.BeginDocument();
        pv.WriteLine(QStringLiteral("x"));
        EXPECT_FALSE(pv.EndDocument()) << row.text.toStdString();
        ASSERT_EQ(errors.texts.size(), 1) << row.text.toStdString();
        // A prefix match, so the message may carry more detail after the part the row fixes.
        EXPECT_TRUE(errors.texts.at(0).startsWith(row.text)) << errors.texts.at(0).toStdString();
        EXPECT_NE(pv.Error(), 0);
        EXPECT_EQ(pv.errorsInDocument(), 1);
        // The failed document is neither sent nor reported again; the event count stays at one.
        EXPECT_FALSE(pv.PrintDocument()) << "a failed document is not sent again";
        EXPECT_EQ(errors.texts.size(), 1);
        // Each row restores the server, the queue's state and its acceptance of jobs, so the next
        // row starts from a working queue.
        if (row.setup == 3) cupsSetServer(nullptr);
        queue.enable();
        queue.accept();
    }
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// The queue points at a closed port and the view is in preview mode, so only the driver's paper
// size matters here; nothing is meant to print.
TEST(PrintJob, DocumentsTakeThePrintersDefaultPaperUnlessTheLayoutSetsOne) {
    const QString name = QStringLiteral("qdx-a5-%1").arg(QCoreApplication::applicationPid());
    ASSERT_EQ(runCommand(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                                     QStringLiteral("socket://127.0.0.1:9"), QStringLiteral("-P"),
                                                     QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"),
                                                     QStringLiteral("-o"), QStringLiteral("PageSize=A5")}),
              0);
    CapturePrinter printer;
    CupsQueue raw(QStringLiteral("qdx-a4-"), printer.uri());
    PrintView pv;
    pv.setPreview(true);
    pv.setDeviceName(name);
    pv.BeginDocument();
    // Sizes are in twips, at 1440 per inch and 25.4 mm per inch. 148 mm gives 148*1440/25.4 ≈
    // 8391, and the tolerance of 60 twips is about 1 mm.
    EXPECT_NEAR(pv.PageWidth(), 148 * 1440 / 25.4, 60) << "A5 as the driver gives it (to a millimetre)";
    EXPECT_NEAR(pv.PageHeight(), 210 * 1440 / 25.4, 60) << "A5 as the driver gives it (to a millimetre)";
    // Landscape swaps the sides, so the width becomes A5's 210 mm, about 11906 twips.
    pv.setOrientation(1);
    EXPECT_NEAR(pv.PageWidth(), 210 * 1440 / 25.4, 60) << "landscape turns the paper";
    pv.setOrientation(0);
    pv.setDeviceName(raw.name());
    // BeginDocument reads the paper again for the new device. 72 mm is about 4082 twips, checked
    // to within 1.
    pv.BeginDocument();
    EXPECT_NEAR(pv.PageWidth(), 72 * 1440 / 25.4, 1) << "a raw queue prints on the 72 mm printable width of an 80-mm roll";
    // 4535 twips is about 80 mm. A width set this way must survive switching back to the A5 queue.
    pv.setPageWidth(4535);
    pv.setDeviceName(name);
    pv.BeginDocument();
    EXPECT_EQ(pv.PageWidth(), 4535) << "a size the layout set stays";
    runCommand(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
}

// A receipt printer behind a raw queue prints a PDF as garbage: a drawn
// document goes there as ESC/POS raster, unless the printer's setting says
// otherwise; a queue with a PDF driver still gets PDF.
TEST(PrintJob, DrawnDocumentsGoAsEscPosRasterToRawQueuesAndAsPdfToDrivers) {
    CapturePrinter printer;
    CupsQueue raw(QStringLiteral("qdx-rawq-"), printer.uri());
    CupsQueue pdf(QStringLiteral("qdx-pdfq-"), printer.uri(), QStringLiteral("lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"));
    ASSERT_TRUE(raw.ok());
    ASSERT_TRUE(pdf.ok());
    TestHome home;
    // The setting is stored under QDX6/PRINTERS with the queue's name as key. A null setting
    // deletes it, so the queue's own kind decides the format.
    const struct { const char* name; const CupsQueue* queue; const char* setting; bool escpos; } rows[] = {
        {"raw queue", &raw, nullptr, true},
        {"raw queue set to PDF", &raw, "PDF", false},
        {"PDF driver", &pdf, nullptr, false},
        {"PDF driver set to ESCPOS", &pdf, "escpos", true},
    };
    // One capture printer serves both queues, so jobs counts jobs across rows, and each row's job
    // is at index jobs - 1.
    int jobs = 0;
    for (const auto& row : rows) {
        if (row.setting) SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), row.queue->name(), QString::fromLatin1(row.setting));
        else DeleteSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), row.queue->name());
        PrintView pv;
        Errors errors;
        errors.attach(pv);
        pv.setDeviceName(row.queue->name());
        pv.BeginDocument();
        pv.WriteLine(QStringLiteral("點單號 - 0007"));
        ASSERT_TRUE(pv.EndDocument()) << row.name;
        ASSERT_TRUE(printer.waitForJobs(++jobs)) << row.name;
        const QByteArray got = printer.jobs().at(jobs - 1);
        if (row.escpos) {
            // A raster job must open and close with these fixed sequences and hold no PDF header.
            EXPECT_TRUE(got.startsWith(QByteArray("\x1B\x40\x1D\x76\x30\x00", 6))) << row.name;
            EXPECT_TRUE(got.endsWith(QByteArray("\x1B\x64\x04\x1B\x69\x01", 6))) << row.name;
            EXPECT_FALSE(got.contains("%PDF")) << row.name;
        } else {
            // The driver may wrap the PDF in printer job language.
            EXPECT_TRUE(got.contains("%PDF-")) << row.name << ": " << got.left(16).toHex(' ').constData();
            // The PDF path must not contain the raster command bytes that open the ESC/POS rows.
            EXPECT_FALSE(got.contains(QByteArray("\x1D\x76\x30\x00", 4))) << row.name;
        }
        EXPECT_TRUE(errors.texts.isEmpty()) << row.name;
    }
}
