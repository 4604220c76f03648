#include "data/transfer_files.h"

#include "core/clock.h"
#include "common/files.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "common/strings.h"
#include "data/ap_log.h"
#include "data/backup_sections.h"
#include "data/backups.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "data/table_csv.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace qdx {
namespace {

QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder + name : folder + QLatin1Char('/') + name;
}

struct InvEFile {
    const char* procedure;
    const char* table;
    const char* columns;
    const char* dayColumn;
    QString (*name)(const QDate&, const QString&);
};

// One SQL-literal CSV file of a day's rows of an e-invoice table, then the
// removal of the file the same routine wrote for an earlier day.
void invEDayFile(const InvEFile& kind, const QVariant& day, const QString& folder, const QDate& earlier) {
    const QString proc = QString::fromUtf8(kind.procedure);
    QString dir;
    const bool written = trapped(proc, [&] {
        const QDate d = dateOf(day);
        if (!d.isValid()) throw QdxError(13, QStringLiteral("Type mismatch: the day \"%1\" is not a date").arg(day.toString()));
        if (!isSafeNamePart(CurStoreID)) {
            LogError(proc, unsafeNameError(QStringLiteral("store code"), CurStoreID).error());
            return false;
        }
        DbConnection& conn = requireConnection();
        const QString columns = QString::fromUtf8(kind.columns);
        const QString table = QString::fromUtf8(kind.table);
        RecordSet rs = conn.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY RNo").arg(columns, table, QString::fromUtf8(kind.dayColumn)),
                                  {d.toString(QStringLiteral("yyyy/MM/dd"))});
        dir = DirExists(datFolder()) ? datFolder() : folder;
        SaveRST2CSV(rs, joinPath(dir, kind.name(d, CurStoreID)), false, table, csvColumnsNamed(table, selectListNames(columns), {}));
        return true;
    }, false);
    if (!written) return;
    // Errors are ignored from here on.
    QFile::remove(joinPath(dir, kind.name(earlier, CurStoreID)));
}

bool endsWithTxt(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 4 && ::strcasecmp(name + n - 4, ".txt") == 0;
}

// Removes the regular files "*.txt" (any letter case) of the folder `name`
// inside `parent`. The back-up folder is shared, so nothing is removed
// through a link: the folder is opened without following a link at its
// name (a link there is refused with an error record), and only regular
// files in it are removed (a link named *.txt, a folder or a FIFO stays).
// Other failures are passed over, as a missing folder is.
void emptyDayFolder(const QString& parent, const QString& name, const QString& proc) {
    const int parentFd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return;
    const int fd = ::openat(parentFd, QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int openErr = errno;
    struct stat st {};
    const bool isLink = fd < 0 && ::fstatat(parentFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(st.st_mode);
    ::close(parentFd);
    if (fd < 0) {
        if (isLink || openErr == ELOOP)
            LogError(proc, RunError{ErrPathFileAccess, joinPath(parent, name) +
                                                           QStringLiteral(": a symbolic link, not a folder; no file removed")});
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!endsWithTxt(entry->d_name)) continue;
        struct stat fst {};
        if (::fstatat(::dirfd(dir), entry->d_name, &fst, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(fst.st_mode)) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

QString invEBackupName(const QDate& day, const QString& store) {
    return QStringLiteral("InvD") + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') + store + QStringLiteral(".txt");
}

QString invELogBackupName(const QDate& day, const QString& store) {
    return QStringLiteral("InvL") + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') + store + QStringLiteral(".txt");
}

void DailyInvEBakup(const QVariant& day, const QString& folder) {
    static const InvEFile kind{"fdQDX6_DailyInvEBakup", "InvE", "OPDate, InvNo, ListNo, LineType, LineText, Remark, POSID, StoreID, FileDate",
                               "OPDate", invEBackupName};
    const QDate d = dateOf(day);
    invEDayFile(kind, day, folder, d.addDays(-200));
    if (!d.isValid() || !isSafeNamePart(CurStoreID)) return;
    // Tomorrow's day folder is emptied for the next day's files.
    const QString bakDir = GetSetting(QStringLiteral("QDX6"), QStringLiteral("IP"), QStringLiteral("InvE_BakDir"));
    if (bakDir.isEmpty()) return;
    emptyDayFolder(bakDir, QString::number(Today().addDays(1).day()), QString::fromUtf8(kind.procedure));
}

void GenInvElogBakup(const QVariant& day, const QString& folder) {
    static const InvEFile kind{"fdQDX6_GenInvElogBakup", "InvELog", "LogDate, CheckNo, InvNo, BNO, ListNo, LineText, POSID, UserID, Remark, FileDate",
                               "LogDate", invELogBackupName};
    invEDayFile(kind, day, folder, dateOf(day).addMonths(-1));
}

bool GenPOFile(const QString& folder, const QString& orderNo) {
    const QString proc = QStringLiteral("GenPOFile");
    if (folder.isEmpty() || !DirExists(folder)) return false;
    if (!isSafeNamePart(orderNo) || !isSafeNamePart(CurStoreID)) {
        LogError(proc, unsafeNameError(isSafeNamePart(orderNo) ? QStringLiteral("store code") : QStringLiteral("order number"),
                                   isSafeNamePart(orderNo) ? CurStoreID : orderNo).error());
        return false;
    }
    // An older file of the order stays until the new one replaces it whole:
    // a write that fails (a full disk) leaves it as it was.
    const QString path = joinPath(folder, QStringLiteral("PO") + orderNo + QLatin1Char('_') + CurStoreID + QStringLiteral(".txt"));
    std::vector<BackupSection> sections(2);
    sections[0].key = sections[0].table = QStringLiteral("PO_H");
    sections[0].columns = QStringLiteral(
        "SourceID, OrderType, OrderNo, OrderDate, AreaCode, CustName, VIPNo, Addr, TEL1, TEL2, UBNo, INVCustName, INVType, PayType, "
        "ShipDate, ShipTime, ShipCustName, ShipAddr, ShipTerm, ShipTEL1, ShipTEL2, Discount, MiscAmt, PayedAmt, Amt, INVMark, ClearMark, "
        "Status, Remark, POSID, UserID, UpdUserID, StoreID, FileDate, UpdDate");
    sections[0].condition = QStringLiteral("OrderNo = {arg}");
    sections[0].order = QStringLiteral("RNo");
    sections[0].requiresRows = true;
    sections[1].key = sections[1].table = QStringLiteral("PO_I");
    sections[1].columns = QStringLiteral(
        "SourceID, OrderType, OrderNo, OrderDate, AreaCode, ShipDate, ShipTime, PayType, ListNo, TypeNo, TypeName, ItemName, Price, "
        "PriceType, PriceCap, Qty, Amt, KPType, ItemType, ItemCode, DelMark, Remark, POSID, UserID, UpdUserID, StoreID, FileDate, UpdDate");
    sections[1].condition = QStringLiteral("OrderNo = {arg}");
    sections[1].order = QStringLiteral("RNo");
    BackupJob job;
    job.procedure = proc;
    job.arg = orderNo;
    job.file = path;
    const BackupOutcome out = runBackup(sections, job);
    if (out == BackupOutcome::NoRows) {
        // The order is gone: the receiving system deletes it.
        trapped(proc, [&] {
            std::unique_ptr<SafeFileWriter> f = openTextOut(path, false);
            writeTextLine(f->device(), QStringLiteral("TABLECSV_DELETE"));
            f->commit();
        });
        return false;
    }
    return out == BackupOutcome::Done;
}

void genUpdPOFiles(const QVariant& day, const QString& handOver) {
    const QString proc = QStringLiteral("genUpdPOFiles");
    trapped(proc, [&] {
        if (!dateOf(day).isValid()) throw QdxError(13, QStringLiteral("Type mismatch: the day \"%1\" is not a date").arg(day.toString()));
        RecordSet rs = requireConnection().queryStatic(
            QStringLiteral("SELECT OrderNo FROM PO_H WHERE ") + onDayTerm(QStringLiteral("UpdDate")) + QStringLiteral(" ORDER BY OrderNo"),
            onDayValues(day));
        const QString dat = datFolder();
        for (; !rs.eof(); rs.moveNext()) {
            const QString orderNo = rs.text(0);
            if (!GenPOFile(dat, orderNo)) {
                MsgText = QStringLiteral("GenPOFile失敗:") + orderNo;
                WriteAPLog(programId(), QStringLiteral("日結備份PO檔"), MsgText, dat);
                continue;
            }
            // The hand-over copy replaces the older one whole, so a copy
            // that fails keeps it; its failures are not reported.
            const QString name = QStringLiteral("PO") + orderNo + QLatin1Char('_') + CurStoreID + QStringLiteral(".txt");
            const QString poDir = joinPath(handOver, QStringLiteral("PO"));
            QDir().mkpath(poDir);
            const FileRead made = readRegularFile(joinPath(dat, name));
            if (!made.ok()) continue;
            try {
                writeWholeFile(joinPath(poDir, name), made.bytes);
            } catch (const QdxError&) {
                // Not reported: the hand-over folder keeps its older copy.
            }
        }
    });
}

} // namespace qdx
