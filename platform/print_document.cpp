#include "platform/print_document.h"

#include <algorithm>
#include <cmath>

namespace qdx {

bool PrintModel::hasDrawn() const {
    for (const PrintPage& p : pages)
        for (const PrintItem& it : p.items)
            if (it.kind != PrintItemKind::Raw) return true;
    return false;
}

bool PrintModel::hasRaw() const {
    for (const PrintPage& p : pages)
        for (const PrintItem& it : p.items)
            if (it.kind == PrintItemKind::Raw) return true;
    return false;
}

int PrintModel::itemCount() const {
    int n = 0;
    for (const PrintPage& p : pages) n += p.items.size();
    return n;
}

QByteArray PrintModel::rawBytes() const {
    QList<const PrintItem*> raws;
    for (const PrintPage& p : pages)
        for (const PrintItem& it : p.items)
            if (it.kind == PrintItemKind::Raw) raws.append(&it);
    // Pages reopened for editing can take raw blocks late: the printing
    // order is the order of the calls, not the page order.
    std::stable_sort(raws.begin(), raws.end(), [](const PrintItem* a, const PrintItem* b) { return a->order < b->order; });
    QByteArray out;
    for (const PrintItem* it : raws) out.append(it->raw);
    return out;
}

QList<TableColumn> parseTableFormat(const QString& format, QChar cellSep, QChar rowEnd) {
    QList<TableColumn> cols;
    QString f = format;
    const qsizetype end = f.indexOf(rowEnd);
    if (end >= 0) f.truncate(end);   // one row of widths; anything after is ignored
    for (QString part : f.split(cellSep)) {
        part = part.trimmed();
        if (part.isEmpty()) continue;
        TableColumn c;
        const QChar sign = part.at(0);
        if (sign == QLatin1Char('<')) part.remove(0, 1);
        else if (sign == QLatin1Char('^')) { c.align = PrintAlign::Center; part.remove(0, 1); }
        else if (sign == QLatin1Char('>')) { c.align = PrintAlign::Right; part.remove(0, 1); }
        bool ok = false;
        const double w = part.trimmed().toDouble(&ok);
        // "inf" reads as a number too; a column is never wider than finite.
        c.width = ok && w > 0 && std::isfinite(w) ? w : 0;
        cols.append(c);
    }
    return cols;
}

QList<QStringList> splitTableBody(const QString& body, QChar cellSep, QChar rowEnd) {
    QList<QStringList> rows;
    if (body.isEmpty()) return rows;
    QStringList parts = body.split(rowEnd);
    if (parts.last().isEmpty()) parts.removeLast();   // a closing row end adds no row
    for (const QString& r : parts) rows.append(r.split(cellSep));
    return rows;
}

} // namespace qdx
