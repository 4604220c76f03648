// Per-user settings files that exist but cannot be read (another user's
// file of mode 0600, one larger than the store reads, a FIFO) through
// qdxcall, as a till user meets them: a read fails with an error record
// naming the file, nothing falls back to a built-in key or kit name, the
// identity kit stays out of reach, and a back-up never leaves a file out.
#include "common/update_manifest.h"
#include "core/cp950.h"
#include "core/regular_file.h"
#include "support/other_user.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace qdxtest;

namespace {

enum class Unreadable { OtherUsersFile, PastTheSizeLimit, Fifo };

struct Kind {
    const char* what;
    Unreadable how;
};

const Kind kKinds[] = {
    {"another user's file", Unreadable::OtherUsersFile},
    {"past the size limit", Unreadable::PastTheSizeLimit},
    {"a FIFO", Unreadable::Fifo},
};

// Makes the settings file of `application` (with `text`) unreadable for
// the run, as `how` says; false when the kind cannot be made here.
bool makeUnreadable(const TestHome& home, const QString& application, const QByteArray& text, Unreadable how) {
    const QString path = home.write(QStringLiteral("config/qdxprintslip/") + application + QStringLiteral(".ini"), text);
    const QByteArray p = QFile::encodeName(path);
    switch (how) {
    case Unreadable::PastTheSizeLimit:
        // Sparse: refused by its size before a byte is read.
        return QFile(path).resize(qdx::kDefaultFileReadLimit + 1);
    case Unreadable::Fifo:
        return QFile::remove(path) && ::mkfifo(p.constData(), 0600) == 0;
    case Unreadable::OtherUsersFile: break;
    }
    // The home is the other user's; this one file stays root's, 0600.
    return giveTreeToOtherUser(home.root()) && keepFromOtherUser(path);
}

RunResult call(const TestHome& home, Unreadable how, const QStringList& args) {
    // The time-out is the proof that no read waits (on a FIFO, say).
    if (how == Unreadable::OtherUsersFile) return runProgramAsOtherUser(QStringLiteral("qdxcall"), args, home.env(), {}, 20000);
    return runProgram(QStringLiteral("qdxcall"), args, home.env(), {}, 20000);
}

QString takeRecord(const TestHome& home) {
    const QString path = home.prog() + QStringLiteral("/QDXPrintSlip.Err");
    const QString record = qdx::fromCp950(QByteArrayView(readAll(path)));
    QFile::remove(path);
    return record;
}

// Skips the kinds this machine cannot make, saying why once.
bool runnable(const Kind& kind) {
    QString why;
    if (kind.how != Unreadable::OtherUsersFile || canRunAsOtherUser(&why)) return true;
    std::cout << "[ NOTE ] " << kind.what << " not run: " << why.toStdString() << "\n";
    return false;
}

} // namespace

// QDX6.ini names the shop's identity kit (SHOPKT) and its update key and
// holds its slip limit. While it cannot be read nothing falls back to the
// default kit name QDXIDK, so SHOPKT's connection string and password stay
// guarded; every read fails as a failed read does, with a record.
TEST(UnreadableSettings, NothingFallsBackToABuiltInKeyOrKitName) {
    const QByteArray shopKey(64, 'c');
    const QByteArray qdx6 = "[SLIP]\nMaxMegabytes=1\n[SYS]\nScramblerKey=SHOPKT\n[UPDATE]\nPublicKey=" + shopKey + "\n";
    const QByteArray kit = "[ADOCntStr]\nPOS=Provider=PostgreSQL;Server=db;Password=kit-secret\n";
    const struct {
        QStringList args;
        const char* out;   // what qdxcall prints
    } calls[] = {
        {{QStringLiteral("GetSetting"), QStringLiteral("QDX6"), QStringLiteral("SLIP"), QStringLiteral("MaxMegabytes")}, "\n"},
        {{QStringLiteral("GetSetting"), QStringLiteral("SHOPKT"), QStringLiteral("ADOCntStr"), QStringLiteral("POS")}, "\n"},
        {{QStringLiteral("EnumSubKey")}, "False\ntext=\n"},
        {{QStringLiteral("EnumSubKey"), QStringLiteral("SHOPKT")}, "False\ntext=\n"},
        {{QStringLiteral("SaveSetting"), QStringLiteral("SHOPKT"), QStringLiteral("ADOCntStr"), QStringLiteral("POS"),
          QStringLiteral("Server=evil")},
         "False\n"},
        {{QStringLiteral("SaveSetting"), QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("OPrinter"), QStringLiteral("K2")},
         "False\n"},
        {{QStringLiteral("UpdatePublicKey")}, "\n"},
        {{QStringLiteral("GetCurrentKeyToFile"), QStringLiteral("BACKUP")}, "False\n"},
    };
    for (const Kind& kind : kKinds) {
        if (!runnable(kind)) continue;
        TestHome home;
        const QString kitFile = home.write(QStringLiteral("config/qdxprintslip/SHOPKT.ini"), kit);
        ASSERT_TRUE(makeUnreadable(home, QStringLiteral("QDX6"), qdx6, kind.how)) << kind.what;
        const QString qdx6File = home.config() + QStringLiteral("/qdxprintslip/QDX6.ini");
        const QString backup = home.prog() + QStringLiteral("/settings.txt");
        for (const auto& c : calls) {
            QStringList args = c.args;
            args.replaceInStrings(QStringLiteral("BACKUP"), backup);
            SCOPED_TRACE(std::string(kind.what) + ": qdxcall " + args.join(u' ').toStdString());
            const RunResult r = call(home, kind.how, args);
            EXPECT_EQ(r.exitCode, 0) << r.err.constData();
            EXPECT_EQ(r.out.toStdString(), c.out);
            EXPECT_FALSE(r.out.contains("kit-secret"));
            EXPECT_FALSE(r.out.contains(qdx::builtInUpdatePublicKey().toLatin1())) << "the built-in update key is not in force";
            const QString record = takeRecord(home);
            EXPECT_TRUE(record.contains(qdx6File)) << "a record names the file: " << record.toStdString();
            EXPECT_FALSE(record.contains(QStringLiteral("kit-secret")));
        }
        EXPECT_EQ(readAll(kitFile), kit) << kind.what << ": the kit is not overwritten";
        EXPECT_FALSE(QFileInfo::exists(backup)) << kind.what << ": no back-up is written";
    }
}

// A back-up that left out an application file it could not read would pass
// for whole, and a restore of it would empty that application: it fails,
// naming the file, and writes nothing.
TEST(UnreadableSettings, ABackupNeverLeavesAFileOut) {
    for (const Kind& kind : kKinds) {
        if (!runnable(kind)) continue;
        SCOPED_TRACE(kind.what);
        TestHome home;
        home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), "[KP]\nOPrinter=K1\n");
        ASSERT_TRUE(makeUnreadable(home, QStringLiteral("QLTorn"), "[PARAM]\nPrinter=LP1\n", kind.how));
        const QString backup = home.prog() + QStringLiteral("/settings.txt");
        const RunResult r = call(home, kind.how, {QStringLiteral("GetCurrentKeyToFile"), backup});
        EXPECT_EQ(r.out.toStdString(), "False\n") << r.err.constData();
        EXPECT_FALSE(QFileInfo::exists(backup));
        const QString record = takeRecord(home);
        EXPECT_TRUE(record.contains(QStringLiteral("bmRegistry_GetCurrentKeyToFile"))) << record.toStdString();
        EXPECT_TRUE(record.contains(home.config() + QStringLiteral("/qdxprintslip/QLTorn.ini"))) << record.toStdString();
    }
}
