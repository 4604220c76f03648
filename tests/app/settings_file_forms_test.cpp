// Every reader of a settings file (one whose content picks a port, a
// printer, a database, a folder or a secret) against every form a file can
// take at its name, through the real programs and qdxcall. Each form is
// read as written, or refused with a record naming the file; none ever
// yields a default (the default device, the default database, the
// programs' own folder, the built-in key or slip limit).
//
// A new reader joins the table by one row: where its file goes and what it
// holds, how the real program runs it, how to see the value it read, and
// what its refusal looks like.
#include "core/cp950.h"
#include "core/regular_file.h"
#include "support/other_user.h"
#include "support/private_mounts.h"
#include "support/program_copy.h"
#include "support/test_database.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qdxtest;

namespace {

// ---- The forms ----

enum class FormKind { Text, LinkToNothing, LinkLoop, Utf16, NulByte, Fifo, Folder, OtherUsersFile, PastTheLimit };

// One way a settings file can sit at its name. mark, end and finalEnd are read only for
// FormKind::Text.
struct Form {
    const char* name;
    FormKind kind;
    QByteArray mark = {};        // in front of the text
    QByteArray end = "\n";       // the line end
    bool finalEnd = true;        // whether the last line has one
};

// The five Text forms are expected to be read as written; every other form is expected to be
// refused.
const Form kForms[] = {
    {"a byte-order mark", FormKind::Text, "\xEF\xBB\xBF", "\r\n"},
    {"CR", FormKind::Text, {}, "\r"},
    {"LF", FormKind::Text, {}, "\n"},
    {"CR LF", FormKind::Text, {}, "\r\n"},
    {"no final line end", FormKind::Text, {}, "\n", false},
    {"a link to nothing", FormKind::LinkToNothing},
    {"a link loop", FormKind::LinkLoop},
    {"UTF-16", FormKind::Utf16},
    {"a NUL byte", FormKind::NulByte},
    {"a FIFO", FormKind::Fifo},
    {"a folder", FormKind::Folder},
    {"another user's file of mode 0600", FormKind::OtherUsersFile},
    {"past the limit", FormKind::PastTheLimit},
};

// For example, lines {"a","b"} with end "\r\n" and finalEnd false give "a\r\nb"; with finalEnd
// true they give "a\r\nb\r\n".
QByteArray textOf(const QList<QByteArray>& lines, const QByteArray& end, bool finalEnd) {
    QByteArray t = lines.join(end);
    if (finalEnd) t += end;
    return t;
}

// Prepends FF FE, then the string's UTF-16 code units in the host's byte order.
QByteArray utf16(const QByteArray& text) {
    const QString s = QString::fromUtf8(text);
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// True only when the file opens and every byte is written.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// ---- A cell: one reader, one form ----

struct Cell {
    // Each cell has its own home, so no cell sees files, records or links left by another.
    TestHome home;
    std::unique_ptr<ProgramCopy> copy;   // the installed programs, for qdx-home.conf
    // Set to OtherUser only by place, for the form of another user's file.
    RunAs who = RunAs::Self;
    QString file;                        // the settings file's path
    QString at(const char* rel) const { return home.path(QString::fromLatin1(rel)); }
    // The refusal record is read from the program folder's Err file and decoded from CP950.
    QString record() const { return qdx::fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")))); }
};

// Puts the file at cell.file in the form; false when it cannot be made.
bool place(Cell& cell, const Form& form, const QList<QByteArray>& lines, qint64 limit) {
    const QByteArray p = QFile::encodeName(cell.file);
    // The parent folder is made first because the settings files sit several folders deep.
    if (!QDir().mkpath(QFileInfo(cell.file).absolutePath())) return false;
    // The non-Text forms carry the same lines with LF ends, so the only thing that differs from a
    // readable file is the form.
    const QByteArray lf = textOf(lines, "\n", true);
    switch (form.kind) {
    // Mode 0600 makes the file readable only by its owner.
    case FormKind::Text: return writeBytes(cell.file, form.mark + textOf(lines, form.end, form.finalEnd)) && ::chmod(p.constData(), 0600) == 0;
    // The target sits under a nowhere/ folder that is never created.
    case FormKind::LinkToNothing: return ::symlink(QFile::encodeName(cell.at("nowhere/gone")).constData(), p.constData()) == 0;
    // The link names itself, so resolving it loops.
    case FormKind::LinkLoop: return ::symlink(p.constData(), p.constData()) == 0;
    case FormKind::Utf16: return writeBytes(cell.file, utf16(lf)) && ::chmod(p.constData(), 0600) == 0;
    // Valid lines followed by a line holding one NUL byte.
    case FormKind::NulByte: return writeBytes(cell.file, lf + QByteArray("\0\n", 2)) && ::chmod(p.constData(), 0600) == 0;
    case FormKind::Fifo: return ::mkfifo(p.constData(), 0600) == 0;
    // mkdir, not mkpath: it fails if something already exists at the name.
    case FormKind::Folder: return QDir().mkdir(cell.file);
    case FormKind::OtherUsersFile:
        cell.who = RunAs::OtherUser;
        // The home is the other user's; the settings file stays root's, 0600.
        return writeBytes(cell.file, lf) && giveTreeToOtherUser(cell.home.root()) && keepFromOtherUser(cell.file);
    case FormKind::PastTheLimit:
        // Sparse past the text: refused by its size before a byte is read.
        return writeBytes(cell.file, lf) && QFile(cell.file).resize(limit + 1) && ::chmod(p.constData(), 0600) == 0;
    }
    // Reached only for a value outside the enum.
    return false;
}

// Runs a built program (or the installed copy's, without QDX_HOME) as the
// cell's user; the time-out is the proof that no read waits.
constexpr int kRunLimitMs = 30000;

// With a program copy, the installed binary runs without QDX_HOME, so it must find its home
// through qdx-home.conf; binds are ignored on that path. Otherwise binds come before the
// other-user path, and the cell's user is passed along with them.
RunResult runIn(const Cell& cell, const char* program, const QStringList& args, const QByteArray& input = {},
                const QList<BindMount>& binds = {}) {
    const QString name = QString::fromLatin1(program);
    if (cell.copy) {
        QProcessEnvironment env = cell.home.env();
        env.remove(QStringLiteral("QDX_HOME"));
        QStringList command = QStringList{cell.copy->path(name)} + args;
        if (cell.who == RunAs::OtherUser) command = otherUserCommand(command);
        QProcess p;
        // runProcess is given the command and its arguments separately, so the other-user wrapper
        // from otherUserCommand is what gets started.
        return runProcess(p, command.first(), command.mid(1), env, input, kRunLimitMs);
    }
    if (!binds.isEmpty()) return runProgramWithBinds(name, args, cell.home.env(), binds, cell.who, kRunLimitMs);
    if (cell.who == RunAs::OtherUser) return runProgramAsOtherUser(name, args, cell.home.env(), input, kRunLimitMs);
    return runProgram(name, args, cell.home.env(), input, kRunLimitMs);
}

// What a check found wrong ("" when nothing).
using Why = QString;
// Gives an empty reason when ok, else why.
Why unless(bool ok, const QString& why) { return ok ? QString() : why; }
// Returns the first non-empty reason in list order. Every check is evaluated before the call, so a
// later check runs even when an earlier one failed.
Why firstOf(std::initializer_list<Why> whys) {
    for (const Why& w : whys)
        if (!w.isEmpty()) return w;
    return {};
}
Why recordNames(const QString& record, const QString& file) {
    // The record is cut to 400 characters in the message.
    return unless(record.contains(file), QStringLiteral("no record names ") + file + QStringLiteral(": ") + record.left(400));
}

// ---- The rows ----

struct Reader {
    const char* name;
    // Mounts readers bind a file over /dev/ttyS0 and are skipped without private mounts; Postgres
    // readers are skipped when no database is available.
    enum Needs { Nothing, Mounts, Postgres } needs = Nothing;
    // The size that place goes one byte past for the over-the-limit form.
    qint64 limit = qdx::kDefaultFileReadLimit;
    QString (*file)(Cell&);                       // where the settings file goes (the copy made when needed)
    QList<QByteArray> (*lines)(const Cell&);       // what it holds
    void (*prepare)(const Cell&);                  // the other files of the run
    RunResult (*run)(const Cell&);
    // Called only for Text forms; refused is called for every other form.
    Why (*readAsWritten)(const Cell&, const RunResult&);
    Why (*refused)(const Cell&, const RunResult&);
};

// Ports: the slip on COM1, with a capture file bound over /dev/ttyS0 (the
// default device), so a slip sent there is seen and no real port written.
const QByteArray kSlip = "A\r\n";
// The exact bytes the port should receive for kSlip: the slip's text framed by fixed leading and
// trailing bytes.
const QByteArray kPrinted = QByteArray("\x1B\x40", 2) + "A\r\n" + QByteArray("\x1B\x64\x04\x1B\x69\x01\x1B\x40", 8);

// The empty capture file is created here so it exists as the target of the bind over /dev/ttyS0.
void prepareSlip(const Cell& cell, const QByteArray& slip) {
    cell.home.write(QStringLiteral("in/slip.txt"), slip);
    cell.home.write(QStringLiteral("ttyS0.capture"), {});
}
// Every run sees the capture file at /dev/ttyS0, so a fall-back to the default device lands in the
// capture file rather than on a real port.
RunResult printOnCom1(const Cell& cell, const char* program) {
    return runIn(cell, program, {cell.at("in/slip.txt"), QStringLiteral("COM1")}, {},
                 {{cell.at("ttyS0.capture"), QStringLiteral("/dev/ttyS0")}});
}
// Nothing reached the default device, the slip stayed, and the record names
// the file.
Why slipKept(const Cell& cell, const RunResult& r, int exitCode) {
    // The expected code differs by reader: 2 for ports.ini, 3 for the slip limit.
    return firstOf({unless(r.exitCode == exitCode, QStringLiteral("exit %1: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err))),
                    unless(readAll(cell.at("ttyS0.capture")).isEmpty(), QStringLiteral("printed on the default device /dev/ttyS0")),
                    unless(readAll(cell.at("com1.bin")).isEmpty(), QStringLiteral("printed on the mapped port")),
                    unless(QFileInfo::exists(cell.at("in/slip.txt")), QStringLiteral("the slip left its place")),
                    recordNames(cell.record(), cell.file)});
}

// A comment line, the section, and COM1 mapped to com1.bin.
QList<QByteArray> portsLines(const Cell& cell) {
    return {"; the till's receipt printer", "[PORTS]", "COM1=" + QFile::encodeName(cell.at("com1.bin"))};
}
Why printedOnTheMappedPort(const Cell& cell, const RunResult& r) {
    // Checks that the mapped port got exactly kPrinted and the default device got nothing.
    return firstOf({unless(r.exitCode == 0, QStringLiteral("exit %1: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err))),
                    unless(readAll(cell.at("com1.bin")) == kPrinted, QStringLiteral("not printed on the mapped port")),
                    unless(readAll(cell.at("ttyS0.capture")).isEmpty(), QStringLiteral("printed on the default device /dev/ttyS0"))});
}

// QDX6.ini's slip limit of 1 MB against a slip of 2 MB: read as written the
// slip is refused as too large; the default limit (64 MB) would print it.
QByteArray twoMegabyteSlip() {
    // Lines of 100 bytes are added until the size reaches 2097152 bytes: 20972 lines, or 2097200
    // bytes.
    QByteArray s;
    const QByteArray line = QByteArray(98, 'x') + "\r\n";
    while (s.size() < 2 * 1024 * 1024) s += line;
    return s;
}
void prepareLargeSlip(const Cell& cell) {
    prepareSlip(cell, twoMegabyteSlip());
    // ports.ini is written here so that the port is found and only the size limit can stop the
    // slip.
    cell.home.write(QStringLiteral("prog/ports.ini"), "[PORTS]\nCOM1=" + QFile::encodeName(cell.at("com1.bin")) + "\n");
}
// One megabyte, which the record below states as 1048576 bytes.
QList<QByteArray> slipLimitLines(const Cell&) { return {"# the shop's slip limit", "[SLIP]", "MaxMegabytes=1"}; }
Why slipRefusedByTheShopsLimit(const Cell& cell, const RunResult& r) {
    const QString record = cell.record();
    return firstOf({unless(r.exitCode == 3, QStringLiteral("exit %1: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err))),
                    unless(readAll(cell.at("com1.bin")).isEmpty(), QStringLiteral("printed past the shop's limit")),
                    unless(record.contains(QStringLiteral("larger than 1048576 bytes")), QStringLiteral("not refused by the 1 MB limit: ") + record.left(400))});
}

// The per-user settings folder of qdxprintslip under the home's config folder.
QString settingsFile(const Cell& cell, const char* name) {
    return cell.home.config() + QStringLiteral("/qdxprintslip/") + QString::fromLatin1(name);
}

// 64 'c' characters; the reader must echo them back exactly.
const QByteArray kShopKey(64, 'c');

// The scrubbed copy of IDPARAM.INI goes here.
QString exportFolder(const Cell& cell) { return cell.at("export"); }

// Created on first use and kept for the rest of the run. Returns null when no database is
// configured or the one made is not available.
TestDatabase* postgres() {
    static std::unique_ptr<TestDatabase> db;
    if (!db && postgresConfigured()) db = std::make_unique<TestDatabase>(QStringLiteral("PostgreSQL"));
    return db && db->available() ? db.get() : nullptr;
}

QString out(const RunResult& r) { return QString::fromUtf8(r.out); }

const Reader kReaders[] = {
    {"ports.ini, the plain qdxprintslip", Reader::Mounts, qdx::kDefaultFileReadLimit,
     [](Cell& c) { return c.home.prog() + QStringLiteral("/ports.ini"); }, portsLines,
     [](const Cell& c) { prepareSlip(c, kSlip); }, [](const Cell& c) { return printOnCom1(c, "qdxprintslip"); }, printedOnTheMappedPort,
     [](const Cell& c, const RunResult& r) { return slipKept(c, r, 2); }},
    {"ports.ini, the Qt program", Reader::Mounts, qdx::kDefaultFileReadLimit,
     [](Cell& c) { return c.home.prog() + QStringLiteral("/ports.ini"); }, portsLines,
     [](const Cell& c) { prepareSlip(c, kSlip); }, [](const Cell& c) { return printOnCom1(c, "qdxprintslip-qt"); }, printedOnTheMappedPort,
     [](const Cell& c, const RunResult& r) { return slipKept(c, r, 2); }},
    {"IDPARAM.INI GCNT, qdxcall EnsureDBConn", Reader::Nothing, qdx::kDefaultFileReadLimit,
     [](Cell& c) { return c.home.dat() + QStringLiteral("/IDPARAM.INI"); },
     [](const Cell&) { return QList<QByteArray>{"[PARAM]", "GCNT=Provider=SQLite3;Data Source=shop.db;"}; }, [](const Cell&) {},
     [](const Cell& c) { return runIn(c, "qdxcall", {QStringLiteral("EnsureDBConn")}); },
     [](const Cell& c, const RunResult& r) {
         // Reading the file as written opens shop.db and leaves the default QDX6.db unmade.
         return firstOf({unless(out(r).startsWith(QStringLiteral("True\n")), QStringLiteral("answered ") + out(r) + QString::fromUtf8(r.err)),
                         unless(QFileInfo::exists(c.home.dat() + QStringLiteral("/shop.db")), QStringLiteral("the shop's database not opened")),
                         unless(!QFileInfo::exists(c.home.dat() + QStringLiteral("/QDX6.db")), QStringLiteral("the default QDX6.db opened"))});
     },
     [](const Cell& c, const RunResult& r) {
         return firstOf({unless(out(r).startsWith(QStringLiteral("False\n")), QStringLiteral("answered ") + out(r)),
                         unless(!QFileInfo::exists(c.home.dat() + QStringLiteral("/QDX6.db")), QStringLiteral("the default QDX6.db opened")),
                         recordNames(c.record(), c.file)});
     }},
    {"QDX6.ini [SLIP] MaxMegabytes, the plain qdxprintslip", Reader::Mounts, qdx::kDefaultFileReadLimit,
     [](Cell& c) { return settingsFile(c, "QDX6.ini"); }, slipLimitLines, prepareLargeSlip,
     [](const Cell& c) { return printOnCom1(c, "qdxprintslip"); }, slipRefusedByTheShopsLimit,
     [](const Cell& c, const RunResult& r) { return slipKept(c, r, 3); }},
    {"QDX6.ini [SLIP] MaxMegabytes, the Qt program", Reader::Mounts, qdx::kDefaultFileReadLimit,
     [](Cell& c) { return settingsFile(c, "QDX6.ini"); }, slipLimitLines, prepareLargeSlip,
     [](const Cell& c) { return printOnCom1(c, "qdxprintslip-qt"); }, slipRefusedByTheShopsLimit,
     [](const Cell& c, const RunResult& r) { return slipKept(c, r, 3); }},
    {"QDX6.ini [UPDATE] PublicKey, qdxcall UpdatePublicKey", Reader::Nothing, qdx::kDefaultFileReadLimit,
     [](Cell& c) { return settingsFile(c, "QDX6.ini"); },
     [](const Cell&) { return QList<QByteArray>{"[UPDATE]", "PublicKey=" + kShopKey}; }, [](const Cell&) {},
     [](const Cell& c) { return runIn(c, "qdxcall", {QStringLiteral("UpdatePublicKey")}); },
     [](const Cell&, const RunResult& r) { return unless(r.out == kShopKey + "\n", QStringLiteral("answered ") + out(r)); },
     [](const Cell& c, const RunResult& r) {
         // When refused, the answer is an empty line: no key at all rather than the built-in one.
         return firstOf({unless(r.out == "\n", QStringLiteral("answered ") + out(r)), recordNames(c.record(), c.file)});
     }},
    {"QDX6.ini, qdxcall GetCurrentKeyToFile and LoadRegistry of its back-up", Reader::Nothing, qdx::kDefaultFileReadLimit,
     [](Cell& c) { return settingsFile(c, "QDX6.ini"); },
     [](const Cell&) { return QList<QByteArray>{"[KP]", "OPrinter=K1", "[SLIP]", "MaxMegabytes=1"}; }, [](const Cell&) {},
     [](const Cell& c) {
         // The back-up path is passed to both commands, so LoadRegistry reads back what
         // GetCurrentKeyToFile wrote.
         const QByteArray backup = c.at("settings.txt").toUtf8();
         // With "-", the commands come on standard input, one per line with tab-separated
         // arguments; four commands give four answer lines.
         return runIn(c, "qdxcall", {QStringLiteral("-")},
                      "GetCurrentKeyToFile\t" + backup + "\nLoadRegistry\t" + backup +
                          "\nGetSetting\tQDX6\tKP\tOPrinter\nGetSetting\tQDX6\tSLIP\tMaxMegabytes\n");
     },
     [](const Cell&, const RunResult& r) {
         // Both commands succeed, and the values read back are the ones the file holds.
         return unless(r.out == "True\nTrue\nK1\n1\n", QStringLiteral("answered ") + out(r) + QString::fromUtf8(r.err));
     },
     [](const Cell& c, const RunResult& r) {
         // A refusal must stop at the first command and leave no back-up behind.
         return firstOf({unless(r.out.startsWith("False\n"), QStringLiteral("answered ") + out(r)),
                         unless(!QFileInfo::exists(c.at("settings.txt")), QStringLiteral("a back-up was written")),
                         recordNames(c.record(), c.file)});
     }},
    {"qdx-home.conf, the installed qdxcall", Reader::Nothing, 64 * 1024,
     [](Cell& c) {
         // The file function itself makes the copy, since qdx-home.conf lives beside the installed
         // programs.
         c.copy = std::make_unique<ProgramCopy>();
         // An empty path tells the test loop the copy failed.
         return c.copy->ok() ? c.copy->conf() : QString();
     },
     [](const Cell& c) { return QList<QByteArray>{QFile::encodeName(c.home.prog()), "# the shop's program folder"}; },
     [](const Cell& c) { QDir().mkpath(c.home.prog()); },
     [](const Cell& c) { return runIn(c, "qdxcall", {QStringLiteral("TxtSaveFile"), QStringLiteral("written.txt"), QStringLiteral("x")}); },
     [](const Cell& c, const RunResult& r) {
         // TxtSaveFile must write into the folder that the conf names, not beside the programs.
         return firstOf({unless(r.exitCode == 0, QStringLiteral("exit %1: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err))),
                         unless(QFileInfo::exists(c.home.prog() + QStringLiteral("/written.txt")), QStringLiteral("not written in the folder it names")),
                         unless(!QFileInfo::exists(c.copy->path(QStringLiteral("written.txt"))), QStringLiteral("written beside the programs"))});
     },
     [](const Cell& c, const RunResult& r) {
         // The refusal is the exact standard error text, naming the conf file.
         const QString refusal = QStringLiteral("qdxcall: Path not found (program folder ") + c.file + QStringLiteral(")\n");
         return firstOf({unless(r.exitCode == 3, QStringLiteral("exit %1: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err))),
                         unless(QString::fromUtf8(r.err) == refusal, QStringLiteral("said ") + QString::fromUtf8(r.err)),
                         unless(!QFileInfo::exists(c.copy->path(QStringLiteral("written.txt"))) && c.copy->leftBehind().isEmpty(),
                                QStringLiteral("the programs' own folder became the program folder"))});
     }},
    {"credentials.ini [DBPWD], qdxcall EnsureDBConn on PostgreSQL", Reader::Postgres, qdx::kDefaultFileReadLimit,
     [](Cell& c) { return settingsFile(c, "credentials.ini"); },
     [](const Cell&) { return QList<QByteArray>{"[DBPWD]", "GCNT=" + postgres()->password().toUtf8()}; },
     [](const Cell& c) {
         // The connection string carries no password, so a successful connection shows the
         // password came from credentials.ini.
         c.home.write(QStringLiteral("DAT/IDPARAM.INI"), "[PARAM]\r\nGCNT=" + postgres()->connStringWithoutPassword().toUtf8() + "\r\n");
     },
     [](const Cell& c) { return runIn(c, "qdxcall", {QStringLiteral("EnsureDBConn")}); },
     [](const Cell& c, const RunResult& r) {
         return unless(out(r).startsWith(QStringLiteral("True\n")), QStringLiteral("answered ") + out(r) + c.record().left(400));
     },
     [](const Cell& c, const RunResult& r) {
         return firstOf({unless(out(r).startsWith(QStringLiteral("False\n")), QStringLiteral("answered ") + out(r)), recordNames(c.record(), c.file)});
     }},
    {"qr_key, qdxcall QRSelfTest", Reader::Nothing, 4096, [](Cell& c) { return settingsFile(c, "qr_key"); },
     [](const Cell&) { return QList<QByteArray>{"00112233445566778899aabbccddeeff"}; }, [](const Cell&) {},
     [](const Cell& c) { return runIn(c, "qdxcall", {QStringLiteral("QRSelfTest")}); },
     [](const Cell& c, const RunResult& r) { return unless(r.out == "True\n", QStringLiteral("answered ") + out(r) + c.record().left(400)); },
     [](const Cell& c, const RunResult& r) {
         return firstOf({unless(r.out == "False\n", QStringLiteral("answered ") + out(r)), recordNames(c.record(), c.file)});
     }},
    {"IDPARAM.INI scrubbed into QDXINI.TXT, qdxcall SaveLocalData", Reader::Nothing, qdx::kDefaultFileReadLimit,
     [](Cell& c) { return c.home.dat() + QStringLiteral("/IDPARAM.INI"); },
     [](const Cell&) {
         // DBPWD holds a password that must not reach the exported copy.
         return QList<QByteArray>{"[PARAM]", "GCNT=Provider=SQLite3;Data Source=shop.db;", "CustName=shop", "DBPWD=hidden-word"};
     },
     [](const Cell& c) { QDir().mkpath(exportFolder(c)); },
     [](const Cell& c) {
         // InitSchema runs first, then SaveLocalData writes into the export folder.
         return runIn(c, "qdxcall", {QStringLiteral("-")}, "InitSchema\nSaveLocalData\t" + exportFolder(c).toUtf8() + "\n");
     },
     [](const Cell& c, const RunResult& r) {
         const QByteArray copy = readAll(exportFolder(c) + QStringLiteral("/QDXINI.TXT"));
         // The copy must keep the readable lines with CR LF ends.
         return firstOf({unless(copy.contains("CustName=shop\r\n") && copy.contains("GCNT=Provider=SQLite3;Data Source=shop.db;\r\n"),
                                QStringLiteral("QDXINI.TXT holds ") + QString::fromUtf8(copy) + QString::fromUtf8(r.out) + c.record().left(400)),
                         unless(!copy.contains("hidden-word"), QStringLiteral("the password is in QDXINI.TXT"))});
     },
     [](const Cell& c, const RunResult&) {
         // A refused read must write no QDXINI.TXT at all.
         return firstOf({unless(!QFileInfo::exists(exportFolder(c) + QStringLiteral("/QDXINI.TXT")), QStringLiteral("QDXINI.TXT written")),
                         recordNames(c.record(), c.file)});
     }},
};

} // namespace

// Collects every failing reader-and-form pair and reports them all together in one expectation,
// instead of stopping at the first.
TEST(SettingsFileForms, EachFormIsReadAsWrittenOrRefusedWithARecordNamingTheFile) {
    QString whyNoMounts, whyNoOtherUser;
    // Both abilities are probed once; without them the rows or forms that need them are skipped
    // with a note, not failed.
    const bool mounts = canMountPrivately(&whyNoMounts);
    const bool otherUser = canRunAsOtherUser(&whyNoOtherUser);
    QStringList failed;
    int cells = 0;
    for (const Reader& reader : kReaders) {
        if (reader.needs == Reader::Mounts && !mounts) {
            std::cout << "[ NOTE ] " << reader.name << " not run: " << whyNoMounts.toStdString() << "\n";
            continue;
        }
        if (reader.needs == Reader::Postgres && !postgres()) {
            std::cout << "[ NOTE ] " << reader.name << " not run: PostgreSQL not configured\n";
            continue;
        }
        for (const Form& form : kForms) {
            if (form.kind == FormKind::OtherUsersFile && !otherUser) {
                std::cout << "[ NOTE ] " << form.name << " not run: " << whyNoOtherUser.toStdString() << "\n";
                continue;
            }
            const QString where = QString::fromLatin1(reader.name) + QStringLiteral(" x ") + QString::fromLatin1(form.name) + QStringLiteral(": ");
            Cell cell;
            // file runs before prepare and place, because the qdx-home.conf row makes its program
            // copy there.
            cell.file = reader.file(cell);
            if (cell.file.isEmpty()) {
                failed << where + QStringLiteral("the programs could not be copied");
                continue;
            }
            // prepare runs before place, so for another user's file the whole home, prepared files
            // included, goes to that user.
            reader.prepare(cell);
            if (!place(cell, form, reader.lines(cell), reader.limit)) {
                failed << where + QStringLiteral("the form could not be made");
                continue;
            }
            // Counts only the cells that actually ran.
            ++cells;
            const RunResult r = reader.run(cell);
            // Exit code -1 is taken as a time-out or a signal and is checked before either
            // verdict, since a read that hangs is itself the failure.
            const Why why = r.exitCode == -1 ? QStringLiteral("killed at the time-out or ended by a signal")
                            : form.kind == FormKind::Text ? reader.readAsWritten(cell, r)
                                                          : reader.refused(cell, r);
            if (!why.isEmpty()) failed << where + why;
        }
    }
    // Printed even when every cell passes, so a run that skipped most of the table still shows it.
    std::cout << "[ NOTE ] " << cells << " cells run, " << failed.size() << " failed\n";
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QStringLiteral("\n")).toStdString();
}
