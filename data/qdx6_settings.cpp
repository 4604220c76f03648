#include "data/qdx6_settings.h"

#include "core/clock.h"
#include "common/customer_display.h"
#include "common/date_value.h"
#include "common/files.h"
#include "common/globals.h"
#include "core/flag.h"
#include "core/log.h"
#include "common/port_routines.h"
#include "core/run_error.h"
#include "common/strings.h"
#include "common/sure_form.h"
#include "core/ui.h"
#include "core/val.h"
#include "core/trap.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/generic_queries.h"
#include "data/params.h"
#include "data/record_values.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"

#include <variant>

namespace qdx {

QDX_QDX6_SETTINGS(QDX_SETTING_DEFINE, QDX_SETTING_NONE, QDX_SETTING_NONE)

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A switch of xxPARAM, on for "Y" in either case.
bool paramFlag(const char* key) {
    QString v;
    return getParamValue(QLatin1String(key), v) && flagOnAnyCase(v);
}

QString reg(const char* app, const char* section, const char* key) {
    return GetSetting(QLatin1String(app), QLatin1String(section), QLatin1String(key));
}

// The loader's notices go through the confirmation window (OK and Cancel);
// the loading goes on whatever the answer.
void confirm(const QString& text, const QString& title = QString()) { frmSure().SHOWMSG(text, title); }

// Column upgrades run with every error ignored: a column that is already
// right makes its statement fail harmlessly.
void tryRun(DbConnection& db, const QString& sql) {
    try {
        db.execute(sql);
    } catch (const QdxError&) {
        // A column already right fails harmlessly; nothing is recorded.
    }
}
bool runs(DbConnection& db, const QString& sql) {
    try {
        db.query(sql).close();
        return true;
    } catch (const QdxError&) {
        // A statement that fails answers no; nothing is recorded.
        return false;
    }
}

void upgradeColumns() {
    if (!DBConn || !DBConn->isOpen()) return;
    DbConnection& db = *DBConn;
    const bool pg = DBType == QLatin1String("PG_SQL");
    tryRun(db, pg ? QStringLiteral("Alter Table MATLIST Alter Column MatType TYPE Varchar(20) ")
                  : QStringLiteral("Alter Table MATLIST Alter Column MatType NVarchar(20) NULL "));
    if (runs(db, QStringLiteral("Select * from vippointi  Where 1 <> 1 ")) &&
        !runs(db, QStringLiteral("Select oldvipno from vippointi  Where 1 <> 1 ")))
        tryRun(db, pg ? QStringLiteral("ALTER TABLE vippointi ADD COLUMN oldvipno varchar(15) NULL")
                      : QStringLiteral("ALTER TABLE VIPPointI ADD OldVIPNo nvarChar(15) NULL "));
    tryRun(db, pg ? QStringLiteral("Alter Table vcardlog Alter Column cardno TYPE varchar(30) ")
                  : QStringLiteral("Alter Table vcardlog Alter Column cardno nvarchar(30) NULL"));
    tryRun(db, pg ? QStringLiteral("Alter Table vcardlog Alter Column remark TYPE varchar(120) ")
                  : QStringLiteral("Alter Table vcardlog Alter Column remark nvarchar(120) NULL"));
}

// The open business day, repaired to today when OPDATE is not a date.
void loadBusinessDay() {
    QString v;
    getParamValue(QStringLiteral("OPDATE"), v);
    QDate day;
    if (const std::optional<QDateTime> dt = dateValueOf(QVariant(v))) day = dt->date();
    if (day.isValid()) {
        CurOPDate = day.toString(QStringLiteral("yyyy/MM/dd"));
    } else {
        day = Today();
        CurOPDate = day.toString(QStringLiteral("yyyy/MM/dd"));
        SetParamValue(QStringLiteral("OPDATE"), CurOPDate);
        MsgText = QStringLiteral("營業日期設定錯誤") + kCrLf + QStringLiteral("重設為: ") + CurOPDate;
        MsgBox(MsgText, vbExclamation);
        WriteLog(MsgText);
    }
    OPDateNoBy = day.toString(QStringLiteral("yyyyMMdd"));
}

// The customer display's type and port, by the rule the pole display shares.
void loadCustomerDisplay() {
    const CustomerDisplaySetting display = loadCustomerDisplaySetting();
    CDtype = display.type;
    CDport = display.port;
}

void clearInvoiceDay() { InvE_D.clear(); }

// The e-invoice station: the print type may name another station, and a
// station that prints invoices itself decides UseInvE (written back).
void loadInvoiceStation() {
    if (InvE == QLatin1String("N")) InvE.clear();
    const QString printType = reg("QDX6", "IP", "InvPrintType");
    if (printType == QLatin1String("ML01")) {
        InvE = QStringLiteral("ML");
        if (!DirExists(InvEFolder))
            confirm(QStringLiteral("盟立電子發票資料夾") + InvEFolder + QStringLiteral("找不到!"), QStringLiteral("訊息視窗"));
    } else if (printType == QLatin1String("CHT01")) {
        InvE = QStringLiteral("CHT01");
    }
    if (flagOn(InvE) || InvE == QLatin1String("ML")) {
        InvELog.clear();
        if (!flagOn(UseInvE)) {
            UseInvE = QStringLiteral("Y");
            SetParamValue(QStringLiteral("UseInvE"), UseInvE);
        }
    } else if (InvE == QLatin1String("CHT01")) {
        InvELog.clear();
        UseInvE.clear();
        SetParamValue(QStringLiteral("UseInvE"), UseInvE);
    }
}

void loadHelpDeskCode() {
    RecordSet rs = requireConnection().query(QStringLiteral("Select * from xxPARAM WHERE ParamID = '.HelpDesk0800'"));
    if (!rs.eof()) HelpDeskCode = rs.text(QStringLiteral("Remark")).left(4);
}

void saveDefaultStationId() {
    if (!CurPOSID.isEmpty()) return;
    CurPOSID = QStringLiteral("WS01");
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("POSID"), CurPOSID);
}

// The logo is replaced only when LogoFile is set; InitGlobal's stands otherwise.
void loadLogoFile() {
    QString logo;
    if (getParamValue(QStringLiteral("LogoFile"), logo)) LogoFilePath = programFolder() + QStringLiteral("/../DAT/") + logo;
}

// The payment type of the transit card; a type other than the four main
// ones is kept but shown as a fault.
void loadTransitCardPayType() {
    const bool pg = DBType == QLatin1String("PG_SQL");
    {
        RecordSet rs = requireConnection().query(pg ? QStringLiteral(" Select * From xxCode  WHERE upper(CodeType) = 'PAYTYPE'  And Dscp = ? ")
                                                    : QStringLiteral(" Select * From xxCode  WHERE CodeType = 'PayType'  And Dscp = ? "),
                                                 {QStringLiteral("悠遊卡")});
        EasyCardPayType = rs.eof() ? QString() : rs.text(QStringLiteral("Code"));
    }
    static const QStringList payTypes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QString()};
    if (!payTypes.contains(EasyCardPayType))
        confirm(QStringLiteral("悠遊卡付款別設定錯誤!") + kCrLf + QStringLiteral("需設為1/2/3/4(主要付款別)"));
}

// The deduction caption of guest checks: first from the card option, then
// from the check type, which wins when it names one.
void captionOfNatecCard() {
    if (UseNatecCard == QLatin1String("DRU")) {
        confirm(QStringLiteral("UseNatecCard參數已不再支援!"));
        DeductCaption = QStringLiteral("Ｖ卡抵扣");
    } else {
        DeductCaption.clear();
    }
}

void captionOfCheckType() {
    if (CustCheckType == QLatin1String("2")) DeductCaption = QStringLiteral("紅利抵扣");
    else if (CustCheckType == QLatin1String("3")) DeductCaption = QStringLiteral("寄款抵扣");
    else if (CustCheckType == QLatin1String("4")) DeductCaption = QStringLiteral("會員抵扣");
    else if (CustCheckType == QLatin1String("8") || CustCheckType == QLatin1String("9")) DeductCaption = QStringLiteral("IC卡抵扣");
    else if (CustCheckType == QLatin1String("HGO")) DeductCaption = QStringLiteral("點數抵扣");
}

void logCustomerEdition() { WriteLog(QStringLiteral("CustApp=") + CustApp); }

// "2" and "3" as stored; anything else is price type 1.
QVariant ruleTakeOutPriceType(const StoredText& stored, const QVariant& fallback) {
    const QString t = ruleText(stored, fallback).toString();
    return (t == QLatin1String("2") || t == QLatin1String("3")) ? t : QStringLiteral("1");
}

const SettingRow kRows[] = {QDX_QDX6_SETTINGS(QDX_SETTING_ROW, QDX_SETTING_STEP_ROW, QDX_SETTING_SHOWN_ROW)};

} // namespace

void InitQDX6() {
    const bool loaded = trapped(QStringLiteral("fdQDX6_InitQDX6"), [] {
        loadSettingRows(kRows, [](const SettingSource& source) -> StoredText {
            if (source.kind == SettingSource::Registry) return readRegistrySetting(source);
            QString v;
            return getParamValue(QLatin1String(source.key), v) ? StoredText(v) : StoredText();
        });
        return true;
    }, false);
    if (loaded) upgradeColumns();
}

bool AutoUpdOPDate(const QDate& newDate, const QString& newOpDateText, QString& message) {
    return trapped(QStringLiteral("fdQDX6_AutoUpdOPDate"), [&] {
        if (paramFlag("NoUpdOPDate")) {
            message = QStringLiteral("參數NoUpdOPDate設Y, 不調整營業日:") + newDate.toString(QStringLiteral("yyyy/MM/dd"));
            return false;
        }
        // No day, no move: the checks below would find nothing for it and
        // OPDATE would take a text that names no day.
        if (!newDate.isValid())
            throw QdxError(13, QStringLiteral("Type mismatch: the new business day is no date (") + newOpDateText + QLatin1Char(')'));
        DbConnection& db = requireConnection();
        {
            RecordSet rs = db.query(QStringLiteral("SELECT OrderPID FROM ORDERH WHERE OPDate is NULL "));
            if (!rs.eof()) {
                message = QStringLiteral("營業日有問題, 還有資料未結算, 無法自動更新營業日期");
                return false;
            }
        }
        {
            // The whole day: a stored business day may carry a time of day.
            RecordSet rs = db.query(QStringLiteral("SELECT OrderPID FROM ORDERH WHERE ") + onDayTerm(QStringLiteral("OPDate")),
                                    onDayValues(newDate));
            if (!rs.eof()) {
                message = QStringLiteral("電腦營業日期有營業資料, 無法自動更新營業日期");
                return false;
            }
        }
        const qint64 n = db.execute(QStringLiteral("UPDATE xxPARAM SET ParamValue = ? , Remark = ? , UpdDate = ") + SQLNow +
                                        QStringLiteral(" WHERE ParamID = 'OPDATE' "),
                                    {trimSpaces(newOpDateText), trimSpaces(CurUserID)});
        if (n >= 1) return true;
        message = QStringLiteral("寫入系統參數失敗, 無法自動更新營業日期");
        return false;
    }, false);
}

bool DBTableExists(DbConnection* conn, const QString& table) {
    if (!conn || !conn->isOpen()) return false;
    if (!isSqlName(table)) return false;
    return runs(*conn, QStringLiteral("Select count(*) from ") + table + QStringLiteral(" Where 1 <> 1 "));
}

bool ChkTimeFmt(const QString& timeText, int length) {
    return trapped(QStringLiteral("fdQDX6_ChkTimeFmt"), [&] {
        if (timeText.size() != length) return false;
        QString hh, mm, ss;
        switch (length) {
        case 4: hh = timeText.left(2); mm = timeText.right(2); break;
        case 5: hh = timeText.left(2); mm = timeText.right(2); break;
        case 8: hh = timeText.left(2); mm = timeText.mid(3, 2); ss = timeText.mid(6, 2); break;
        default: return false;
        }
        // Each part is two digits (" 9" or "1a" is no time).
        const auto twoDigits = [](const QString& s) {
            return s.size() == 2 && s.at(0).isDigit() && s.at(1).isDigit() && s.at(0).unicode() < 128 && s.at(1).unicode() < 128;
        };
        if (!twoDigits(hh) || !twoDigits(mm) || (length == 8 && !twoDigits(ss))) return false;
        if (hh.toInt() > 23 || mm.toInt() > 59) return false;
        return length != 8 || ss.toInt() <= 59;
    }, false);
}

bool FieldCheck(const QString& a, const QString& b) {
    return !a.trimmed().isEmpty() && a.trimmed() == b.trimmed();
}

QList<Qdx6SettingValue> qdx6SettingList() {
    return settingListing(kRows);
}

} // namespace qdx
