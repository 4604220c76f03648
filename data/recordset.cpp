/*
 * Wraps a QSqlQuery as a record set in one of two modes. The constructor keeps the query live and
 * reads its first row at once, so values come straight from the driver and only moveNext applies.
 * readAll copies every row into rows_ and finishes the query, and pos_ then serves as the cursor
 * for all four moves. setColumns captures names, types and a lower-cased name index once, for both
 * modes. After close every move and value read raises the closed-object error, and the connection
 * reference is dropped.
 */
#include "data/recordset.h"

#include "core/run_error.h"
#include "data/connection.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

#include <cmath>

namespace qdx {

namespace {

// next() answers false for the end of the rows and for a row that failed to
// read (a value out of range, a busy database): only the end is EOF.
void throwIfReadFailed(const QSqlQuery& q) {
    // The driver's own text is preferred; the generic text is used when the database gave none.
    const QSqlError e = q.lastError();
    if (e.isValid()) throw QdxError(ErrDatabase, e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

} // namespace

RecordSet::RecordSet(std::shared_ptr<DbConnection> conn, QSqlQuery query)
    : conn_(std::move(conn)), query_(std::move(query)) {
    statement_ = query_.lastQuery();
    setColumns(query_.record());
    open_ = true;
    // The first row is read here, so eof_ is already true for a result with no rows.
    eof_ = !query_.next();
    // A failed first read raises instead of looking like an empty result.
    if (eof_) throwIfReadFailed(query_);
    // empty_ stays fixed after this point; bof() and moveFirst/moveLast rely on it.
    empty_ = eof_;
}

void RecordSet::setColumns(const QSqlRecord& rec) {
    for (int i = 0; i < rec.count(); ++i) {
        names_.append(rec.fieldName(i));
        types_.append(rec.field(i).metaType().id());
    }
    // The first of two equal names wins, as in the classic collection.
    for (int i = rec.count() - 1; i >= 0; --i) index_[rec.fieldName(i).toLower()] = i;
}

namespace {

QdxError noCurrentRecord() {
    return QdxError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

} // namespace

RecordSet RecordSet::readAll(QSqlQuery query, QSqlError* fetchError) {
    RecordSet rs;
    rs.statement_ = query.lastQuery();
    const QSqlRecord rec = query.record();
    rs.setColumns(rec);
    while (query.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) row.append(query.value(i));
        rs.rows_.append(std::move(row));
    }
    // next() also answers false when a row fails (finish clears the error).
    if (fetchError) *fetchError = query.lastError();
    // finish releases the driver's result, so the connection can run other statements while the
    // copied rows stay readable.
    query.finish();
    rs.static_ = true;
    rs.open_ = true;
    rs.rowCount_ = rs.rows_.size();
    // pos_ 0 is the first row; with no rows it equals rowCount_, which is EOF.
    rs.pos_ = 0;
    rs.eof_ = rs.rowCount_ == 0;
    rs.empty_ = rs.eof_;
    return rs;
}

void RecordSet::moveNext() {
    if (!open_) throw closedObjectError();
    // A move from EOF raises rather than staying put.
    if (eof_) throw noCurrentRecord();
    if (static_) {
        ++pos_;
        // With 3 rows, moving from pos_ 2 gives 3, which is EOF.
        eof_ = pos_ >= rowCount_;
        return;
    }
    // The end of rows only sets eof_; a row that fails to read raises.
    eof_ = !query_.next();
    if (eof_) throwIfReadFailed(query_);
}

void RecordSet::moveFirst() {
    if (!open_) throw closedObjectError();
    if (!static_) throw QdxError(3219, QStringLiteral("Operation is not allowed in this context (a forward-only record set)."));
    if (empty_) throw noCurrentRecord();
    pos_ = 0;
    eof_ = false;
}

void RecordSet::moveLast() {
    if (!open_) throw closedObjectError();
    if (!static_) throw QdxError(3219, QStringLiteral("Operation is not allowed in this context (a forward-only record set)."));
    if (empty_) throw noCurrentRecord();
    pos_ = rowCount_ - 1;
    eof_ = false;
}

void RecordSet::movePrevious() {
    if (!open_) throw closedObjectError();
    if (!static_) throw QdxError(3219, QStringLiteral("Operation is not allowed in this context (a forward-only record set)."));
    // From the first row a move gives pos_ -1 (BOF), where value() raises; a second move raises
    // here.
    if (bof()) throw noCurrentRecord();
    --pos_;
    eof_ = false;
}

void RecordSet::close() {
    if (!open_) return;
    query_.finish();
    // The query is replaced before conn_ is reset, so its driver statement is let go before this
    // set stops holding the connection, which may be its last owner.
    query_ = QSqlQuery();
    rows_.clear();
    rowCount_ = 0;
    empty_ = true;
    open_ = false;
    eof_ = true;
    conn_.reset();
}

// Lookups lower-case the name as index_ keys were, so "Name" and "NAME" find the same column.
int RecordSet::indexOf(const QString& name) const { return index_.value(name.toLower(), -1); }

int RecordSet::checkedIndex(const QString& name) const {
    const int i = indexOf(name);
    if (i < 0) throw QdxError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: ") + name);
    return i;
}

QVariant RecordSet::value(int i) const {
    if (!open_) throw closedObjectError();
    // A static set at BOF has pos_ -1 and no current row, though eof_ is false.
    if (eof_ || (static_ && pos_ < 0)) throw noCurrentRecord();
    if (i < 0 || i >= names_.size())
        throw QdxError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return static_ ? rows_.at(pos_).at(i) : query_.value(i);
}

double RecordSet::number(const QString& name) const {
    const QVariant v = value(name);
    // NULL and values that do not convert both give 0; a text such as "abc" reads as 0.
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

QString RecordSet::textOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        // Whole amounts read without ".0" (as 12, not 12.0) on every database.
        const double d = v.toDouble();
        // Below 1e15 a whole double prints as an integer: 12.0 gives "12". Otherwise 15
        // significant digits, so 12.5 gives "12.5".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    default: return v.toString();
    }
}

} // namespace qdx
