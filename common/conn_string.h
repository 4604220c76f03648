// Connection strings of the suite ("Key=Value;Key=Value;"), as ADO and ODBC
// write them: items split at ";" outside braces and quotes, keys matched
// without regard to letter case. Also the one place that takes passwords out
// of a string before it is logged, shown or stored.
#pragma once

#include "core/run_error.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace qdx {

struct ConnItem {
    QString key;     // as written, trimmed
    QString value;   // braces or quotes around the whole value removed
};

std::vector<ConnItem> parseConnString(const QString& connStr);
// The items as written ("Key=Value", blanks and quotes kept), split at ";"
// outside braces and quotes.
QStringList splitConnItems(const QString& connStr);

// The value of the first item whose key is one of `keys` (any case).
std::optional<QString> connValue(const QString& connStr, const QStringList& keys);

// True for the items that carry a password: "Password", "Pwd" and
// "Jet OLEDB:Database Password", in any case.
bool isPasswordKey(const QString& key);

// The string without any password item, for logs, error records and boxes.
QString HidePassword(const QString& connStr);

// A value as it is written after "Key=", so that parseConnString reads it
// back whole: plain when it can be, else in braces, or in double or single
// quotes when it holds "}" (the splitter ends a braced value at its first "}").
QString connValueText(const QString& value);

// The longest connection string a setting may hold: far beyond any real one,
// and short enough that a damaged settings file cannot slow every call.
inline constexpr qsizetype kMaxConnStringLength = 8192;
// The error of a connection-string setting longer than that; `where` names
// the file and the key.
RunError connStringTooLongError(const QString& where, qsizetype length);

// True when the string holds a password item (any case), even an empty one.
bool hasPasswordItem(const QString& connStr);

// 1-based position of `word` in `text` without regard to case, 0 when absent
// (the classic InStr(1, text, word, vbTextCompare)).
int inStrNoCase(const QString& text, const QString& word);

} // namespace qdx
