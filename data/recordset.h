// A result set over one query: columns are found by name without regard to
// letter case (PostgreSQL folds names to lower case), a NULL reads as empty
// text, dates and times read as "YYYY-MM-DD" and "YYYY-MM-DD hh:mm:ss" on
// every database.
//
// A set is forward-only, or static (DbConnection::queryStatic): every row
// read when the query ran, so it moves to its first, previous and last row,
// tells its row count, and leaves the connection free for other statements
// while it is open.
#pragma once

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>

namespace qdx {

class DbConnection;

class RecordSet {
public:
    RecordSet() = default;
    RecordSet(std::shared_ptr<DbConnection> conn, QSqlQuery query);
    // A static set of every row of the query (which it finishes). A row
    // that fails to read ends the reading and is reported in fetchError.
    static RecordSet readAll(QSqlQuery query, QSqlError* fetchError = nullptr);

    bool isOpen() const { return open_; }
    // True past the last row (and for a closed or empty result).
    bool eof() const { return !open_ || eof_; }
    // True before the first row (and for a closed or empty result).
    bool bof() const { return !open_ || empty_ || (static_ && pos_ < 0); }
    void moveNext();
    // Static sets only (QdxError 3219 otherwise). On an empty set, or from
    // BOF backwards, QdxError 3021 as the classic record set raised.
    void moveFirst();
    void movePrevious();
    void moveLast();
    // The number of rows of a static set; -1 for a forward-only set.
    qint64 recordCount() const { return static_ ? rowCount_ : -1; }
    bool isStatic() const { return static_; }
    void close();

    // The statement the set was read from (as the caller wrote it).
    const QString& statement() const { return statement_; }
    int fieldCount() const { return static_cast<int>(names_.size()); }
    QString fieldName(int i) const { return names_.value(i); }
    // The value class the driver gives a column (QMetaType id); SQLite
    // declares most columns as text, dates included.
    int fieldMetaType(int i) const { return types_.value(i, QMetaType::UnknownType); }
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
    void setColumns(const QSqlRecord& rec);

    std::shared_ptr<DbConnection> conn_;   // keeps the connection alive
    QSqlQuery query_;
    QString statement_;
    QStringList names_;
    QList<int> types_;
    QHash<QString, int> index_;            // lower-cased name -> column
    bool open_ = false;
    bool eof_ = true;
    bool empty_ = true;   // no row at all
    // Static sets: the rows and the current position (-1 BOF, rowCount_ EOF).
    bool static_ = false;
    QList<QVariantList> rows_;
    qint64 rowCount_ = 0;
    qint64 pos_ = 0;
};

} // namespace qdx
