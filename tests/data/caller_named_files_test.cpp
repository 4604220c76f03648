// Every procedure that reads a file its caller names, run through qdxcall as
// a real process, against what can stand at that name and is no file to
// read: a FIFO nobody writes, /dev/zero (through a link), a folder, a sparse
// file past the readers' 64 MB limit, and another user's file of mode 0600
// read as user nobody. Each is refused at once with an error record naming
// the file: the run ends by itself within its time-out (a FIFO would hold a
// careless reader for ever), with an exit status and no signal (a reader of
// /dev/zero ends in std::bad_alloc), its memory bounded, and a file that is
// there is never reported as missing. A missing file keeps each
// procedure's own answer. A new procedure joins the table by one row.
#include "core/cp950.h"
#include "core/regular_file.h"
#include "support/other_user.h"
#include "support/test_home.h"
#include "support/watched_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace qdxtest;

namespace {

// Far above what qdxcall itself takes, far below a read of the sparse file.
constexpr long kMemoryBoundKb = 160 * 1024;
// A run that is refused at once ends long before this.
constexpr int kTimeoutMs = 15000;

struct Row {
    const char* procedure;
    const char* fileName;   // the file the caller names, in the folder "in" of the home
    // The words after qdxcall, given the path of the file.
    std::function<QStringList(const TestHome&, const QString& path)> args;
    // What the procedure answers for a missing file, as before: a text of
    // its output, its standard error, its error record or its log.
    const char* missingAnswer;
    std::function<void(const TestHome&, const QString& path)> setup = {};
    // A file summed or copied in pieces (an update's program file, whose
    // size its signed manifest bounds) is no file past the readers' limit:
    // its memory stays bounded all the same.
    bool readInPieces = false;
};

QStringList plain(const char* procedure, const QString& path, const QStringList& more = {}) {
    return QStringList{QString::fromUtf8(procedure), path} + more;
}

// CheckUpdateEXE compares the source with the program file of that name in
// the program folder: one is there, older than anything the test makes.
void localProgramFile(const TestHome& home, const QString& path) {
    const QString local = home.write(QStringLiteral("prog/") + QFileInfo(path).fileName(), "old program");
    const utimbuf old{1000000000, 1000000000};
    ::utime(QFile::encodeName(local).constData(), &old);
}

const Row kRows[] = {
    {"PrintPackMimo", "grid.tsv",
     [](const TestHome&, const QString& p) { return QStringList{QStringLiteral("PrintPackMimo"), QStringLiteral("W1"), QStringLiteral("外帶1"), QStringLiteral("PRN"), QString(), p}; },
     "Grid file not found"},
    {"PrintPackMimo_58mm", "grid.tsv",
     [](const TestHome&, const QString& p) { return QStringList{QStringLiteral("PrintPackMimo_58mm"), QStringLiteral("W1"), QStringLiteral("外帶1"), QStringLiteral("PRN"), QString(), p}; },
     "Grid file not found"},
    {"LoadRegistry", "settings.txt", [](const TestHome&, const QString& p) { return plain("LoadRegistry", p); }, "File Not Found:"},
    {"TxtLoadFile", "text.txt", [](const TestHome&, const QString& p) { return plain("TxtLoadFile", p); }, "No such file"},
    {"LoadFG_CSV", "rows.csv", [](const TestHome&, const QString& p) { return plain("LoadFG_CSV", p, {QStringLiteral("g")}); }, "No such file"},
    {"frmPrint.LoadExportGrid", "rows.txt", [](const TestHome&, const QString& p) { return plain("frmPrint.LoadExportGrid", p); }, "No such file"},
    {"frmPrint.Save2XLS", "rows.txt",
     [](const TestHome& h, const QString& p) { return plain("frmPrint.Save2XLS", p, {h.path(QStringLiteral("out.xlsx"))}); }, "No such file"},
    {"frmVSPBlank.PrintFile", "report.txt", [](const TestHome&, const QString& p) { return plain("frmVSPBlank.PrintFile", p); }, "No such file"},
    {"LoadTextToDB", "ocheck.txt", [](const TestHome&, const QString& p) { return plain("LoadTextToDB", p, {QStringLiteral("OCHECK")}); }, "No such file"},
    {"LoadText2DB", "ocheck.txt", [](const TestHome&, const QString& p) { return plain("LoadText2DB", p, {QStringLiteral("OCHECK")}); }, "No such file"},
    {"LoadDDfile", "TX20260105_S01.txt", [](const TestHome&, const QString& p) { return plain("LoadDDfile", p); }, "No such file"},
    {"LoadMenu", "menu.txt", [](const TestHome&, const QString& p) { return plain("LoadMenu", p); }, "No such file"},
    {"LoadStoreMenu", "menu.txt", [](const TestHome&, const QString& p) { return plain("LoadStoreMenu", p); }, "False"},
    {"CanUpdateData", "update.txt", [](const TestHome&, const QString& p) { return plain("CanUpdateData", p); }, "False"},
    {"LoadStoreXXFile", "xx.txt", [](const TestHome&, const QString& p) { return plain("LoadStoreXXFile", p); }, "False"},
    {"LoadCustUpdate", "cust.txt", [](const TestHome&, const QString& p) { return plain("LoadCustUpdate", p); }, "False"},
    {"LoadCSVtables", "csv.txt", [](const TestHome&, const QString& p) { return plain("LoadCSVtables", p); }, "No such file"},
    {"CheckUpdateEXE", "qdxtill",
     [](const TestHome&, const QString& p) {
         return QStringList{QStringLiteral("CheckUpdateEXE"), QFileInfo(p).absolutePath(), QFileInfo(p).fileName()};
     },
     "Not Found:", localProgramFile, true},
    {"INIValue", "shop.ini", [](const TestHome&, const QString& p) { return plain("INIValue", p, {QStringLiteral("S"), QStringLiteral("K")}); }, "\n"},
};

enum class Form { Fifo, DevZero, Folder, PastLimit, OtherUsers };

struct FormKind {
    const char* what;
    Form form;
};

const FormKind kForms[] = {
    {"a FIFO nobody writes", Form::Fifo},
    {"/dev/zero through a link", Form::DevZero},
    {"a folder", Form::Folder},
    {"a sparse file past the limit", Form::PastLimit},
    {"another user's file of mode 0600", Form::OtherUsers},
};

// Puts the form at `path`; false when it cannot be made.
bool make(const TestHome& home, const QString& path, Form form) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray p = QFile::encodeName(path);
    switch (form) {
    case Form::Fifo: return ::mkfifo(p.constData(), 0644) == 0;
    case Form::DevZero: return ::symlink("/dev/zero", p.constData()) == 0;
    case Form::Folder: return QDir().mkpath(path);
    case Form::PastLimit: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.resize(qdx::kDefaultFileReadLimit + 1024 * 1024);
    }
    case Form::OtherUsers:
        home.write(QStringLiteral("in/") + QFileInfo(path).fileName(), "A,B,C\r\n");
        return giveTreeToOtherUser(home.root()) && keepFromOtherUser(path);
    }
    return false;
}

QStringList qdxcall(Form form, const QStringList& args) {
    const QStringList command = QStringList{QStringLiteral(QDX_BIN_DIR "/qdxcall")} + args;
    return form == Form::OtherUsers ? otherUserCommand(command) : command;
}

// The error file and the log of the run, as text.
QString records(const TestHome& home) {
    QString all;
    for (const QString& name : QDir(home.prog()).entryList({QStringLiteral("*.Err"), QStringLiteral("*.log")}, QDir::Files))
        all += qdx::fromCp950(QByteArrayView(readAll(home.prog() + QLatin1Char('/') + name)));
    return all;
}

QString errorFile(const TestHome& home) {
    return qdx::fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"))));
}

} // namespace

TEST(CallerNamedFiles, EveryOddFormIsRefusedAtOnceWithARecord) {
    QString whyNot;
    const bool otherUser = canRunAsOtherUser(&whyNot);
    if (!otherUser) std::cout << "[ NOTE ] another user's file not run: " << whyNot.toStdString() << "\n";
    for (const Row& row : kRows) {
        for (const FormKind& kind : kForms) {
            if (kind.form == Form::OtherUsers && !otherUser) continue;
            SCOPED_TRACE(std::string(row.procedure) + " × " + kind.what);
            TestHome home;
            const QString path = home.path(QStringLiteral("in/") + QString::fromUtf8(row.fileName));
            if (row.setup) row.setup(home, path);
            ASSERT_TRUE(make(home, path, kind.form));
            const WatchedRun run = runWatched(qdxcall(kind.form, row.args(home, path)), home.env(), kTimeoutMs);
            EXPECT_TRUE(run.endedNormally()) << run.describe().constData() << "\n" << run.err.constData();
            EXPECT_LT(run.peakKb, kMemoryBoundKb) << "its memory is bounded: " << run.describe().constData();
            if (row.readInPieces && kind.form == Form::PastLimit) continue;
            const QString record = errorFile(home);
            EXPECT_TRUE(record.contains(path)) << "the error record names the file: " << record.toStdString() << "\n"
                                               << run.err.constData();
            const QString said = QString::fromUtf8(run.out + run.err) + records(home);
            EXPECT_FALSE(said.contains(QStringLiteral("not found"), Qt::CaseInsensitive))
                << "a file that is there is not missing: " << said.toStdString();
        }
    }
}

// The valid use beside the mend: a missing file keeps each procedure's own
// answer, at once and without a crash.
TEST(CallerNamedFiles, AMissingFileKeepsEachProceduresAnswer) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.procedure);
        TestHome home;
        const QString path = home.path(QStringLiteral("in/") + QString::fromUtf8(row.fileName));
        if (row.setup) row.setup(home, path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        const WatchedRun run = runWatched(qdxcall(Form::Fifo, row.args(home, path)), home.env(), kTimeoutMs);
        EXPECT_TRUE(run.endedNormally()) << run.describe().constData();
        const QString said = QString::fromUtf8(run.out + run.err) + records(home);
        EXPECT_TRUE(said.contains(QString::fromUtf8(row.missingAnswer))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("not a regular file"))) << said.toStdString();
    }
}
