/*
 * Encrypts short texts for e-invoice QR fields with AES-128-CBC under a fixed initial vector and a
 * 32-hex-digit key, and keeps that key in a private file in the settings folder. QREncrypt
 * converts the text to CP950 bytes, encrypts them into exactly one 16-byte block and returns that
 * block as 24 Base64 characters. QREncryptInvoice and QRSelfTest wrap it in trapped under a
 * routine name, with a default result. QRKey and SaveQRKey read and write the key file, refusing a
 * file that is not regular or that group or others may access, and they wipe the key bytes they
 * hold after use.
 */
#include "common/qr_crypt.h"

#include "common/bytes.h"
#include "core/cp950.h"
#include "core/lean/text_lines.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/safe_file.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "core/trap.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>

#include <memory>
#include <sys/stat.h>

namespace qdx {
namespace {

// The fixed initial vector of the Ministry of Finance e-invoice QR standard (Base64
// "Dt8lyToo17X/XkXaQvihuA==").
constexpr unsigned char kInitialVector[16] = {0x0E, 0xDF, 0x25, 0xC9, 0x3A, 0x28, 0xD7, 0xB5,
                                              0xFF, 0x5E, 0x45, 0xDA, 0x42, 0xF8, 0xA1, 0xB8};
// Base64 of one 16-byte block is 24 characters (16 bytes padded to 18, then 18 / 3 × 4 = 24), the
// width of the blank default in QREncryptInvoice.
constexpr int kFieldLength = 24;
const char kSampleInvoice[] = "AB12345678";
const char kSampleRandom[] = "1234";

// Exactly 32 characters, each an ASCII hex digit. A non-ASCII character is mapped to 'x' first, so
// isxdigit never sees a value outside its range.
bool isKeyText(const QString& key) {
    if (key.size() != 32) return false;
    for (QChar c : key)
        if (!isxdigit(c.unicode() < 128 ? c.unicode() : 'x')) return false;
    return true;
}

[[noreturn]] void refuse(const QString& why) { throw QdxError(ErrInvalidArgument, why); }

struct CipherFree { void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); } };

} // namespace

QString QREncrypt(const QString& text, const QString& key) {
    if (!isKeyText(key)) refuse(QStringLiteral("QR key must be 32 hex digits"));
    // The length is checked on CP950 bytes, not on characters: a Chinese character takes two
    // bytes, so at most 7 of them fit.
    const QByteArray plain = toCp950(text).raw();
    // With the cipher's default padding, up to 15 bytes fit in one 16-byte block; 16 bytes would
    // add a whole block of padding.
    if (plain.size() > 15) refuse(QStringLiteral("QR text longer than 15 bytes"));
    QByteArray keyBytes = HexToBytes(key);

    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    unsigned char out[32];
    int n1 = 0, n2 = 0;
    const bool ok = ctx &&
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(keyBytes.constData()), kInitialVector) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out, &n1, reinterpret_cast<const unsigned char*>(plain.constData()), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), out + n1, &n2) == 1;
    // The decoded key is zeroed as soon as the cipher no longer needs it, whether encryption
    // succeeded or failed.
    keyBytes.fill('\0');
    // Exactly one block is required, so the Base64 text is always 24 characters.
    if (!ok || n1 + n2 != 16) refuse(QStringLiteral("QR encryption failed"));
    const QByteArray field = QByteArray(reinterpret_cast<const char*>(out), 16).toBase64();
    return QString::fromLatin1(field);
}

QString QREncryptInvoice(const QString& invoiceNo, const QString& randomCode, const QString& key) {
    return trapped(QStringLiteral("basTSCTDP_ClosePrinter"), [&] {
        // The invoice number and the random code are simply joined: AB12345678 and 1234 give the
        // 14-byte text AB123456781234.
        return QREncrypt(invoiceNo + randomCode, key);
    }, QString(kFieldLength, QLatin1Char(' ')));
}

bool QRSelfTest() {
    return trapped(QStringLiteral("basQRDLL_QRSelfTest"), [&] {
        QString why;
        const auto key = QRKey(&why);
        // A missing or unusable key file becomes an error that carries QRKey's reason.
        if (!key) throw QdxError(ErrInvalidArgument, why);
        const QString field = QREncrypt(QString::fromLatin1(kSampleInvoice) + QString::fromLatin1(kSampleRandom), *key);
        // Shows the field for the sample invoice and random code in a box; the result is True once
        // it has been shown.
        MsgBox(field, vbOKOnly);
        return true;
    }, false);
}

QString qrKeyFilePath() { return settingsFolder() + QStringLiteral("/qr_key"); }

std::optional<QString> QRKey(QString* why) {
    auto fail = [&](const QString& reason) -> std::optional<QString> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const QString path = qrKeyFilePath();
    // A regular file only, its final link not followed: a FIFO at the path
    // would hold the reader for ever.
    FileRead r = readTextFileBytes(path, 4096, FinalLink::Refuse);
    // Each read outcome gets its own reason; TooLarge (over 4096 bytes) is reported as not holding
    // 32 hex digits.
    switch (r.status) {
    case FileRead::Status::Ok: break;
    case FileRead::Status::Missing: return fail(QStringLiteral("QR key file missing: ") + path);
    case FileRead::Status::NotRegular: return fail(QStringLiteral("QR key file is not a plain file: ") + path);
    case FileRead::Status::TooLarge: return fail(QStringLiteral("QR key file does not hold 32 hex digits: ") + path);
    case FileRead::Status::Failed: return fail(fileReadError(r, path).description);
    case FileRead::Status::NotText: return fail(QStringLiteral("QR key file is not text (UTF-16 or a NUL byte): ") + path);
    }
    // Any group or other permission bit refuses the key: 0640 fails, while 0600 or 0400 pass. The
    // bytes already read are wiped first.
    if ((r.mode & 077) != 0) {
        r.bytes.fill('\0');
        return fail(QStringLiteral("QR key file must be mode 0600: ") + path);
    }
    // Its one line as the settings files are read: a byte-order mark in
    // front skipped, blank lines around it passed over.
    QString key;
    int lines = 0;
    forEachTextLine(std::string_view(r.bytes.constData(), static_cast<std::size_t>(r.bytes.size())), [&](const TextLine& l) {
        const QString text = QString::fromLatin1(l.text.data(), static_cast<qsizetype>(l.text.size())).trimmed();
        if (text.isEmpty()) return;
        ++lines;
        key = text;
    });
    r.bytes.fill('\0');
    // More than one non-blank line voids the key, so a file holding two keys is refused rather
    // than the last one being used.
    if (lines != 1) key.clear();
    if (!isKeyText(key)) return fail(QStringLiteral("QR key file does not hold 32 hex digits: ") + path);
    return key;
}

bool SaveQRKey(const QString& key, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!isKeyText(key)) return fail(QStringLiteral("QR key must be 32 hex digits"));
    // The settings folder is created and narrowed to owner-only access before the key is written
    // into it.
    QDir().mkpath(settingsFolder());
    ::chmod(QFile::encodeName(settingsFolder()).constData(), S_IRWXU);
    // Written whole and private; a link at the path is replaced, a FIFO,
    // device or folder there refused.
    QByteArray line = key.toLatin1() + '\n';
    try {
        writeWholeFile(qrKeyFilePath(), line, FileMode::Private);
    } catch (const QdxError& e) {
        // The copy of the key is wiped on the failure path as well as the success path.
        line.fill('\0');
        return fail(e.description());
    }
    line.fill('\0');
    return true;
}

} // namespace qdx
