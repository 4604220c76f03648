#include "common/conn_string.h"

namespace qdx {
namespace {

QString unwrap(const QString& v) {
    const QString t = v.trimmed();
    if (t.size() >= 2) {
        const QChar a = t.front(), b = t.back();
        if (a == QLatin1Char('{') && b == QLatin1Char('}')) return t.mid(1, t.size() - 2);
        // Inside quotes the quote mark itself is written twice.
        if ((a == QLatin1Char('"') || a == QLatin1Char('\'')) && b == a)
            return t.mid(1, t.size() - 2).replace(QString(2, a), QString(a));
    }
    return t;
}

} // namespace

// Splits at ";" that stand outside {...}, "..." and '...' so that a password
// such as Pwd={a;b} stays one item (and is hidden whole).
// One pass over the string: what the item so far holds is kept as two
// marks, so a long string costs no more than its length.
QStringList splitConnItems(const QString& s) {
    QStringList out;
    qsizetype start = 0;
    bool keyEnded = false;      // the item holds its "="
    bool valueBegun = false;    // and something other than blanks after it
    QChar closer;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!closer.isNull()) {
            if (c == closer && closer != QLatin1Char('}') && i + 1 < s.size() && s.at(i + 1) == closer)
                ++i;   // a doubled quote mark stays inside the value
            else if (c == closer)
                closer = QChar();
            continue;
        }
        if (c == QLatin1Char(';')) {
            out.append(s.mid(start, i - start));
            start = i + 1;
            keyEnded = valueBegun = false;
            continue;
        }
        // A brace or quote opens only at the start of a value (x{;Pwd=... is
        // two items, as the drivers read it).
        const bool valueStart = keyEnded && !valueBegun;
        if (valueStart && c == QLatin1Char('{')) closer = QLatin1Char('}');
        else if (valueStart && (c == QLatin1Char('"') || c == QLatin1Char('\'')))
            closer = c;
        if (!keyEnded) keyEnded = c == QLatin1Char('=');
        else if (!c.isSpace()) valueBegun = true;
    }
    out.append(s.mid(start));
    return out;
}

std::vector<ConnItem> parseConnString(const QString& connStr) {
    std::vector<ConnItem> items;
    for (const QString& raw : splitConnItems(connStr)) {
        if (raw.trimmed().isEmpty()) continue;
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        if (eq < 0) {
            items.push_back({raw.trimmed(), QString()});
            continue;
        }
        items.push_back({raw.left(eq).trimmed(), unwrap(raw.mid(eq + 1))});
    }
    return items;
}

std::optional<QString> connValue(const QString& connStr, const QStringList& keys) {
    for (const ConnItem& it : parseConnString(connStr))
        for (const QString& k : keys)
            if (it.key.compare(k, Qt::CaseInsensitive) == 0) return it.value;
    return std::nullopt;
}

bool isPasswordKey(const QString& key) {
    // Password, Pwd, Jet OLEDB:Database Password, Jet OLEDB:New Database Password ...
    const QString k = key.simplified();
    return k.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0 || k.endsWith(QLatin1String("Password"), Qt::CaseInsensitive);
}

QString HidePassword(const QString& connStr) {
    QStringList kept;
    bool dropped = false;
    for (const QString& raw : splitConnItems(connStr)) {
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? raw : raw.left(eq);
        if (isPasswordKey(key)) {
            dropped = true;
            continue;
        }
        // A quoted or braced value may itself be a connection string
        // (Extended Properties="DSN=pos;PWD=..."): its password goes too.
        if (eq >= 0) {
            const QString value = raw.mid(eq + 1).trimmed();
            const QString inner = unwrap(value);
            // Unwrapping drops the two marks and undoes doubled quotes, so a
            // wrapped value always comes back shorter.
            if (inner.size() < value.size() && inner.contains(QLatin1Char('='))) {
                QString hidden = HidePassword(inner);
                if (hidden != inner) {
                    dropped = true;
                    const QChar mark = value.front();
                    if (mark != QLatin1Char('{')) hidden.replace(mark, QString(2, mark));
                    kept.append(raw.left(eq + 1) + mark + hidden + value.back());
                    continue;
                }
            }
        }
        kept.append(raw);
    }
    if (!dropped) return connStr;
    // Keep the string's own form (a trailing ";" stays when it had one).
    while (kept.size() > 1 && kept.last().trimmed().isEmpty() && kept.at(kept.size() - 2).trimmed().isEmpty())
        kept.removeLast();
    return kept.join(QLatin1Char(';'));
}

QString connValueText(const QString& value) {
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                       !value.contains(QLatin1Char('}')) && !value.startsWith(QLatin1Char('"')) &&
                       !value.startsWith(QLatin1Char('\'')) && value.trimmed() == value;
    if (plain) return value;
    if (!value.contains(QLatin1Char('}'))) return QLatin1Char('{') + value + QLatin1Char('}');
    if (!value.contains(QLatin1Char('"'))) return QLatin1Char('"') + value + QLatin1Char('"');
    if (!value.contains(QLatin1Char('\''))) return QLatin1Char('\'') + value + QLatin1Char('\'');
    // "}", '"' and "'" all in the value: double quotes with the inner ones doubled.
    return QLatin1Char('"') + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

RunError connStringTooLongError(const QString& where, qsizetype length) {
    return RunError{ErrInvalidArgument, QStringLiteral("Connection string too long (%1: %2 characters, at most %3)")
                                            .arg(where)
                                            .arg(length)
                                            .arg(kMaxConnStringLength)};
}

bool hasPasswordItem(const QString& connStr) {
    for (const ConnItem& it : parseConnString(connStr))
        if (isPasswordKey(it.key)) return true;
    return false;
}

int inStrNoCase(const QString& text, const QString& word) {
    return static_cast<int>(text.indexOf(word, 0, Qt::CaseInsensitive)) + 1;
}

} // namespace qdx
