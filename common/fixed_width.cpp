#include "common/fixed_width.h"

#include "core/cp950.h"
#include "common/strings.h"

#include <algorithm>
#include <cstring>

namespace qdx {
namespace {

QString fit(const QString& value, int width, FieldAlign align, char fill) {
    if (width <= 0) return QString();
    QByteArray out;
    // Unmappable characters are "?" on the printer, so the text that goes
    // back is the converted one: its width is then exact.
    appendField(out, toCp950(value).view(), width, align, fill);
    return fromCp950(out);
}

QString fieldText(QByteArrayView record, int first, int count, bool zerosToBlanks) {
    if (first < 1 || count <= 0 || first > record.size()) return QString();
    const qsizetype from = first - 1;
    const qsizetype to = std::min<qsizetype>(record.size(), from + count);
    QByteArray field(record.data() + from, to - from);
    // A field beginning on the second byte of a character: that byte is a blank.
    if (from > 0 && isLeadByteAt(record, from - 1)) field[0] = ' ';
    // A field ending on the first byte of a character: that byte is a blank.
    if (isLeadByteAt(record, to - 1)) field.back() = ' ';
    if (zerosToBlanks) field.replace('\0', ' ');
    QString text = fromCp950(field);
    text.replace(QStringLiteral("\u3000"), QStringLiteral("  "));
    return text;
}

} // namespace

void appendField(QByteArray& out, QByteArrayView value, int width, FieldAlign align, char fill) {
    if (width <= 0) return;
    if (value.size() >= width) {
        out.append(cutCp950(value, width));
        return;
    }
    const qsizetype pad = width - value.size();
    const qsizetype before = align == FieldAlign::Left ? 0 : align == FieldAlign::Right ? pad : pad / 2;
    // Filled in place: slips are built a field at a time.
    const qsizetype at = out.size();
    out.resize(at + width);
    char* p = out.data() + at;
    std::memset(p, fill, static_cast<size_t>(before));
    if (!value.isEmpty()) std::memcpy(p + before, value.data(), static_cast<size_t>(value.size()));
    std::memset(p + before + value.size(), fill, static_cast<size_t>(pad - before));
}

Cp950Bytes AlignLeft(const Cp950Bytes& value, int width) {
    QByteArray out;
    appendField(out, value.view(), width, FieldAlign::Left);
    return Cp950Bytes::fromRaw(std::move(out));
}

Cp950Bytes AlignRight(const Cp950Bytes& value, int width) {
    QByteArray out;
    appendField(out, value.view(), width, FieldAlign::Right);
    return Cp950Bytes::fromRaw(std::move(out));
}

QString AlignLeft(const QString& value, int width) { return fit(value, width, FieldAlign::Left, ' '); }
QString AlignRight(const QString& value, int width) { return fit(value, width, FieldAlign::Right, ' '); }
QString ZeroFill(const QString& value, int width) { return fit(value, width, FieldAlign::Right, '0'); }

QString getAnsiSubStr(const QString& value, int width, QString& rest) {
    if (width <= 0) {
        // Nothing fits: the whole value is the rest.
        if (!value.isEmpty()) rest = value;
        return QString();
    }
    const QByteArray in = toCp950(value).raw();
    QByteArray out;
    out.reserve(width);
    qsizetype p = 0;
    while (out.size() < width && p < in.size()) {
        if (isLeadByteAt(in, p)) {
            if (out.size() + 2 > width) break;  // only the last byte is left
            out.append(in.mid(p, 2));
            p += 2;
        } else {
            out.append(in[p]);
            ++p;
        }
    }
    while (out.size() < width) out.append(' ');
    if (p < in.size()) rest = fromCp950(QByteArrayView(in).sliced(p));
    return fromCp950(out);
}

QString AnsiFieldRaw(QByteArrayView record, int first, int count) { return fieldText(record, first, count, true); }

QString AnsiField(QByteArrayView record, int first, int count) {
    return trimSpaces(fieldText(record, first, count, false));
}

QString AnsiToText(QByteArrayView record) {
    return trimSpaces(fieldText(record, 1, static_cast<int>(record.size()), true));
}

} // namespace qdx
