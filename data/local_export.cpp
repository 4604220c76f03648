#include "data/local_export.h"

#include "core/cp950.h"
#include "core/lean/text_lines.h"
#include "core/regular_file.h"
#include "common/files.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/safe_file.h"
#include "core/trap.h"
#include "data/backup_sections.h"
#include "data/params.h"
#include "common/conn_string.h"
#include "platform/program_paths.h"

#include <string_view>
#include <vector>

namespace qdx {
namespace {

std::vector<BackupSection> localSections() {
    struct Row {
        const char* table;
        const char* columns;
        const char* order;
    };
    static const Row rows[] = {
        {"TBLAREA", "AreaNo, AreaName, Remark", "AreaNo"},
        {"TBLINFO", "AreaNo, TblNo, TblName, TblType, TblSeat, 0 as SeqCount, DispTop, DispLeft, DispWidth, DispHeight, Remark", "AreaNo, TblNo"},
        {"MENUTYPE", "TypeNo, TypeName, Price1Cap, Price2Cap, Price3Cap, Discount, Remark", "TypeNo"},
        {"MENUITEM", "TypeNo, ItemNo, ItemName, ItemCode, ItemType, Price1, Price2, Price3, KPtype, OpenCode, ImgFile, Remark, CtrlFlag, AvailTime",
         "TypeNo, ItemNo"},
        {"MENUNOTE", "TypeNo, ListNo, ItemNote, Remark", "TypeNo, ListNo"},
        {"KPORT", "KPort, KPortType, KPortName, PrintList, PrintItem, Remark", "KPort"},
        {"MATLIST", "MatNo, MatType, MatName, MatUnit, MatPrice, Remark", "MatNo, MatName"},
        {"MATUSAGE", "MatName, ItemName, UQty1, UQty2, UQty3, Remark", "MatName, ItemName"},
        {"SHIFT", "ShiftID, ShiftName, TimeB, TimeE, Remark", "ShiftID"},
        {"RPTTIMESET", "ListNo, RptTimeName, TimeB, TimeE, Remark", "ListNo"},
        {"xxCODETYPE", "CodeType, CodeDscp, SysFlag, CodeLen", "CodeType"},
        {"xxCODE", "CodeType, Code, Dscp, Remark, ProgCode", "CodeType, Code"},
        {"xxPARAM", "ParamID, ParamName, ParamValue, Remark", "RNo"},
    };
    std::vector<BackupSection> out;
    for (const Row& r : rows) {
        BackupSection s;
        s.key = s.table = QString::fromUtf8(r.table);
        s.columns = QString::fromUtf8(r.columns);
        s.order = QString::fromUtf8(r.order);
        s.policy = SectionPolicy::KeepGoing;
        out.push_back(s);
    }
    return out;
}

} // namespace

QByteArray iniWithoutPasswords(const QByteArray& ini) {
    const std::string_view all(ini.constData(), static_cast<std::size_t>(ini.size()));
    // Lines as the INI reader takes them (a lone CR ends one too, a
    // byte-order mark in front is no part of the first); the mark stays.
    QByteArray out = withoutByteOrderMark(all).size() == all.size() ? QByteArray() : QByteArray(kByteOrderMark.data(), kByteOrderMark.size());
    bool secretSection = false;
    forEachTextLine(all, [&](const TextLine& text) {
        QByteArray line(text.text.data(), static_cast<qsizetype>(text.text.size()));
        // The marks looked for are ASCII; the view never reads a Big5 trail
        // byte as one, and a line that changes keeps the bytes of what stays.
        const QString view = asciiMarkView(line);
        const QString trimmed = view.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            // A section named like a secret ([DBPWD]) goes with its lines.
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            secretSection = isSecretParamId(trimmed.mid(1, close < 0 ? -1 : close - 1));
            if (secretSection) return;
        } else if (secretSection) {
            return;
        } else if (const qsizetype eq = view.indexOf(QLatin1Char('=')); eq >= 0) {
            if (isSecretParamId(view.left(eq))) return;   // DBPWD=, HiB2BPwd= ...
            // Any value that is a connection string loses its password items.
            const QString value = view.mid(eq + 1);
            const QString hidden = HidePassword(value);
            if (hidden != value) line = asciiMarkBytes(view.left(eq + 1) + hidden);
        }
        out += line;
        out += "\r\n";
    });
    return out;
}

bool SaveLocalData(const QString& folder, QString& errText) {
    if (folder.isEmpty() || !DirExists(folder)) {
        errText = QStringLiteral("下載目錄不存在..");
        return false;
    }
    QString errors;
    BackupJob job;
    job.procedure = QStringLiteral("SaveLocalData");
    job.errorBox = false;
    job.folder = folder;
    job.errorList = &errors;
    if (runBackup(localSections(), job) == BackupOutcome::Stopped) return false;
    const QString ini = datFolder() + QStringLiteral("/IDPARAM.INI");
    // Only a regular file is read: a FIFO at the path would hold the export.
    const FileRead read = readTextFileBytes(ini);
    if (read.status != FileRead::Status::Missing) {
        const bool copied = trappedLogged(QStringLiteral("SaveLocalData"), [&] {
            if (!read.ok()) {
                const RunError e = fileReadError(read, ini);
                throw QdxError(e.number, e.description);
            }
            writeWholeFile(folder + QStringLiteral("/QDXINI.TXT"), iniWithoutPasswords(read.bytes));
            return true;
        }, false);
        if (!copied) return false;
    }
    if (errors.isEmpty()) return true;
    errText = errors;
    return false;
}

} // namespace qdx
