#include "data/backup_sections.h"

#include "common/format.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "common/strings.h"
#include "data/connection.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/read_snapshot.h"
#include "data/record_values.h"
#include "data/recordset.h"
#include "data/table_csv.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <optional>

namespace qdx {
namespace {

const QString kBagPattern = QStringLiteral("塑膠袋%");

QString dayText(const QVariant& day) {
    QString t = trimSpaces(day.typeId() == QMetaType::QString ? day.toString() : ordinaryText(day));
    return t.isNull() ? QStringLiteral("") : t;
}

QString nonNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// Replaces the tokens of a select list or condition by placeholders and
// collects their values in order.
QString expandTokens(const QString& text, const BackupJob& job, QVariantList& values) {
    static const QRegularExpression token(QStringLiteral("\\{(store|day|arg|bags|on:([A-Za-z_][A-Za-z0-9_]*))\\}"));
    QString out;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = token.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString name = m.captured(1);
        if (name == QLatin1String("store")) {
            out += QStringLiteral("CAST(? AS TEXT)");
            values << nonNull(trimSpaces(job.store));
        } else if (name == QLatin1String("day")) {
            out += QStringLiteral("CAST(? AS TEXT)");
            values << dayText(job.day);
        } else if (name == QLatin1String("arg")) {
            out += QStringLiteral("?");
            values << nonNull(trimSpaces(job.arg));
        } else if (name == QLatin1String("bags")) {
            out += QStringLiteral("?");
            values << kBagPattern;
        } else {
            out += onDayTerm(m.captured(2));
            values << onDayValues(job.day);
        }
    }
    out += text.mid(at);
    return out;
}

QString selectOf(const BackupSection& s, const QString& columns, const BackupJob& job, QVariantList& values) {
    QString sql = QStringLiteral("SELECT ") + expandTokens(columns, job, values) + QStringLiteral(" FROM ") + s.table;
    if (!s.condition.isEmpty()) sql += QStringLiteral(" WHERE ") + expandTokens(s.condition, job, values);
    if (!s.order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + s.order;
    return sql;
}

QVector<CsvColumn> columnsOfList(const BackupSection& s, const QString& list) {
    QStringList names;
    QVector<bool> computed;
    for (const SelectItem& item : selectItems(list)) {
        names << item.name;
        computed << item.computed;
    }
    QVector<CsvColumn> cols = csvColumnsNamed(s.table, names, computed);
    for (CsvColumn& c : cols)
        if (!s.hidePasswordColumn.isEmpty() && c.name.compare(s.hidePasswordColumn, Qt::CaseInsensitive) == 0) c.hidePassword = true;
    return cols;
}

// No secret parameter (isSecretParamId) leaves the station in a back-up or
// transfer file, whichever section reads xxPARAM. The rows are left out
// here rather than in the query, so SQLite and PostgreSQL leave out the
// same ones (their LIKE differs in letter case).
RowFilter leftOutRows(const BackupSection& s, const RecordSet& rs) {
    if (s.table.compare(QLatin1String("xxPARAM"), Qt::CaseInsensitive) != 0) return {};
    const int id = rs.indexOf(QStringLiteral("ParamID"));
    if (id < 0)
        throw QdxError(ErrInvalidArgument, QStringLiteral("a section of xxPARAM must read ParamID to leave out the secret parameters"));
    return [id](const RecordSet& r) { return isSecretParamId(r.text(id)); };
}

class Runner {
public:
    Runner(const std::vector<BackupSection>& sections, const BackupJob& job)
        : sections_(sections), job_(job), conn_(requireConnection(job.conn)) {}

    BackupOutcome run() {
        const bool perTable = !job_.folder.isEmpty();
        if (!perTable && !job_.append && !(sections_.front().requiresRows)) openFile();
        // Every section is read from one state of the database: a restore or
        // another station writing meanwhile gives no file whose sections
        // belong to different states.
        ReadSnapshot snapshot(conn_);
        snapshot_ = &snapshot;
        std::optional<BackupOutcome> stop;
        for (size_t i = 0; i < sections_.size() && !stop; ++i) {
            const BackupSection& s = sections_[i];
            snapshot.beginStep();
            stop = perTable ? toFolder(s) : toFile(s);
            snapshot.endStep();
        }
        snapshot_ = nullptr;
        // An empty day still gives its (empty) file.
        if (!perTable && !file_ && !stop) openFile();
        // A file whose write failed (a full disk) is never finished: the
        // older file stays, and the failure has been reported once, where
        // it happened.
        if (file_ && file_->writeFailed()) return BackupOutcome::Stopped;
        // A routine stopped by a section keeps the sections written before
        // it, as a direct write would have.
        try {
            if (file_) file_->commit();
        } catch (const QdxError& e) {
            // Not the trap: report() shows or logs as the job asks, like the sections' failures.
            report(job_.procedure, e);
            return BackupOutcome::Stopped;
        }
        if (stop) return *stop;
        return incomplete_ ? BackupOutcome::Incomplete : BackupOutcome::Done;
    }

private:
    void openFile() { file_ = openTextOut(job_.file, job_.append); }

    void report(const QString& what, const QdxError& e) const {
        if (job_.errorBox) ShowError(what, e.error());
        else LogError(what, e.error());
    }

    // The section's rows, from its full or, failing that, its short column
    // list; throws what the query raised.
    RecordSet query(const BackupSection& s, QVector<CsvColumn>& cols) {
        QVariantList values;
        try {
            const QString sql = selectOf(s, s.columns, job_, values);
            cols = columnsOfList(s, s.columns);
            return conn_.query(sql, values);
        } catch (const QdxError&) {
            // The short column list is tried next; without one the failure goes on.
            if (s.shortColumns.isEmpty()) throw;
            snapshot_->undoStep();
            snapshot_->beginStep();
        }
        values.clear();
        const QString sql = selectOf(s, s.shortColumns, job_, values);
        cols = columnsOfList(s, s.shortColumns);
        return conn_.query(sql, values);
    }

    // A failure of section `s`; the outcome when it ends the routine.
    std::optional<BackupOutcome> failed(const BackupSection& s, const QdxError& e, bool inQuery) {
        switch (s.policy) {
        case SectionPolicy::Stop:
            report(job_.procedure, e);
            return BackupOutcome::Stopped;
        case SectionPolicy::KeepGoing:
            if (inQuery) {
                report(job_.procedure, e);
                return BackupOutcome::Stopped;
            }
            // A per-table file has been reported where it failed.
            if (job_.folder.isEmpty()) report(QStringLiteral("SaveRST2CSV:") + job_.file, e);
            incomplete_ = true;
            return std::nullopt;
        case SectionPolicy::Optional:
        case SectionPolicy::IfTableExists:
            LogError(job_.procedure + QStringLiteral(" TABLECSV_") + s.key, e.error());
            incomplete_ = true;
            return std::nullopt;
        }
        return std::nullopt;
    }

    bool skipped(const BackupSection& s) const {
        return s.policy == SectionPolicy::IfTableExists && !DBTableExists(&conn_, s.table);
    }

    // The rows of a section that is not skipped, with the rows it leaves
    // out; false with `stop` set when its query failed in a way that ends
    // the routine, or when it has no row to write.
    bool fetch(const BackupSection& s, QVector<CsvColumn>& cols, RecordSet& rs, RowFilter& leaveOut,
               std::optional<BackupOutcome>& stop) {
        if (skipped(s)) {
            // The failed probe of an absent table is undone with it.
            snapshot_->undoStep();
            return false;
        }
        try {
            rs = query(s, cols);
            leaveOut = leftOutRows(s, rs);
            while (leaveOut && !rs.eof() && leaveOut(rs)) rs.moveNext();
        } catch (const QdxError& e) {
            // failed() decides whether the routine stops or the next section runs.
            snapshot_->undoStep();
            stop = failed(s, e, true);
            return false;
        }
        if (!rs.eof()) return true;
        if (s.requiresRows) stop = BackupOutcome::NoRows;
        return false;
    }

    std::optional<BackupOutcome> toFile(const BackupSection& s) {
        const bool continues = s.joinsPrevious && keyWritten_;
        if (!s.joinsPrevious) keyWritten_ = false;
        QVector<CsvColumn> cols;
        RecordSet rs;
        RowFilter leaveOut;
        std::optional<BackupOutcome> stop;
        if (!fetch(s, cols, rs, leaveOut, stop)) return stop;
        try {
            if (!file_) openFile();
            if (!continues) writeTextLine(file_->device(), QStringLiteral("TABLECSV_") + s.key);
            keyWritten_ = true;
            writeCsvRows(file_->device(), rs, cols, !continues, leaveOut);
        } catch (const QdxError& e) {
            // failed() decides whether the routine stops or the next section runs.
            return failed(s, e, false);
        }
        return std::nullopt;
    }

    std::optional<BackupOutcome> toFolder(const BackupSection& s) {
        const QString path = job_.folder + QLatin1Char('/') + s.key + QStringLiteral(".TXT");
        QVector<CsvColumn> cols;
        RecordSet rs;
        RowFilter leaveOut;
        std::optional<BackupOutcome> stop;
        if (!fetch(s, cols, rs, leaveOut, stop)) {
            // The older file of an emptied table goes, so no stale rows return.
            if (!stop && rs.isOpen() && QFile::exists(path) && !QFile::remove(path)) {
                fileNotWritten(s, path, errnoError(EACCES, path));
                return failed(s, errnoError(EACCES, path), false);
            }
            return stop;
        }
        try {
            std::unique_ptr<SafeFileWriter> f = openTextOut(path, false);
            writeCsvRows(f->device(), rs, cols, true, leaveOut);
            f->commit();
        } catch (const QdxError& e) {
            // The file's own record first, then failed() decides whether the routine stops.
            fileNotWritten(s, path, e);
            return failed(s, e, false);
        }
        return std::nullopt;
    }

    void fileNotWritten(const BackupSection& s, const QString& path, const QdxError& e) {
        ShowError(QStringLiteral("SaveRST2CSV:") + path, e.error());
        if (job_.errorList) *job_.errorList += QStringLiteral("\r\n") + s.key + QStringLiteral("-轉出錯誤");
    }

    const std::vector<BackupSection>& sections_;
    const BackupJob& job_;
    DbConnection& conn_;
    ReadSnapshot* snapshot_ = nullptr;   // while run() reads the sections
    std::unique_ptr<SafeFileWriter> file_;
    bool keyWritten_ = false;
    bool incomplete_ = false;
};

} // namespace

QStringList selectListNames(const QString& columns) {
    QStringList names;
    for (const CsvColumn& c : columnsOfList(BackupSection{}, columns)) names << c.name;
    return names;
}

BackupOutcome runBackup(const std::vector<BackupSection>& sections, const BackupJob& job) {
    const auto run = [&] {
        if (sections.empty()) return BackupOutcome::Done;
        Runner r(sections, job);
        return r.run();
    };
    return job.errorBox ? trapped(job.procedure, run, BackupOutcome::Stopped) : trappedLogged(job.procedure, run, BackupOutcome::Stopped);
}

} // namespace qdx
