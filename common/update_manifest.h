// Proof that the files of an update folder come from the suite's publisher
// and are unchanged: each published folder holds a manifest of its files
// (name, size, SHA-256) and a detached Ed25519 signature of that manifest.
//
//   QDXUPDATE.MF   "QDXUPDATE 1" LF, then one line per file:
//                  <sha-256, 64 lower-case hex digits> SP <size> SP <name> LF
//                  sorted by name; names are plain file names (no "/").
//   QDXUPDATE.SIG  the 64-byte signature of QDXUPDATE.MF's bytes, as 128 hex
//                  digits.
//
// The public key that checks the signature is the per-user setting
// "QDX6" / "UPDATE" / "PublicKey" (64 hex digits), else the key built into
// the program. The secret key stays with the publisher; it is never shipped.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace qdx {

inline constexpr char kUpdateManifestFile[] = "QDXUPDATE.MF";
inline constexpr char kUpdateSignatureFile[] = "QDXUPDATE.SIG";

// The manifest and its signature are never copied as update files.
bool isUpdateControlFile(const QString& name);

QString builtInUpdatePublicKey();
// The key in force: the setting when present, else the built-in one; empty
// (with an error record naming the file) while QDX6's settings file exists
// but cannot be read.
QString updatePublicKeyHex();

struct ManifestEntry {
    qint64 size = 0;
    QByteArray sha256;   // 32 raw bytes
};

class UpdateManifest {
public:
    // Reads the folder's manifest and signature and checks the signature
    // with `publicKeyHex`. Empty, with the reason, when the folder is not
    // signed, the signature does not match or the manifest is malformed.
    static std::optional<UpdateManifest> load(const QString& folder, QString* why = nullptr,
                                              const QString& publicKeyHex = updatePublicKeyHex());
    // Parses manifest bytes (no signature check).
    static std::optional<UpdateManifest> parse(const QByteArray& text, QString* why = nullptr);
    QByteArray text() const;

    const ManifestEntry* find(const QString& name) const;
    void add(const QString& name, const ManifestEntry& entry) { entries_[name] = entry; }
    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }

private:
    std::map<QString, ManifestEntry> entries_;
};

// SHA-256 over a stream of bytes.
class Sha256 {
public:
    Sha256();
    void add(const char* data, qsizetype size);
    QByteArray result();   // 32 raw bytes
private:
    alignas(64) unsigned char state_[128];
};

// Publishing side. A new key pair: the secret key (its 32-byte seed as hex)
// into a new file of mode 0600; the public key's hex comes back.
bool MakeUpdateKeys(const QString& secretKeyFile, QString* publicKeyHex, QString* why = nullptr);
// Writes QDXUPDATE.MF and QDXUPDATE.SIG for the regular files of `folder`
// (not hidden ones, not links), signed with the secret key file, which must
// be readable by its owner only.
bool SignUpdateFolder(const QString& folder, const QString& secretKeyFile, QString* why = nullptr);

} // namespace qdx
