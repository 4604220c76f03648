/*
 * Writes a print document as plain text: one header line with job, device, page count, size and
 * margins. After that comes one line per item, prefixed by its page number. Each item line names
 * the kind and its place in rounded twips, then the fields that kind uses. writeTraceDump saves
 * that text to a new file in the directory named by QDX_TRACE_DIR. It returns the path, or an
 * empty string when no directory is set or the file could not be written whole.
 */
#include "platform/print_dump.h"

#include "core/cp950.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>

namespace qdx {
namespace {

// Rounds to the nearest whole twip, halves away from zero. For example, 1440.5 becomes 1441 and
// -0.5 becomes -1.
QString num(double v) { return QString::number(static_cast<qint64>(std::llround(v))); }

// Quotes, backslashes, CR, LF and tab are escaped so that every item stays on one line. Other
// characters are copied as they are.
QString quoted(const QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// The colour arrives as 0xBBGGRR and is written as upper-case RRGGBB. For example, 255 gives
// "FF0000" and 0x123456 gives "563412".
QString rgb(quint32 bgr) {
    const quint32 r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return QStringLiteral("%1%2%3").arg(r, 2, 16, QLatin1Char('0')).arg(g, 2, 16, QLatin1Char('0')).arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

QChar alignLetter(PrintAlign a) {
    switch (a) {
    case PrintAlign::Center: return QLatin1Char('C');
    case PrintAlign::Right: return QLatin1Char('R');
    case PrintAlign::Left: break;
    }
    return QLatin1Char('L');
}

// The size is written unrounded. Only bold is written; italic and underline do not appear in the
// dump.
QString fontPart(const PrintStyle& s) {
    QString t = QStringLiteral(" font=") + quoted(s.fontName) + QStringLiteral(" size=") + QString::number(s.fontSize) +
                QStringLiteral(" bold=") + QLatin1Char(s.bold ? '1' : '0');
    return t;
}

QString colourPart(const PrintStyle& s) {
    QString t;
    if (s.white) t += QStringLiteral(" white=1");
    // Colour 0 (black) is left out, and white appears only when set. A plain black run therefore
    // carries no colour fields.
    if (s.color != 0) t += QStringLiteral(" color=") + rgb(s.color);
    return t;
}

// Uses the same signs parseTableFormat reads, with widths rounded and joined by "|" whatever
// separator the format used. For example, a 2150 left and a 650 centred column give "<2150|^650".
QString formatOf(const QList<TableColumn>& cols) {
    QStringList parts;
    for (const TableColumn& c : cols) {
        const QChar sign = c.align == PrintAlign::Center ? QLatin1Char('^') : c.align == PrintAlign::Right ? QLatin1Char('>') : QLatin1Char('<');
        parts.append(sign + num(c.width));
    }
    return parts.join(QLatin1Char('|'));
}

// Text runs and text boxes: place, extent, font, alignment, colours, text.
QString textPart(const QString& kind, const PrintItem& it) {
    return kind + QStringLiteral(" x=") + num(it.x) + QStringLiteral(" y=") + num(it.y) + QStringLiteral(" w=") + num(it.w) +
           QStringLiteral(" h=") + num(it.h) + fontPart(it.style) + QStringLiteral(" align=") + alignLetter(it.align) +
           colourPart(it.style) + QLatin1Char(' ') + quoted(it.text);
}

QString itemLine(int page, const PrintItem& it) {
    QString l = QLatin1Char('p') + QString::number(page) + QLatin1Char(' ');
    switch (it.kind) {
    case PrintItemKind::Text: l += textPart(QStringLiteral("text"), it); break;
    case PrintItemKind::TableRow:
        l += QStringLiteral("row x=") + num(it.x) + QStringLiteral(" y=") + num(it.y) + QStringLiteral(" h=") + num(it.h) +
             fontPart(it.style) + QStringLiteral(" border=") + QString::number(it.border) + QStringLiteral(" cols=") +
             quoted(formatOf(it.columns)) + QStringLiteral(" cells=") + quoted(it.cells.join(QLatin1Char('|'))) + colourPart(it.style);
        // A shade of -1 means no background and is left out.
        if (it.shade >= 0) l += QStringLiteral(" shade=") + rgb(static_cast<quint32>(it.shade));
        if (it.header) l += QStringLiteral(" header=1");
        break;
    case PrintItemKind::Line:
        // A line stores its far end as an extent, so the end point is written as x + w, y + h.
        l += QStringLiteral("line x=") + num(it.x) + QStringLiteral(" y=") + num(it.y) + QStringLiteral(" x2=") + num(it.x + it.w) +
             QStringLiteral(" y2=") + num(it.y + it.h);
        break;
    case PrintItemKind::Box:
        l += QStringLiteral("box x=") + num(it.x) + QStringLiteral(" y=") + num(it.y) + QStringLiteral(" x2=") + num(it.x + it.w) +
             QStringLiteral(" y2=") + num(it.y + it.h);
        break;
    case PrintItemKind::TextBox: l += textPart(QStringLiteral("textbox"), it); break;
    case PrintItemKind::Picture:
        // Only the image's size in pixels is written, not its contents.
        l += QStringLiteral("picture x=") + num(it.x) + QStringLiteral(" y=") + num(it.y) + QStringLiteral(" w=") + num(it.w) +
             QStringLiteral(" h=") + num(it.h) + QStringLiteral(" image=") + QString::number(it.picture.width()) + QLatin1Char('x') +
             QString::number(it.picture.height());
        if (!it.label.isEmpty()) l += QStringLiteral(" label=") + quoted(it.label);
        break;
    case PrintItemKind::Raw:
        // A raw block is written as its byte count and its bytes through hexPairs.
        l += QStringLiteral("raw n=") + QString::number(it.raw.size()) + QStringLiteral(" hex=") + quoted(hexPairs(it.raw));
        break;
    }
    return l;
}

} // namespace

// The page count includes empty pages, which add no item lines.
QString dumpDocument(const PrintModel& doc) {
    QString out = QStringLiteral("document job=") + quoted(doc.jobName) + QStringLiteral(" device=") + quoted(doc.device) +
                  QStringLiteral(" pages=") + QString::number(doc.pages.size()) + QStringLiteral(" size=") + num(doc.pageWidth) +
                  QLatin1Char('x') + num(doc.pageHeight) + QStringLiteral(" margins=") + num(doc.marginLeft) + QLatin1Char(',') +
                  num(doc.marginTop) + QLatin1Char(',') + num(doc.marginRight) + QLatin1Char(',') + num(doc.marginBottom) +
                  QLatin1Char('\n');
    // Items follow page order and then list order within a page, not the printing order field.
    // Page numbers start at 1.
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const PrintItem& it : doc.pages.at(p).items) out += itemLine(p + 1, it) + QLatin1Char('\n');
    return out;
}

QString writeTraceDump(const PrintModel& doc) {
    const QString dir = qEnvironmentVariable("QDX_TRACE_DIR");
    // Without the variable no file is made and the result is empty.
    if (dir.isEmpty()) return {};
    // A failed mkpath is not checked here. The open below then fails, and the result is empty.
    QDir().mkpath(dir);
    static int serial = 0;
    // Process id and a serial keep names unique across programs and jobs.
    QString path;
    // The serial is shared by every call in the process. It steps past names left from an earlier
    // run, for example "printview-4242-0007.txt" for pid 4242 and serial 7.
    do {
        ++serial;
        path = QStringLiteral("%1/printview-%2-%3.txt").arg(dir).arg(QCoreApplication::applicationPid()).arg(serial, 4, 10, QLatin1Char('0'));
    } while (QFile::exists(path));
    QFile f(path);
    // NewOnly refuses a file that appeared after the check. That call then returns empty without
    // trying another name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {};
    const QByteArray text = dumpDocument(doc).toUtf8();
    // A short write or a full disk shows only at the flush; a cut dump would
    // read as a different layout, so it is removed rather than left behind.
    const bool written = f.write(text) == text.size() && f.flush() && f.error() == QFileDevice::NoError;
    f.close();
    if (written) return path;
    // The failure goes to standard error, and the partial file is deleted.
    std::fprintf(stderr, "qdxprintslip: trace dump %s not written: %s\n", qPrintable(path), qPrintable(f.errorString()));
    QFile::remove(path);
    return {};
}

} // namespace qdx
