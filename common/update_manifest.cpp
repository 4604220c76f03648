/*
 * Signs and verifies update folders. A manifest lists each file's SHA-256, size and name under a
 * fixed header, and a detached Ed25519 signature of that text sits beside it as hex.
 * SignUpdateFolder hashes the folder's regular, non-hidden files into an UpdateManifest, signs its
 * text with a key rebuilt from a secret seed file, and writes both files through publish.
 * UpdateManifest::load reads both files, checks the signature against a public key before any
 * parsing, and keeps the entries for find. MakeUpdateKeys writes a new seed file and returns the
 * matching public key.
 */
#include "common/update_manifest.h"

#include "core/lean/text_lines.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/safe_file.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qdx {
namespace {

// state_ is cast to the libsodium state, so the build stops here if that state needs more than 128
// bytes.
static_assert(sizeof(crypto_hash_sha256_state) <= 128, "Sha256 state buffer too small");

// The publisher's key. Its secret half is held by the publisher only; a
// build for another publisher sets QDX_UPDATE_PUBLIC_KEY.
#ifndef QDX_UPDATE_PUBLIC_KEY
#define QDX_UPDATE_PUBLIC_KEY "af13b7b628d4549cc5b40e134ec9c39c1b15664eea62c8409ec32f638fd3163e"
#endif

// A manifest larger than 8 MiB is refused before any parsing.
constexpr qint64 kMaxManifestBytes = 8 * 1024 * 1024;
// The first line must match this exactly, and text() writes it the same way.
const QByteArray kHeader = QByteArrayLiteral("QDXUPDATE 1");

void ensureSodium() {
    // As a function-level static, sodium_init runs on the first call only, and C++ static
    // initialisation makes that once even across threads.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
}

void setWhy(QString* why, const QString& text) {
    if (why) *why = text;
}

// Hex text of exactly `bytes` bytes, else empty.
QByteArray fromHexExact(const QByteArray& hex, size_t bytes) {
    // sodium_hex2bin stops at the first character that is not hex. Requiring len == bytes and end
    // at the very end refuses short, long or trailing input. For example, 62 digits for a 32-byte
    // key fill only 31 bytes and give empty.
    QByteArray out(static_cast<qsizetype>(bytes), '\0');
    size_t len = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), bytes, hex.constData(), static_cast<size_t>(hex.size()),
                       nullptr, &len, &end) != 0 ||
        len != bytes || end != hex.constData() + hex.size())
        return {};
    return out;
}

QByteArray toHex(const unsigned char* data, size_t size) {
    // The extra byte is the terminator that sodium_bin2hex writes. chop drops it, which leaves
    // 2·size digits.
    QByteArray out(static_cast<qsizetype>(size * 2 + 1), '\0');
    sodium_bin2hex(out.data(), static_cast<size_t>(out.size()), data, size);
    out.chop(1);
    return out;
}

// A small file read whole: a regular file only (its final link not
// followed), at most `limit` bytes.
std::optional<QByteArray> readSmallRegular(const QString& path, qint64 limit, QString* why, mode_t* mode = nullptr) {
    FileRead r = readRegularFile(path, limit, FinalLink::Refuse);
    if (!r.ok()) {
        // The reader's own refusal text, such as an over-limit size or a link at the path, becomes
        // why.
        setWhy(why, fileReadError(r, path, limit).description);
        return std::nullopt;
    }
    // The permission bits as read. readSecretSeed uses them to check who else may read the key.
    if (mode) *mode = r.mode;
    return std::move(r.bytes);
}

// Writes the manifest and its signature whole, readable by all, through
// the shared writer: a link at either path is replaced, a FIFO, device or
// folder there is refused, never taken away. Both are opened before either
// is put in place, so a refusal leaves the folder's files as they were.
bool publish(const QString& dir, const QByteArray& manifest, const QByteArray& signature, QString* why) {
    try {
        SafeFileWriter m(dir + u'/' + QLatin1String(kUpdateManifestFile), FileMode::Public);
        SafeFileWriter s(dir + u'/' + QLatin1String(kUpdateSignatureFile), FileMode::Public);
        m.open();
        s.open();
        for (auto [w, bytes] : {std::pair{&m, &manifest}, std::pair{&s, &signature}}) {
            // errno is cleared first, so a short write that sets no error is reported as EIO
            // rather than as a stale code.
            errno = 0;
            if (w->device().write(*bytes) != bytes->size()) throw errnoError(errno ? errno : EIO, w->target());
        }
        m.commit();
        s.commit();
    } catch (const QdxError& e) {
        // publish is called only from SignUpdateFolder in this file, so the error is logged under
        // that name and its description becomes why.
        LogError(QStringLiteral("SignUpdateFolder"), e.error());
        setWhy(why, e.description());
        return false;
    }
    return true;
}

bool validName(const QByteArray& name) {
    // Refuses names that could leave the folder or break the one-line-per-file format: empty, ".",
    // "..", any slash, NUL, CR or LF.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0') &&
           !name.contains('\n') && !name.contains('\r');
}

// The 32-byte seed of a secret key file; refused when others may read it.
std::optional<QByteArray> readSecretSeed(const QString& keyFile, QString* why) {
    mode_t mode = 0;
    auto text = readSmallRegular(keyFile, 4096, why, &mode);
    if (!text) return std::nullopt;
    // Any group or other permission bit refuses the file. For example, 0640 fails, while 0600 or
    // 0400 passes. The text is wiped before returning.
    if ((mode & 077) != 0) {
        sodium_memzero(text->data(), static_cast<size_t>(text->size()));
        setWhy(why, keyFile + QStringLiteral(": the secret key file must be readable by its owner only (chmod 600)"));
        return std::nullopt;
    }
    // The file holds 64 hex digits and the newline that MakeUpdateKeys writes. trimmed() drops the
    // newline.
    QByteArray seed = fromHexExact(text->trimmed(), crypto_sign_SEEDBYTES);
    sodium_memzero(text->data(), static_cast<size_t>(text->size()));
    if (seed.isEmpty()) {
        setWhy(why, keyFile + QStringLiteral(": not a secret key file"));
        return std::nullopt;
    }
    return seed;
}

} // namespace

bool isUpdateControlFile(const QString& name) {
    // The compare ignores case, so the signing scan skips the control files whatever case they are
    // written in.
    return name.compare(QLatin1String(kUpdateManifestFile), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String(kUpdateSignatureFile), Qt::CaseInsensitive) == 0;
}

QString builtInUpdatePublicKey() { return QStringLiteral(QDX_UPDATE_PUBLIC_KEY); }

QString updatePublicKeyHex() {
    // A shop's own key that cannot be read is not replaced by the built-in
    // one: no key is in force then, and nothing verifies.
    const std::optional<QString> key =
        readSetting(QStringLiteral("QDX6"), QStringLiteral("UPDATE"), QStringLiteral("PublicKey"), builtInUpdatePublicKey());
    // A setting that cannot be read gives an empty key, which load then refuses as not 64 hex
    // digits.
    return key ? key->trimmed() : QString();
}

Sha256::Sha256() {
    ensureSodium();
    crypto_hash_sha256_init(reinterpret_cast<crypto_hash_sha256_state*>(state_));
}

void Sha256::add(const char* data, qsizetype size) {
    crypto_hash_sha256_update(reinterpret_cast<crypto_hash_sha256_state*>(state_),
                              reinterpret_cast<const unsigned char*>(data), static_cast<unsigned long long>(size));
}

QByteArray Sha256::result() {
    QByteArray out(crypto_hash_sha256_BYTES, '\0');
    // Finishes the hash. Call result once, after every add.
    crypto_hash_sha256_final(reinterpret_cast<crypto_hash_sha256_state*>(state_), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

std::optional<UpdateManifest> UpdateManifest::parse(const QByteArray& text, QString* why) {
    QList<QByteArray> lines;
    forEachTextLine(std::string_view(text.constData(), size_t(text.size())),
                    [&lines](const TextLine& line) { lines.append(QByteArray(line.text.data(), qsizetype(line.text.size()))); });
    if (lines.isEmpty() || lines.first() != kHeader) {
        setWhy(why, QStringLiteral("the manifest does not begin with ") + QString::fromLatin1(kHeader));
        return std::nullopt;
    }
    UpdateManifest m;
    // Each line after the header is "<64 hex digits> <size> <name>". The name is everything after
    // the second space, so "… 120 read me.txt" names "read me.txt".
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype s1 = line.indexOf(' ');
        const qsizetype s2 = s1 < 0 ? -1 : line.indexOf(' ', s1 + 1);
        bool sizeOk = false;
        const QByteArray sizeText = s2 < 0 ? QByteArray() : line.mid(s1 + 1, s2 - s1 - 1);
        const qint64 size = sizeText.toLongLong(&sizeOk);
        const QByteArray hash = s1 < 0 ? QByteArray() : fromHexExact(line.left(s1), crypto_hash_sha256_BYTES);
        const QByteArray name = s2 < 0 ? QByteArray() : line.mid(s2 + 1);
        // toLongLong accepts a leading '+', so that case is refused separately, and "-1" fails
        // size < 0. The number in the error counts lines from 1, header included.
        if (hash.isEmpty() || !sizeOk || size < 0 || sizeText.startsWith('+') || !validName(name)) {
            setWhy(why, QStringLiteral("manifest line %1 is malformed").arg(i + 1));
            return std::nullopt;
        }
        // Names are decoded with the same local file-name codec that text() and SignUpdateFolder
        // use to encode them.
        const QString key = QFile::decodeName(name);
        // A repeated name is refused, so each name maps to exactly one entry.
        if (m.entries_.count(key)) {
            setWhy(why, QStringLiteral("manifest names %1 twice").arg(key));
            return std::nullopt;
        }
        m.entries_[key] = ManifestEntry{size, hash};
    }
    return m;
}

QByteArray UpdateManifest::text() const {
    // Sorting by the encoded bytes makes the same entries always give the same text, so the signer
    // and the verifier see identical bytes.
    std::map<QByteArray, const ManifestEntry*> sorted;
    for (const auto& [name, entry] : entries_) sorted[QFile::encodeName(name)] = &entry;
    QByteArray out = kHeader + '\n';
    for (const auto& [name, entry] : sorted) {
        out += toHex(reinterpret_cast<const unsigned char*>(entry->sha256.constData()), crypto_hash_sha256_BYTES);
        // Each line is written as 64 lowercase hex digits, a space, the size in decimal, a space
        // and the name.
        out += ' ' + QByteArray::number(entry->size) + ' ' + name + '\n';
    }
    return out;
}

const ManifestEntry* UpdateManifest::find(const QString& name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::optional<UpdateManifest> UpdateManifest::load(const QString& folder, QString* why, const QString& publicKeyHex) {
    ensureSodium();
    // Anything other than exactly 64 hex digits, including an empty setting, fails before any file
    // is read.
    const QByteArray key = fromHexExact(publicKeyHex.toLatin1(), crypto_sign_PUBLICKEYBYTES);
    if (key.isEmpty()) {
        setWhy(why, QStringLiteral("the update public key (setting QDX6/UPDATE/PublicKey) is not 64 hex digits"));
        return std::nullopt;
    }
    // absolutePath only makes the path absolute. It does not resolve links.
    const QString dir = QDir(folder).absolutePath();
    QString reason;
    const auto manifest = readSmallRegular(dir + u'/' + QLatin1String(kUpdateManifestFile), kMaxManifestBytes, &reason);
    if (!manifest) {
        setWhy(why, QStringLiteral("unsigned folder: ") + reason);
        return std::nullopt;
    }
    // A signature is 128 hex digits and a newline, well within 1024 bytes.
    const auto sigText = readSmallRegular(dir + u'/' + QLatin1String(kUpdateSignatureFile), 1024, &reason);
    if (!sigText) {
        setWhy(why, QStringLiteral("unsigned folder: ") + reason);
        return std::nullopt;
    }
    // The signature is checked over the manifest bytes exactly as read and before parsing, so an
    // edit anywhere in the text fails here.
    const QByteArray sig = fromHexExact(sigText->trimmed(), crypto_sign_BYTES);
    if (sig.isEmpty() ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                    reinterpret_cast<const unsigned char*>(manifest->constData()),
                                    static_cast<unsigned long long>(manifest->size()),
                                    reinterpret_cast<const unsigned char*>(key.constData())) != 0) {
        setWhy(why, QStringLiteral("the manifest's signature does not match the update public key"));
        return std::nullopt;
    }
    // Only a verified text reaches parse, and parse errors still fill why.
    return parse(*manifest, why);
}

bool MakeUpdateKeys(const QString& secretKeyFile, QString* publicKeyHex, QString* why) {
    ensureSodium();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    unsigned char seed[crypto_sign_SEEDBYTES];
    // The key pair is derived from a fresh random seed. Keeping only the seed is enough for
    // SignUpdateFolder to rebuild both halves later.
    randombytes_buf(seed, sizeof seed);
    crypto_sign_seed_keypair(pk, sk, seed);
    QByteArray text = toHex(seed, sizeof seed) + '\n';
    sodium_memzero(sk, sizeof sk);
    sodium_memzero(seed, sizeof seed);

    // O_EXCL refuses an existing file and O_NOFOLLOW refuses a link at the path. 0600, less any
    // umask bits, keeps the new file to its owner.
    const int fd = ::open(QFile::encodeName(secretKeyFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    // errno is saved right after open, before later calls can change it.
    int e = errno;
    if (ok) {
        // fsync makes the key durable before success is reported. A failed write or sync removes
        // the partly written file.
        ok = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size() && ::fsync(fd) == 0;
        e = errno;
        ::close(fd);
        if (!ok) ::unlink(QFile::encodeName(secretKeyFile).constData());
    }
    sodium_memzero(text.data(), static_cast<size_t>(text.size()));
    if (!ok) {
        // EEXIST means the path was already taken; the added note says that an existing key is
        // never replaced.
        const QString never = e == EEXIST ? QStringLiteral(" (an existing key is never overwritten)") : QString();
        setWhy(why, secretKeyFile + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(e)) + never);
        // Recorded as every writer records a file it could not write.
        RunError err = errnoError(e, secretKeyFile).error();
        err.description += never;
        ShowError(QStringLiteral("MakeUpdateKeys"), err);
        return false;
    }
    // The public key, as 64 hex digits for the setting, is handed back only on success.
    if (publicKeyHex) *publicKeyHex = QString::fromLatin1(toHex(pk, sizeof pk));
    return true;
}

bool SignUpdateFolder(const QString& folder, const QString& secretKeyFile, QString* why) {
    ensureSodium();
    auto seed = readSecretSeed(secretKeyFile, why);
    if (!seed) return false;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    // The seed rebuilds the same pair that MakeUpdateKeys made, so sk signs for the public key it
    // reported.
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(seed->constData()));
    sodium_memzero(seed->data(), static_cast<size_t>(seed->size()));

    const QString dir = QDir(folder).absolutePath();
    UpdateManifest manifest;
    bool ok = true;
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    if (!d) {
        setWhy(why, dir + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
        ok = false;
    }
    // ok goes false on a read error, which ends the scan. A failed opendir never enters the loop.
    while (ok) {
        const dirent* e = ::readdir(d);
        if (!e) break;
        const QByteArray raw(e->d_name);
        const QString name = QFile::decodeName(raw);
        // Names starting with a dot, which covers "." and "..", and the manifest and signature
        // files themselves are left out.
        if (raw.startsWith('.') || isUpdateControlFile(name)) continue;
        // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps a FIFO from holding up the
        // open. fstat then drops anything that is not a regular file.
        const int fd = ::openat(::dirfd(d), raw.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;   // a link or a file gone: not published
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        Sha256 hash;
        qint64 size = 0;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // An interrupted read is retried.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                setWhy(why, dir + u'/' + name + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
                ok = false;
                break;
            }
            if (n == 0) break;
            hash.add(buf, n);
            size += n;
        }
        ::close(fd);
        // The entry is added even after a read error, but ok is then false, so nothing is
        // published.
        manifest.add(name, ManifestEntry{size, hash.result()});
    }
    if (d) ::closedir(d);

    if (ok) {
        const QByteArray text = manifest.text();
        unsigned char sig[crypto_sign_BYTES];
        // The signature covers exactly the bytes of text(), which are also the bytes written as
        // the manifest.
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text.constData()),
                             static_cast<unsigned long long>(text.size()), sk);
        // The signature is written as hex with a newline, which load trims.
        ok = publish(dir, text, toHex(sig, sizeof sig) + '\n', why);
    }
    // sk is wiped whether or not publishing succeeded.
    sodium_memzero(sk, sizeof sk);
    return ok;
}

} // namespace qdx
