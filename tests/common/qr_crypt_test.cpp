#include "core/log.h"
#include "common/qr_crypt.h"
#include "core/run_error.h"
#include "support/test_home.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qdx;
using namespace qdxtest;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
const QString kKey = u("0123456789ABCDEF0123456789ABCDEF");
const QString kOtherKey = u("00112233445566778899AABBCCDDEEFF");
}

TEST(QrCrypt, TwentyFourCharactersDeterministicPerKey) {
    const QString field = QREncrypt(u("AB123456781234"), kKey);
    EXPECT_EQ(field.size(), 24);
    // AES-128-CBC with the e-invoice initial vector, checked with openssl enc.
    EXPECT_EQ(field, u("bLYI0pOJSEfTByuslOJW2w=="));
    EXPECT_EQ(QREncrypt(u("AB123456781234"), kKey), field);
    EXPECT_EQ(QREncrypt(u("AB123456781234"), kKey.toLower()), field);
    EXPECT_NE(QREncrypt(u("AB123456781234"), kOtherKey), field);
    EXPECT_NE(QREncrypt(u("AB123456781235"), kKey), field);
    EXPECT_EQ(QREncryptInvoice(u("AB12345678"), u("1234"), kKey), field);
    EXPECT_EQ(QREncrypt(QString(), kKey).size(), 24);
}

TEST(QrCrypt, BadKeyOrTextFailsWithoutShowingTheKey) {
    TestHome home;
    ErrFilePath = home.path(u("qr.Err"));
    const QString badKeys[] = {kKey.left(31), kKey + u("0"), u("0123456789ABCDEF0123456789ABCDEG"), QString()};
    for (const QString& key : badKeys) {
        try {
            QREncrypt(u("AB123456781234"), key);
            ADD_FAILURE() << "accepted " << key.toStdString();
        } catch (const QdxError& e) {
            EXPECT_EQ(e.number(), ErrInvalidArgument);
            if (!key.isEmpty()) EXPECT_FALSE(e.description().contains(key));
        }
    }
    EXPECT_THROW(QREncrypt(u("AB1234567812345X"), kKey), QdxError);  // more than one block

    // The invoice wrapper writes an error record and hands back blanks.
    const QString leaky = u("0123456789ABCDEF0123456789ABCDEZ");
    EXPECT_EQ(QREncryptInvoice(u("AB12345678"), u("1234"), leaky), QString(24, u' '));
    const QByteArray record = readAll(ErrFilePath);
    EXPECT_TRUE(record.contains("basTSCTDP_ClosePrinter"));
    EXPECT_FALSE(record.contains(leaky.toLatin1()));
    ErrFilePath.clear();
}

TEST(QrCrypt, KeyFileIsPrivateAndValidated) {
    TestHome home;
    ErrFilePath = home.path(u("qr.Err"));
    EXPECT_EQ(qrKeyFilePath(), home.config() + u("/qdxprintslip/qr_key"));
    QString why;
    EXPECT_FALSE(QRKey(&why).has_value());
    EXPECT_TRUE(why.contains(u("missing")));
    EXPECT_FALSE(QRSelfTest());
    // Its record carries its own name.
    EXPECT_TRUE(readAll(ErrFilePath).contains("(basQRDLL_QRSelfTest)")) << readAll(ErrFilePath).constData();
    EXPECT_FALSE(readAll(ErrFilePath).contains("basTSCTDP_ClosePrinter"));

    EXPECT_FALSE(SaveQRKey(u("12345"), &why));
    EXPECT_FALSE(QFile::exists(qrKeyFilePath()));
    ASSERT_TRUE(SaveQRKey(kKey, &why)) << why.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(qrKeyFilePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(QRKey().has_value());
    EXPECT_EQ(*QRKey(), kKey);
    EXPECT_TRUE(QRSelfTest());

    // A key file others can read is refused.
    ::chmod(QFile::encodeName(qrKeyFilePath()).constData(), 0644);
    EXPECT_FALSE(QRKey(&why).has_value());
    EXPECT_TRUE(why.contains(u("0600")));
    EXPECT_FALSE(QRSelfTest());

    // A file that does not hold 32 hex digits is refused.
    home.write(u("config/qdxprintslip/qr_key"), "not a key\n");
    ::chmod(QFile::encodeName(qrKeyFilePath()).constData(), 0600);
    EXPECT_FALSE(QRKey(&why).has_value());

    // Nothing of the key reached the error file.
    EXPECT_FALSE(readAll(ErrFilePath).contains(kKey.toLatin1()));
    ErrFilePath.clear();
}

TEST(QrCrypt, QdxcallSelfTestShowsTheFieldNeverTheKey) {
    TestHome home;
    const RunResult save = runProgram(u("qdxcall"), {u("SaveQRKey")}, home.env(), kKey.toLatin1() + "\n");
    EXPECT_EQ(save.out.trimmed(), QByteArray("True"));
    const RunResult r = runProgram(u("qdxcall"), {u("QRSelfTest")}, home.env());
    EXPECT_EQ(r.out.trimmed(), QByteArray("True"));
    EXPECT_EQ(r.err.count("=="), 1) << r.err.toStdString();  // the box text is the 24-character field
    EXPECT_FALSE(r.out.contains(kKey.toLatin1()));
    EXPECT_FALSE(r.err.contains(kKey.toLatin1()));
}

TEST(QrCrypt, KeyReadFromACallScriptLeavesTheNextCallsToRun) {
    // In "qdxcall -" the key is the line after the call; the calls after it
    // must still run, not be swallowed with it.
    TestHome home;
    const RunResult r = runProgram(u("qdxcall"), {u("-")}, home.env(),
                                   "SaveQRKey\n" + kKey.toLatin1() + "\nQRSelfTest\nHidePassword\ta=1;Pwd=x\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("True\nTrue\na=1\n")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(kKey.toLatin1()));
}
