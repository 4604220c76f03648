#include "app/slip_file.h"

#include "core/run_error.h"

#include <QFile>

#include <cerrno>

namespace qdx {
namespace {

// Tags and the rule are ASCII, so a line is compared only when it is short
// and pure ASCII once its blanks are gone: Big5 bytes are never compared as
// text. Only blanks are trimmed (a tab keeps the line a text line); a blank
// is never the second byte of a Big5 character.
QByteArray asciiTrimmedUpper(const Cp950Bytes& line) {
    const QByteArray& b = line.raw();
    qsizetype from = 0, to = b.size();
    while (from < to && b[from] == ' ') ++from;
    while (to > from && b[to - 1] == ' ') --to;
    if (to - from > 34) return {};   // longer than the longest tag or rule
    const QByteArray t = b.mid(from, to - from);
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return {};
    return t.toUpper();
}

} // namespace

QList<Cp950Bytes> readSlipLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw errnoError(errno ? errno : ENOENT, path);
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError) throw QdxError(ErrDeviceIO, f.errorString());
    QList<Cp950Bytes> lines;
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (all[i] == '\r' || all[i] == '\n') {
            lines.append(Cp950Bytes::fromRaw(all.mid(start, i - start)));
            if (all[i] == '\r' && i + 1 < n && all[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.append(Cp950Bytes::fromRaw(all.mid(start)));
    return lines;
}

SlipTag slipTagOf(const Cp950Bytes& line) {
    const QByteArray t = asciiTrimmedUpper(line);
    if (t.isEmpty() || t[0] != '<') return SlipTag::None;
    if (t == "<LEFT>") return SlipTag::Left;
    if (t == "<CENTER>") return SlipTag::Center;
    if (t == "<RIGHT>") return SlipTag::Right;
    if (t == "<BOLD>") return SlipTag::Bold;
    if (t == "<WHITE>") return SlipTag::White;
    if (t == "<X2>") return SlipTag::X2;
    if (t == "<RESET>") return SlipTag::Reset;
    return SlipTag::None;
}

bool isSlipRule(const Cp950Bytes& line) {
    return asciiTrimmedUpper(line) == QByteArray(34, '-');
}

} // namespace qdx
