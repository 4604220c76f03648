// The plain drawn program (qdxprintslip on a CUPS printer runs it) against
// the Qt program it stands in for: the same slip in the same kind of program
// folder, on the same real CUPS queue served by the capture printer, run
// once by each, must give the same job (a PDF alike but for its creation
// date), log and error files, BAK, slip folder, standard error and exit
// code, whether the plain program prints the slip itself or hands the run
// over; and which of the two it did is checked too.
#include "core/cp950.h"
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace qdxtest;

namespace {

// Every character and style the print cases use, drawn once by the Qt
// program to fill the face cache the plain program reads.
const QString kAscii = QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~");
const QString kHan = QStringLiteral("點單號桌次牛肉麵大碗加辣外帶許功蓋謝光臨合計元小菜滷蛋豆干");
const QString kFullWidth = QStringLiteral("，。、：；！？（）「」『』－＊＄＃");

QByteArray warmSlip() {
    QString text;
    for (const char* style : {"<RESET>", "<BOLD>", "<RESET>\r\n<X2>", "<X2>\r\n<BOLD>"}) {
        text += QString::fromLatin1(style) + QStringLiteral("\r\n");
        for (qsizetype at = 0; at < kAscii.size(); at += 24) text += kAscii.mid(at, 24) + QStringLiteral("\r\n");
        text += kHan.left(15) + QStringLiteral("\r\n") + kHan.mid(15) + QStringLiteral("\r\n") + kFullWidth + QStringLiteral("\r\n");
    }
    return big5(text);
}

// The queues every case prints on, one capture printer behind them all.
struct Printers {
    CapturePrinter printer;
    QTemporaryDir dir;
    // A raw queue set to take PDF (its paper: A4).
    CupsQueue rawPdf{QStringLiteral("qdx-drawn-pdf-"), printer.uri()};
    // A driver queue whose default media is an 80-mm roll; its PPD passes a
    // PDF to the printer as it is, so the capture holds the PDF sent.
    std::unique_ptr<CupsQueue> roll;
    // A raw queue with no setting (a receipt printer: ESC/POS raster).
    CupsQueue raw{QStringLiteral("qdx-drawn-raw-"), printer.uri()};
    CupsQueue stopped{QStringLiteral("qdx-drawn-stopped-"), printer.uri()};
    // A raw queue set to PDF whose user quota is used up: CUPS refuses a
    // job only when it is created, after every look-up found the queue
    // usable.
    CupsQueue quota{QStringLiteral("qdx-drawn-quota-"), printer.uri()};

    Printers() {
        roll = std::make_unique<CupsQueue>(QStringLiteral("qdx-drawn-roll-"), printer.uri());
        const QString ppd = dir.path() + QStringLiteral("/roll80.ppd");
        EXPECT_EQ(runCommand(QStringLiteral("python3"), {QStringLiteral(QDX_SOURCE_DIR "/scripts/roll_ppd.py"),
                                                         QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"), ppd,
                                                         QStringLiteral("80"), QStringLiteral("297")}),
                  0);
        QFile f(ppd);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray text = f.readAll();
        text.replace("*% cupsFilter:", "*cupsFilter: \"application/pdf 0 -\"\n*% was:");
        f.resize(0);
        f.write(text);
        f.close();
        EXPECT_EQ(runCommand(QStringLiteral("lpadmin"), {QStringLiteral("-p"), roll->name(), QStringLiteral("-P"), ppd}), 0);
        stopped.disable();
        EXPECT_EQ(runCommand(QStringLiteral("lpadmin"), {QStringLiteral("-p"), quota.name(), QStringLiteral("-o"),
                                                         QStringLiteral("job-quota-period=86400"), QStringLiteral("-o"),
                                                         QStringLiteral("job-k-limit=1")}),
                  0);
        const int before = printer.jobs().size();
        QFile filler(dir.path() + QStringLiteral("/filler.bin"));
        EXPECT_TRUE(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(4096, 'x'));
        filler.close();
        EXPECT_EQ(runCommand(QStringLiteral("lp"), {QStringLiteral("-d"), quota.name(), filler.fileName()}), 0);
        EXPECT_TRUE(printer.waitForJobs(before + 1));
        EXPECT_TRUE(quota.waitIdle());
    }
    ~Printers() { stopped.enable(); }
};

struct Outcome {
    int exitCode = -1;
    QByteArray err, job, log, errFile, bak, slipLeft;
    bool qtInProcess = false;   // the run went on in qdxprintslip-qt
};

enum class Road { Plain, HandedOver };

struct Case {
    const char* name;
    QByteArray slip;
    int exitCode;
    Road road;
    // The queue by its role: "pdf", "roll", "raw", "stopped", "quota", or a
    // name.
    QString queue = QStringLiteral("pdf");
    // QDX6 settings after the PDF setting of the "pdf" queue.
    QByteArray settings = {};
    // The home further (settings, the cache, the slip's path).
    std::function<void(const TestHome&, QByteArray& slipPath)> setUp = {};
    // The environment further.
    std::function<void(const TestHome&, QProcessEnvironment&)> withEnv = {};
};

QString queueName(const Printers& p, const QString& role) {
    if (role == QLatin1String("pdf")) return p.rawPdf.name();
    if (role == QLatin1String("roll")) return p.roll->name();
    if (role == QLatin1String("raw")) return p.raw.name();
    if (role == QLatin1String("stopped")) return p.stopped.name();
    if (role == QLatin1String("quota")) return p.quota.name();
    return role;
}

// The PDF's creation date is the moment it was written.
QByteArray withoutCreationDate(QByteArray pdf) {
    static const QRegularExpression date(QStringLiteral(R"(/CreationDate \(D:\d{14}Z\))"));
    return QString::fromLatin1(pdf).replace(date, QStringLiteral("/CreationDate (D:<now>Z)")).toLatin1();
}

class DrawnDifferential : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        printers = new Printers;
        config = new QTemporaryDir;
        // The Qt program draws the warm slip once and records its faces.
        TestHome home;
        const QByteArray slip = QFile::encodeName(home.write(QStringLiteral("in/warm.txt"), warmSlip()));
        writeSettings(QByteArray());
        QProcessEnvironment env = home.env();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config->path());
        const int before = printers->printer.jobs().size();
        const int rc = runProgramBytes(QStringLiteral("qdxprintslip-qt"), {slip, printers->rawPdf.name().toUtf8()}, env, home.path(QStringLiteral("err")));
        EXPECT_EQ(rc, 0) << readAll(home.path(QStringLiteral("err"))).constData();
        EXPECT_TRUE(printers->printer.waitForJobs(before + 1));
        warmCache = new QByteArray(readAll(home.path(QStringLiteral("cache/qdxprintslip/drawn-faces"))));
        EXPECT_FALSE(warmCache->isEmpty()) << "the Qt program recorded no faces";
    }
    static void TearDownTestSuite() {
        delete printers;
        delete warmCache;
        delete config;
        printers = nullptr;
        warmCache = nullptr;
        config = nullptr;
    }

    // The per-user settings of every run. The face cache holds for one
    // settings folder (fontconfig reads its own configuration there), so all
    // runs share one, and each writes its settings before it runs.
    static void writeSettings(const QByteArray& more) {
        QDir().mkpath(config->path() + QStringLiteral("/qdxprintslip"));
        QFile f(config->path() + QStringLiteral("/qdxprintslip/QDX6.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[PRINTERS]\n" + printers->rawPdf.name().toUtf8() + "=PDF\n" + printers->quota.name().toUtf8() + "=PDF\n" + more);
    }

    // One run of `program` in a home of its own, the warm cache put in place
    // before the case's own set-up.
    static Outcome runCase(const Case& c, const QString& program) {
        TestHome home;
        QDir().mkpath(home.path(QStringLiteral("in")));
        home.write(QStringLiteral("cache/qdxprintslip/drawn-faces"), *warmCache);
        writeSettings(c.settings);
        QByteArray slipPath = QFile::encodeName(home.write(QStringLiteral("in/slip.txt"), c.slip));
        if (c.setUp) c.setUp(home, slipPath);
        QProcessEnvironment env = home.env();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config->path());
        env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-03-04 05:06:07"));
        if (c.withEnv) c.withEnv(home, env);
        // What the loader maps, per process: the Qt program taking the run
        // shows in the process the plain program started as.
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), home.path(QStringLiteral("ld")));
        const int jobsBefore = printers->printer.jobs().size();
        Outcome o;
        qint64 pid = 0;
        o.exitCode = runProgramBytes(program, {slipPath, queueName(*printers, c.queue).toUtf8()}, env, home.path(QStringLiteral("stderr.txt")), &pid);
        // A slip that printed left a job; anything else none.
        if (o.exitCode == 0 || o.exitCode == 4) {
            EXPECT_TRUE(printers->printer.waitForJobs(jobsBefore + 1)) << program.toStdString() << " sent no job";
            if (printers->printer.jobs().size() > jobsBefore) o.job = withoutCreationDate(printers->printer.jobs().at(jobsBefore));
        }
        o.qtInProcess = readAll(home.path(QStringLiteral("ld.%1").arg(pid))).contains("libQt6Core");
        o.err = maskedHome(readAll(home.path(QStringLiteral("stderr.txt"))), home);
        o.log = maskedHome(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")), home);
        o.errFile = maskedHome(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")), home);
        o.bak = folderListing(home.prog() + QStringLiteral("/BAK"));
        o.slipLeft = folderListing(home.path(QStringLiteral("in")));
        // A Big5 file name is no name Qt can remove.
        runCommand(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), home.root()});
        return o;
    }

    static void expectSame(const Case& c) {
        SCOPED_TRACE(c.name);
        const Outcome qt = runCase(c, QStringLiteral("qdxprintslip-qt"));
        const Outcome plain = runCase(c, QStringLiteral("qdxprintslip"));
        EXPECT_EQ(qt.exitCode, c.exitCode) << qt.err.constData();
        EXPECT_EQ(plain.exitCode, qt.exitCode) << plain.err.constData();
        EXPECT_EQ(plain.qtInProcess, c.road == Road::HandedOver) << (c.road == Road::Plain ? "handed over" : "not handed over");
        EXPECT_TRUE(plain.job == qt.job) << "the jobs differ (" << plain.job.size() << " and " << qt.job.size() << " bytes)";
        EXPECT_EQ(plain.log, qt.log);
        EXPECT_EQ(plain.errFile, qt.errFile);
        EXPECT_EQ(plain.err, qt.err);
        EXPECT_EQ(plain.bak, qt.bak);
        EXPECT_EQ(plain.slipLeft, qt.slipLeft);
    }

    static Printers* printers;
    static QByteArray* warmCache;
    static QTemporaryDir* config;
};

Printers* DrawnDifferential::printers = nullptr;
QByteArray* DrawnDifferential::warmCache = nullptr;
QTemporaryDir* DrawnDifferential::config = nullptr;

QByteArray lines(const QString& text) { return big5(text); }

} // namespace

TEST_F(DrawnDifferential, SlipsPrintedByThePlainProgram) {
    QString manyLines;
    for (int i = 1; i <= 130; ++i) manyLines += QStringLiteral("%1 牛肉麵 大碗 x1 %2\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(i * 5 + 80);
    const Case cases[] = {
        {"every tag", lines(QStringLiteral("<LEFT>\r\nleft\r\n  <center>  \r\ncentre\r\n<RIGHT>\r\nright\r\n<BOLD>\r\nbold\r\n"
                                           "<WHITE>\r\nwhite\r\n<X2>\r\nX2\r\n<RESET>\r\nreset\r\n")),
         0, Road::Plain},
        {"Big5 with full-width punctuation", lines(QStringLiteral("<CENTER>\r\n點單號：0007（外帶）\r\n桌次「A1」，謝謝光臨！\r\n許功蓋、滷蛋。\r\n")),
         0, Road::Plain},
        {"empty slip", "", 0, Road::Plain},
        {"empty lines only", "\r\n\r\n\n\r", 0, Road::Plain},
        {"multi-page slip on A4", lines(QStringLiteral("<X2>\r\n") + manyLines), 0, Road::Plain},
        {"a line of 34 dashes", "  " + QByteArray(34, '-') + " \r\n" + QByteArray(33, '-') + "\r\n" + QByteArray(35, '-') + "\r\n", 0,
         Road::Plain},
        {"bold, white and X2 mixed", lines(QStringLiteral("<X2>\r\n<BOLD>\r\n合計 240 元\r\n<RESET>\r\n<WHITE>\r\n外帶\r\n<X2>\r\n小菜 x2\r\n"
                                                          "<RESET>\r\n<RIGHT>\r\n<BOLD>\r\n豆干 30\r\n")),
         0, Road::Plain},
        {"driver queue with an 80-mm roll as its paper", lines(QStringLiteral("<CENTER>\r\n<X2>\r\n點單號 0007\r\n<RESET>\r\n<RIGHT>\r\n合計 240\r\n")),
         0, Road::Plain, QStringLiteral("roll")},
        {"TMXLT margin setting", lines(QStringLiteral("桌次 A1\r\n<CENTER>\r\n牛肉麵\r\n")), 0, Road::Plain, QStringLiteral("pdf"),
         "[TM]\nTMXLT=150\n"},
        {"TMXLT past 300", "A\r\n", 0, Road::Plain, QStringLiteral("pdf"), "[TM]\nTMXLT=301\n"},
        {"slip path relative to the program folder", "A\r\n", 0, Road::Plain, QStringLiteral("pdf"), {},
         [](const TestHome&, QByteArray& p) { p = "../in/slip.txt"; }},
        {"Big5 file name", "A\r\n", 0, Road::Plain, QStringLiteral("pdf"), {},
         [](const TestHome& h, QByteArray& p) {
             const QByteArray to = QFile::encodeName(h.path(QStringLiteral("in/"))) + big5(QStringLiteral("單據一.txt"));
             ASSERT_EQ(::rename(p.constData(), to.constData()), 0);
             p = to;
         }},
        {"slip of the same name already in BAK", "A\r\n", 0, Road::Plain, QStringLiteral("pdf"), {},
         [](const TestHome& h, QByteArray&) { h.write(QStringLiteral("prog/BAK/slip.txt"), "old copy"); }},
        // Printed, then the move into BAK fails: reported through the Qt
        // program, which writes the road's record.
        {"BAK that cannot be made", "A\r\n", 4, Road::Plain, QStringLiteral("pdf"), {},
         [](const TestHome& h, QByteArray&) { h.write(QStringLiteral("prog/BAK"), "a file"); }},
        // CUPS refuses the job: the printing control's box and the road's
        // record, through the Qt program; the slip stays.
        {"job CUPS refuses", "A\r\n", 3, Road::Plain, QStringLiteral("quota")},
    };
    for (const Case& c : cases) expectSame(c);
}

TEST_F(DrawnDifferential, RunsHandedToTheQtProgram) {
    const Case cases[] = {
        {"no face cache", "A\r\n", 0, Road::HandedOver, QStringLiteral("pdf"), {},
         [](const TestHome& h, QByteArray&) { QFile::remove(h.path(QStringLiteral("cache/qdxprintslip/drawn-faces"))); }},
        {"damaged face cache", "A\r\n", 0, Road::HandedOver, QStringLiteral("pdf"), {},
         [](const TestHome& h, QByteArray&) {
             const QString cache = QStringLiteral("cache/qdxprintslip/drawn-faces");
             h.write(cache, readAll(h.path(cache)).left(100));
         }},
        {"face cache of another settings folder", "A\r\n", 0, Road::HandedOver, QStringLiteral("roll"), {}, {},
         [](const TestHome& h, QProcessEnvironment& env) { env.insert(QStringLiteral("XDG_CONFIG_HOME"), h.config()); }},
        {"a character the cache lacks", lines(QStringLiteral("鑫\r\n")), 0, Road::HandedOver},
        {"a tab", "A\tB\r\n", 0, Road::HandedOver},
        {"a line that wraps", QByteArray(400, 'W') + "\r\n", 0, Road::HandedOver},
        {"a line wrapped a window at a time", lines(QStringLiteral("牛肉麵 大碗 加辣 ").repeated(1800)) + "\r\nA\r\n", 0, Road::HandedOver},
        {"bytes that are no Big5", "A\x80\xFF\r\n", 0, Road::HandedOver},
        {"ESCPOS setting on a driver queue", "A\r\n", 0, Road::HandedOver, QStringLiteral("roll"),
         "[PRINTERS]\n" + printers->roll->name().toUtf8() + "=escpos\n"},
        {"raw queue without a setting", "A\r\n", 0, Road::HandedOver, QStringLiteral("raw")},
        {"unknown printer", "A\r\n", 2, Road::HandedOver, QStringLiteral("qdx-no-such-printer")},
        {"printer name in other letters", "A\r\n", 2, Road::HandedOver, printers->rawPdf.name().toUpper()},
        {"stopped queue", "A\r\n", 3, Road::HandedOver, QStringLiteral("stopped")},
        {"missing slip", "A\r\n", 1, Road::HandedOver, QStringLiteral("pdf"), {},
         [](const TestHome&, QByteArray& p) { p += ".gone"; }},
        {"TMXLT that is no plain number", "A\r\n", 0, Road::HandedOver, QStringLiteral("pdf"), "[TM]\nTMXLT=12abc\n"},
        {"a document dump asked for", "A\r\n", 0, Road::HandedOver, QStringLiteral("pdf"), {},
         [](const TestHome& h, QByteArray&) { QDir().mkpath(h.path(QStringLiteral("trace"))); },
         [](const TestHome& h, QProcessEnvironment& env) { env.insert(QStringLiteral("QDX_TRACE_DIR"), h.path(QStringLiteral("trace"))); }},
    };
    for (const Case& c : cases) expectSame(c);
}
