// Registry-style values over the settings store, and the back-up and restore
// of the per-user settings.
#include "core/grid.h"
#include "core/log.h"
#include "common/registry_backup.h"
#include "platform/registry_values.h"
#include "platform/settings_store.h"
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qdx;
using qdxtest::TestHome;

namespace {

// The tests below pass both this long path and the short "QDX6\\KP" form to SetRegValue, and read
// both back through application QDX6, section KP, so the two forms must name the same stored
// section.
const QString kSub = QStringLiteral("Software\\VB and VBA Program Settings\\QDX6\\KP");

// SetRegValue only writes into an application and section that already hold a value. Strings,
// shorts and ints are stored as their text, a floating value raises QdxError 1001, and other roots
// or names with ".." answer False.
TEST(RegistryValues, SetRegValueWritesByTypeOnlyIntoAnExistingKey) {
    TestHome home;
    EXPECT_FALSE(SetRegValue(RegRoot::CurrentUser, kSub, QStringLiteral("OPrinter"), QStringLiteral("P1")))
        << "the sub-key must exist";
    // The order of checks matters: with no sub-key the call answers False and does not throw,
    // though the same 1.5 throws further down once the key exists.
    EXPECT_FALSE(SetRegValue(RegRoot::CurrentUser, kSub, QStringLiteral("Bad"), QVariant(1.5)))
        << "a missing sub-key answers False before the value's type is looked at";
    // Creating any value in QDX6/KP makes the sub-key exist, which every SetRegValue below that
    // expects True relies on.
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("KPrinter"), QStringLiteral("K1"));

    EXPECT_TRUE(SetRegValue(RegRoot::CurrentUser, kSub, QStringLiteral("OPrinter"), QStringLiteral("廚房印表機")));
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("OPrinter")), QStringLiteral("廚房印表機"));
    // A short is stored as decimal text, so GetSetting reads "3" back as a string.
    EXPECT_TRUE(SetRegValue(RegRoot::CurrentUser, QStringLiteral("QDX6\\KP"), QStringLiteral("Copies"), QVariant(short(3))));
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("Copies")), QStringLiteral("3"));
    // 70000 does not fit in 16 bits, so this checks that a 32-bit integer is kept whole rather
    // than cut to a short.
    EXPECT_TRUE(SetRegValue(RegRoot::CurrentUser, kSub, QStringLiteral("Count"), QVariant(70000)));
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("Count")), QStringLiteral("70000"));

    // Now that the sub-key exists the type check is reached, and a floating value throws instead
    // of returning False.
    try {
        SetRegValue(RegRoot::CurrentUser, kSub, QStringLiteral("Bad"), QVariant(1.5));
        ADD_FAILURE() << "a floating value must be refused";
    } catch (const QdxError& e) {
        EXPECT_EQ(e.number(), 1001);
        EXPECT_EQ(e.description(), QStringLiteral("Unsupported value type"));
    }
    EXPECT_FALSE(SetRegValue(RegRoot::LocalMachine, kSub, QStringLiteral("X"), QStringLiteral("1")));
    EXPECT_FALSE(SetRegValue(RegRoot::CurrentUser, QStringLiteral("..\\KP"), QStringLiteral("X"), QStringLiteral("1")))
        << "an application name cannot leave the settings folder";

    // DeleteRegValue answers True only when the value was there, so a second delete of the same
    // name gives False.
    EXPECT_TRUE(DeleteRegValue(RegRoot::CurrentUser, kSub, QStringLiteral("Count")));
    EXPECT_FALSE(DeleteRegValue(RegRoot::CurrentUser, kSub, QStringLiteral("Count"))) << "already gone";
    EXPECT_FALSE(GetSettingKeys(QStringLiteral("QDX6"), QStringLiteral("KP")).contains(QStringLiteral("Count")));
}

// ReadRegValue reports RegFileNotFound for a value never written. WriteRegTyped stores numbers and
// text that read back unchanged, and answers RegInvalidParameter both for a type it does not take
// and for RegNumber text that is not a number.
TEST(RegistryValues, TypedReadAndWrite) {
    TestHome home;
    const RegKey key{QStringLiteral("QDX6"), QStringLiteral("TM")};
    QString v;
    EXPECT_EQ(ReadRegValue(key, QStringLiteral("TMXLT"), v), RegFileNotFound);
    EXPECT_EQ(WriteRegTyped(key, QStringLiteral("TMXLT"), RegNumber, QStringLiteral("150")), RegOk);
    EXPECT_EQ(ReadRegValue(key, QStringLiteral("TMXLT"), v), RegOk);
    EXPECT_EQ(v, QStringLiteral("150"));
    EXPECT_EQ(WriteRegTyped(key, QStringLiteral("Name"), RegText, QStringLiteral("櫃台")), RegOk);
    EXPECT_EQ(ReadRegValue(key, QStringLiteral("Name"), v), RegOk);
    EXPECT_EQ(v, QStringLiteral("櫃台"));
    EXPECT_EQ(WriteRegTyped(key, QStringLiteral("X"), 3, QStringLiteral("1")), RegInvalidParameter);
    EXPECT_EQ(WriteRegTyped(key, QStringLiteral("X"), RegNumber, QStringLiteral("abc")), RegInvalidParameter);
}

// Each test gets its own TestHome holding the settings store and the error file. SetUp seeds five
// values in four applications, one of them an identity-kit connection string with a password, so
// that backups can be checked for leaving it out.
class RegistryBackup : public ::testing::Test {
protected:
    void SetUp() override {
        // Error records from the code under test go into this test's home; TearDown clears the
        // path again.
        ErrFilePath = home.path(QStringLiteral("test.Err"));
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("OPrinter"), QStringLiteral("櫃台印表機"));
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("Note"), QStringLiteral("a,b, c"));
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("TM"), QStringLiteral("TMXLT"), QStringLiteral("150"));
        SaveSetting(QStringLiteral("QLTorn"), QStringLiteral("PARAM"), QStringLiteral("Printer"), QStringLiteral("LP1"));
        SaveSetting(QStringLiteral("QDXIDK"), QStringLiteral("ADOCntStr"), QStringLiteral("POS"),
                    QStringLiteral("Server=db;Password=secret"));
    }
    void TearDown() override { ErrFilePath.clear(); }

    // Flattens every stored value into one "application/section/key=value" line. Comparing two of
    // these snapshots shows any value that was added, removed or changed.
    static QString all() {
        QString t;
        for (const QString& app : settingApplications())
            for (const SettingEntry& e : settingEntries(app))
                t += e.application + u'/' + e.section + u'/' + e.key + u'=' + e.value + u'\n';
        return t;
    }

    // The store lives under this home, at config/qdxprintslip/<application>.ini as the line-break
    // test shows, so each test starts from an empty store.
    TestHome home;
};

// Backup lines read "application,section,key,value" and end in CRLF. A value keeps its commas, so
// a reader must split only at the first three commas: "QDX6,KP,Note,a,b, c" gives application
// QDX6, section KP, key Note and value "a,b, c".
TEST_F(RegistryBackup, RoundTripKeepsValuesWithCommasAndLeavesIdentityKitOut) {
    const QString file = home.path(QStringLiteral("reg.txt"));
    ASSERT_TRUE(GetCurrentKeyToFile(file));
    const QByteArray bytes = qdxtest::readAll(file);
    // The expected line is built with big5(), so the backup holds the Chinese printer name in that
    // encoding, not in UTF-8.
    EXPECT_TRUE(bytes.contains(qdxtest::big5(QStringLiteral("QDX6,KP,OPrinter,櫃台印表機\r\n"))));
    EXPECT_TRUE(bytes.contains("QDX6,KP,Note,a,b, c\r\n"));
    EXPECT_FALSE(bytes.contains("QDXIDK")) << "identity settings are never saved";
    EXPECT_FALSE(bytes.contains("secret"));

    // After the snapshot, one value is changed and a new section is added. The restore must undo
    // both, so QDX6 is replaced by the file's contents rather than merged with them.
    const QString before = all();
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("Note"), QStringLiteral("changed"));
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("New"), QStringLiteral("Extra"), QStringLiteral("gone after restore"));
    ASSERT_TRUE(LoadRegistry(file));
    EXPECT_EQ(all(), before);
    // The identity connection string is not in the file, yet the restore leaves it in place.
    EXPECT_EQ(GetSetting(QStringLiteral("QDXIDK"), QStringLiteral("ADOCntStr"), QStringLiteral("POS")),
              QStringLiteral("Server=db;Password=secret"));
    // Even after a restore has rewritten the QDX6 store file, no group or other bits are set on
    // it.
    const QFileInfo info(settingsFilePath(QStringLiteral("QDX6")));
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0)
        << "restored store files stay private";

    // GetCurrentKey appends one row per value that is backed up under the fixed heading row:
    // OPrinter, Note, TMXLT and Printer, with QDXIDK left out, which gives 1 + 4 rows. Its columns
    // hold application, section, key and value.
    Grid g;
    g.SetColumnCount(4);
    g.SetRowCount(1);
    g.SetFixedRowCount(1);
    ASSERT_TRUE(GetCurrentKey(g));
    EXPECT_EQ(g.RowCount(), 1 + 4);
    EXPECT_EQ(g.FindRow(QStringLiteral("QDXIDK"), 1, 0), -1);
    const int note = g.FindRow(QStringLiteral("Note"), 1, 2);
    ASSERT_GT(note, 0);
    EXPECT_EQ(g.CellText(note, 3), QStringLiteral("a,b, c"));

    // This grid has no fixed row, so loading the file gives exactly the four data rows.
    Grid shown;
    ASSERT_TRUE(LoadRegistryToFG(shown, file));
    EXPECT_EQ(shown.RowCount(), 4);
    EXPECT_EQ(shown.CellText(shown.FindRow(QStringLiteral("Note"), 0, 2), 3), QStringLiteral("a,b, c"));
    // The grid shows the file alone: rows shown before (the current settings,
    // an earlier file) go, the heading rows stay.
    g.SetCellText(0, 0, QStringLiteral("程式"));
    // Two loads in a row still leave 1 + 4 rows. Each load drops the data rows already shown, both
    // the ones from GetCurrentKey and the ones from the first load, but keeps the fixed heading
    // row and its text.
    ASSERT_TRUE(LoadRegistryToFG(g, file));
    ASSERT_TRUE(LoadRegistryToFG(g, file));
    EXPECT_EQ(g.RowCount(), 1 + 4);
    EXPECT_EQ(g.CellText(0, 0), QStringLiteral("程式"));
    EXPECT_GT(g.FindRow(QStringLiteral("Note"), 1, 2), 0);

    // EnumSubKey writes one tab-led "application|section|key|value" entry per value under the
    // given key. For the identity-kit application it answers False.
    QString text;
    ASSERT_TRUE(EnumSubKey(QStringLiteral("QDX6\\TM"), text));
    EXPECT_EQ(text, QStringLiteral("\tQDX6|TM|TMXLT|150"));
    EXPECT_FALSE(EnumSubKey(QStringLiteral("QDXIDK"), text));
}

// The file is made readable by others before the backup runs, so the 0600 check below shows the
// writer sets the mode itself and does not keep the mode of the file it replaces.
TEST_F(RegistryBackup, TheBackupIsAsPrivateAsTheSettingsItCopies) {
    // Also when it replaces a back-up that others could read.
    const QString file = home.write(QStringLiteral("reg.txt"), "old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(GetCurrentKeyToFile(file));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The file names QDX62 and QLTorn but not QDX6. QDX6 ends up with no values, QDX62 is created, and
// QLTorn keeps its Printer value while gaining Port.
TEST_F(RegistryBackup, RestoreReplacesTheSuiteApplicationsAndAddsOthers) {
    const QString file = home.write(QStringLiteral("reg.txt"),
                                    qdxtest::big5(QStringLiteral("QDX62,WS,POS,WS02\r\nQLTorn,PARAM,Port,COM2\r\n")));
    ASSERT_TRUE(LoadRegistry(file));
    EXPECT_TRUE(settingEntries(QStringLiteral("QDX6")).isEmpty()) << "QDX6 is replaced by the file's (none)";
    EXPECT_EQ(GetSetting(QStringLiteral("QDX62"), QStringLiteral("WS"), QStringLiteral("POS")), QStringLiteral("WS02"));
    EXPECT_EQ(GetSetting(QStringLiteral("QLTorn"), QStringLiteral("PARAM"), QStringLiteral("Printer")), QStringLiteral("LP1"))
        << "other applications keep settings the file does not name";
    EXPECT_EQ(GetSetting(QStringLiteral("QLTorn"), QStringLiteral("PARAM"), QStringLiteral("Port")), QStringLiteral("COM2"));
}

// Each bad file has its fault among ordinary lines, such as the first OPrinter line. That line
// must not be applied either, so the whole file is checked before anything is written.
TEST_F(RegistryBackup, BadFilesChangeNothing) {
    struct Case { const char* name; QString content; };
    const Case cases[] = {
        {"line with three fields in the middle", QStringLiteral("QDX6,KP,OPrinter,P2\r\nQDX6,KP,Short\r\nQDX6,TM,TMXLT,0\r\n")},
        {"identity kit line", QStringLiteral("QDX6,KP,OPrinter,P2\r\nQDXIDK,ADOCntStr,POS,Server=evil\r\n")},
        {"identity kit in other case", QStringLiteral("qdxidk,DBPWD,POS,x\r\n")},
        {"application naming another folder", QStringLiteral("../../x,KP,OPrinter,P2\r\n")},
        {"empty key", QStringLiteral("QDX6,KP,,P2\r\n")},
        {"database credentials file", QStringLiteral("credentials,DBPWD,POS,evil\r\n")},
        {"the setting that names the identity kit", QStringLiteral("QDX6,SYS,ScramblerKey,EVIL01\r\nEVIL01,ADOCntStr,POS,x\r\n")},
    };
    // One snapshot serves every case, so a partial write in any earlier case would also make the
    // later comparisons fail.
    const QString before = all();
    for (const Case& c : cases) {
        const QString file = home.write(QStringLiteral("bad.txt"), qdxtest::big5(c.content));
        EXPECT_FALSE(LoadRegistry(file)) << c.name;
        EXPECT_EQ(all(), before) << c.name;
    }
    EXPECT_TRUE(qdxtest::readAll(ErrFilePath).contains("bmRegistry_LoadRegistry"));
    // A missing file answers False and puts "File Not Found:" followed by the path in MsgText.
    EXPECT_FALSE(LoadRegistry(home.path(QStringLiteral("missing.txt"))));
    EXPECT_EQ(MsgText, QStringLiteral("File Not Found:") + home.path(QStringLiteral("missing.txt")));
    EXPECT_EQ(all(), before);
}

// QDX6/SYS/ScramblerKey names the kit's application, here MYKIT1. The backup leaves out the naming
// setting, the kit it names and the credentials application, while QDXIDK, which is no longer the
// kit, is now backed up like any other application.
TEST_F(RegistryBackup, KitNameAndCredentialsStayOutOfTheBackup) {
    // A custom kit name moves the kit; the name itself is never backed up,
    // and a restore that wipes QDX6 keeps it.
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("ScramblerKey"), QStringLiteral("MYKIT1"));
    SaveSetting(QStringLiteral("MYKIT1"), QStringLiteral("DBPWD"), QStringLiteral("POS"), QStringLiteral("scrambled"));
    SaveSetting(QStringLiteral("credentials"), QStringLiteral("DBPWD"), QStringLiteral("POS"), QStringLiteral("plain"));
    const QString file = home.path(QStringLiteral("reg.txt"));
    ASSERT_TRUE(GetCurrentKeyToFile(file));
    const QByteArray bytes = qdxtest::readAll(file);
    EXPECT_FALSE(bytes.contains("ScramblerKey"));
    EXPECT_FALSE(bytes.contains("MYKIT1"));
    EXPECT_FALSE(bytes.contains("credentials"));
    EXPECT_FALSE(bytes.contains("plain"));
    EXPECT_TRUE(bytes.contains("QDXIDK,ADOCntStr,POS")) << "no longer the kit's application";

    // This restore names only QDX6/KP, so QDX6 loses TMXLT but keeps ScramblerKey, and the kit
    // stays where the setting points.
    const QString restore = home.write(QStringLiteral("restore.txt"), "QDX6,KP,OPrinter,P9\r\n");
    ASSERT_TRUE(LoadRegistry(restore));
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("ScramblerKey")), QStringLiteral("MYKIT1"));
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("OPrinter")), QStringLiteral("P9"));
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("TM"), QStringLiteral("TMXLT")), QString());
    QString text;
    // EnumSubKey also leaves out the setting that names the kit.
    ASSERT_TRUE(EnumSubKey(QStringLiteral("QDX6"), text));
    EXPECT_FALSE(text.contains(QStringLiteral("ScramblerKey")));
}

// Names match without regard to case, but the spelling stored first is kept: after
// "qdx6/sys/posid" the section list shows "sys" once and never "SYS", and the key list shows
// "posid" even after a save as "PosID".
TEST_F(RegistryBackup, NamesAreFoundWithoutRegardToCaseAndIdentityStaysRefused) {
    // As in the registry: qdx6/sys/posid is QDX6/SYS/POSID, and saving it
    // again changes the one stored value instead of adding a second.
    SaveSetting(QStringLiteral("qdx6"), QStringLiteral("sys"), QStringLiteral("posid"), QStringLiteral("WS02"));
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("POSID"), QStringLiteral("WS01")), QStringLiteral("WS02"));
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("PosID"), QStringLiteral("WS03"));
    EXPECT_EQ(GetSetting(QStringLiteral("qdx6"), QStringLiteral("Sys"), QStringLiteral("posid")), QStringLiteral("WS03"));
    EXPECT_EQ(GetSettingSections(QStringLiteral("QDX6")).count(QStringLiteral("sys")), 1);
    EXPECT_FALSE(GetSettingSections(QStringLiteral("QDX6")).contains(QStringLiteral("SYS")));
    EXPECT_EQ(GetSettingKeys(QStringLiteral("QDX6"), QStringLiteral("SYS")), QStringList{QStringLiteral("posid")});
    // The stored section is "sys", yet SetRegValue's check that the sub-key exists passes for
    // "SYS" and updates that one value.
    EXPECT_TRUE(SetRegValue(RegRoot::CurrentUser, QStringLiteral("QDX6\\SYS"), QStringLiteral("POSID"), QStringLiteral("WS04")));
    EXPECT_EQ(GetSetting(QStringLiteral("qdx6"), QStringLiteral("sys"), QStringLiteral("posid")), QStringLiteral("WS04"));
    DeleteSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("POSID"));
    EXPECT_TRUE(GetSettingKeys(QStringLiteral("qdx6"), QStringLiteral("sys")).isEmpty());

    // The kit's name, the kit and the credentials file in any spelling.
    EXPECT_TRUE(isIdentitySetting(QStringLiteral("qdx6"), QStringLiteral("sys"), QStringLiteral("scramblerkey")));
    EXPECT_TRUE(isIdentityKitApplication(QStringLiteral("qdxidk")));
    // The credentials application is matched as "Credentials" too.
    SaveSetting(QStringLiteral("credentials"), QStringLiteral("DBPWD"), QStringLiteral("POS"), QStringLiteral("plain"));
    EXPECT_TRUE(isIdentityKitApplication(QStringLiteral("Credentials")));
    // A lowercase ScramblerKey line is still refused. GetSetting then returns the default passed
    // in, which shows that no value was stored.
    const QString restore = home.write(QStringLiteral("restore.txt"), "qdx6,sys,scramblerkey,EVIL\r\n");
    EXPECT_FALSE(LoadRegistry(restore));
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("ScramblerKey"), QStringLiteral("QDXIDK")), QStringLiteral("QDXIDK"));
}

// Before, a line "QDX6,UPDATE,PublicKey,<key>" replaced the key that signed
// updates are checked with. The settings that decide what is trusted are
// neither restored nor backed up, and a restore keeps their values.
TEST_F(RegistryBackup, SettingsThatDecideTrustAreNeverSetFromAFile) {
    // Each row is a setting that is neither restored nor backed up. The first two rows are the
    // same setting in two spellings.
    const struct { const char* app; const char* section; const char* key; } trust[] = {
        {"QDX6", "UPDATE", "PublicKey"}, {"qdx6", "update", "publickey"}, {"QDX6", "SMS", "Gateway"},
        {"QDX6", "QRSlip", "ShareHosts"}, {"SYS", "ID", "UserID"}, {"SYS", "ID", "GrpID"}, {"SYS", "ID", "IDMENUCNTSTR"},
    };
    // For each setting, a file whose good first line is followed by that setting is refused as a
    // whole, with a record naming the reason. A backup made after that leaves the setting out, and
    // restoring it keeps the station's own value. The value is deleted at the end so that the next
    // row starts without it.
    for (const auto& t : trust) {
        const QString app = QString::fromLatin1(t.app), section = QString::fromLatin1(t.section), key = QString::fromLatin1(t.key);
        SCOPED_TRACE(app.toStdString() + "/" + section.toStdString() + "/" + key.toStdString());
        EXPECT_TRUE(isProtectedSetting(app, section, key));
        SaveSetting(app, section, key, QStringLiteral("own"));
        const QString before = all();
        const QString file = home.write(QStringLiteral("trust.txt"),
                                        qdxtest::big5(QStringLiteral("QDX6,KP,OPrinter,P2\r\n%1,%2,%3,evil\r\n").arg(app, section, key)));
        EXPECT_FALSE(LoadRegistry(file));
        EXPECT_EQ(all(), before);
        EXPECT_TRUE(qdxtest::readAll(ErrFilePath).contains("decides what is trusted and is not restored"));

        // Backed up without it; restoring the back-up keeps the station's value.
        const QString backup = home.path(QStringLiteral("backup.txt"));
        ASSERT_TRUE(GetCurrentKeyToFile(backup));
        // ",own\r\n" is how the line for the protected value would end, so its absence shows the
        // value was not written.
        EXPECT_FALSE(qdxtest::readAll(backup).contains(",own\r\n")) << qdxtest::readAll(backup).constData();
        ASSERT_TRUE(LoadRegistry(backup));
        EXPECT_EQ(GetSetting(app, section, key), QStringLiteral("own"));
        DeleteSetting(app, section, key);
    }
    // An ordinary printer setting is not protected, so the check above does not refuse every QDX6
    // value.
    EXPECT_FALSE(isProtectedSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("OPrinter")));
}

// SaveSetting refuses a value with a line break. The escaped form is put straight into the store
// file, and GetSetting turns it back into "a\nb". A backup line cannot hold that value whole, so
// no backup file is written at all and an error record names GetCurrentKeyToFile.
TEST_F(RegistryBackup, ValueWithLineBreakIsNotWrittenHalf) {
    // A save refuses a line break, but the earlier store wrote one escaped
    // ("a\nb" on its line), and such a value still reads back whole.
    EXPECT_FALSE(SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("Multi"), QStringLiteral("a\nb")));
    const QString path = settingsFilePath(QStringLiteral("QDX6"));
    QByteArray bytes = qdxtest::readAll(path);
    // The edit depends on the "[KP]\n" header that SetUp's KP values put in the file, and it adds
    // a key=value line with the break written as backslash n.
    bytes.replace("[KP]\n", "[KP]\nMulti=a\\nb\n");
    home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), bytes);
    ASSERT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("Multi")), QStringLiteral("a\nb"));
    const QString file = home.path(QStringLiteral("reg.txt"));
    EXPECT_FALSE(GetCurrentKeyToFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(qdxtest::readAll(ErrFilePath).contains("bmRegistry_GetCurrentKeyToFile"));
}

// With an empty store, GetCurrentKeyToFile answers False and creates no file.
TEST(RegistryBackupEmpty, NothingToSaveWritesNoFile) {
    TestHome home;
    const QString file = home.path(QStringLiteral("reg.txt"));
    EXPECT_FALSE(GetCurrentKeyToFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(CheckIEmode());
}

// CupsQueue makes a print queue with a name that starts with the given prefix and has the given
// device URI; the test stops if it could not be made. GetPrinterPortKey returns that URI as the
// port and finds no queue by an upper-cased name.
TEST(PrinterPort, DeviceOfACupsQueue) {
    qdxtest::CupsQueue queue(QStringLiteral("qdxport-"), QStringLiteral("socket://127.0.0.1:9"));
    ASSERT_TRUE(queue.ok());
    const QString name = queue.name();
    QString port;
    ASSERT_TRUE(GetPrinterPortKey(name, port));
    EXPECT_EQ(port, QStringLiteral("socket://127.0.0.1:9"));
    EXPECT_FALSE(GetPrinterPortKey(name.toUpper(), port)) << "names compare exactly";
}

} // namespace
