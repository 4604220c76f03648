// A forward-only result set over one query: columns are found by name without
// regard to letter case (PostgreSQL folds names to lower case), a NULL reads
// as empty text, dates and times read as "YYYY-MM-DD" and
// "YYYY-MM-DD hh:mm:ss" on every database.
#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

namespace qdx {

class DbConnection;

class RecordSet {
public:
    RecordSet() = default;
    RecordSet(std::shared_ptr<DbConnection> conn, QSqlQuery query);

    bool isOpen() const { return open_; }
    // True past the last row (and for a closed or empty result).
    bool eof() const { return !open_ || eof_; }
    void moveNext();
    void close();

    int fieldCount() const { return static_cast<int>(names_.size()); }
    QString fieldName(int i) const { return names_.value(i); }
    // -1 when the result has no such column.
    int indexOf(const QString& name) const;
    bool hasField(const QString& name) const { return indexOf(name) >= 0; }

    // Values of the current row. An unknown column or a read past the end
    // raises QdxError 3265 / 3021 as the classic record set did.
    QVariant value(int i) const;
    QVariant value(const QString& name) const { return value(checkedIndex(name)); }
    bool isNull(const QString& name) const { return value(name).isNull(); }
    QString text(int i) const { return textOf(value(i)); }
    QString text(const QString& name) const { return textOf(value(name)); }
    double number(const QString& name) const;

    // The text form of a field value used everywhere (NULL gives "").
    static QString textOf(const QVariant& v);

private:
    int checkedIndex(const QString& name) const;

    std::shared_ptr<DbConnection> conn_;   // keeps the connection alive
    QSqlQuery query_;
    QStringList names_;
    QHash<QString, int> index_;            // lower-cased name -> column
    bool open_ = false;
    bool eof_ = true;
};

} // namespace qdx
