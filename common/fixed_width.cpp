#include "common/fixed_width.h"

#include "core/cp950.h"
#include "common/strings.h"

#include <algorithm>

namespace qdx {
namespace {

enum class Pad { Right, Left };

QString fit(const QString& value, int width, Pad side, char fill) {
    if (width <= 0) return QString();
    const Cp950Bytes bytes = toCp950(value);
    if (bytes.size() >= width) return fromCp950(cutCp950(bytes.view(), width));
    const QString padding(width - bytes.size(), QLatin1Char(fill));
    // Unmappable characters are "?" on the printer, so the text that goes
    // back is the converted one: its width is then exact.
    const QString text = fromCp950(bytes);
    return side == Pad::Right ? text + padding : padding + text;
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

QString AlignLeft(const QString& value, int width) { return fit(value, width, Pad::Right, ' '); }
QString AlignRight(const QString& value, int width) { return fit(value, width, Pad::Left, ' '); }
QString ZeroFill(const QString& value, int width) { return fit(value, width, Pad::Left, '0'); }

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
