#include "data/qdx6_settings.h"

#include "core/clock.h"
#include "common/customer_display.h"
#include "common/date_value.h"
#include "common/files.h"
#include "common/globals.h"
#include "core/log.h"
#include "common/port_routines.h"
#include "core/run_error.h"
#include "common/strings.h"
#include "common/sure_form.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/generic_queries.h"
#include "data/params.h"
#include "data/record_values.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"

#include <variant>

namespace qdx {

QString KPDelay, CalAmtMode, HideCheckNo, KPPrintPrice, PrintCheckSort, HideTimeMark, CurOPDate, OPDateNoBy, CurStoreID,
    SlipRemark, CurPOSID, ProdAPP, KPSplitS1item, KPSplitS2item, UseNatecCard, CustCheckType, DeductCaption, InputServID,
    InputCardType, PrintOrderNoAmt, KPPrintItemCode, BatchKey, CustApp;
double VIPPointRate = 0, KPFontSize = 0;

QString ICType, PrintPackALL, PrintOrderIN, InvE_Type, InvELog, InvE_D, UseInvE;
double FreeDrinkSet = 0;
QString InvE, InvEFolder, IDMenuTitle;
double ICPointRate = 0;
QString ReturnPassword, CheckLOITEM, CheckLOItemOn, SetOrderItemCode, OpenTableFirst, CasherNeedCard;
double CalcCashDrawerAmt = 0;
QString HelpDeskCode, CDtype, CDport, InputCustCount, ShowTableTime, ImgFilePath, PrintRptSum, HolidayCheck, EasyCardPayType,
    CheckTblTime;
double S2ItemDeductAmt = 0;
QString InputCardNo, CashDrawerPassword, InputSignID, InputCustCheck, TakeOutPriceType, TakeOutNS, TakeOutND, UseXPay,
    InvNoPrintS2, CheckSetS2;
double CheckLastOrderTime = 0;
QString UseItemReturn, CalcWeekDayNS, AutoAddS2item, AutoSet, BakPath;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The conversion rules of the loader.
QString ruleU(const char* key) {
    QString v;
    return getParamValue(QLatin1String(key), v) ? v.toUpper() : QStringLiteral("N");
}
QString ruleE(const char* key) {
    QString v;
    return getParamValue(QLatin1String(key), v) ? v.toUpper() : QString();
}
double ruleV(const char* key, double missing = 0) {
    QString v;
    return getParamValue(QLatin1String(key), v) ? Val(v) : missing;
}
QString ruleR(const char* key, const QString& missing) {
    QString v;
    return getParamValue(QLatin1String(key), v) ? v : missing;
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
    }
}
bool runs(DbConnection& db, const QString& sql) {
    try {
        db.query(sql).close();
        return true;
    } catch (const QdxError&) {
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

// Step 6: the open business day, repaired to today when OPDATE is not a date.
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

// Step 5: the customer display's type and port.
void loadCustomerDisplay() {
    const CustomerDisplaySetting display = loadCustomerDisplaySetting();
    CDtype = display.type;
    CDport = display.port;
}

} // namespace

void InitQDX6() {
    try {
        // 1.
        KPDelay = ruleE("KPDelay");
        ICType = ruleE("ICType");
        PrintPackALL = ruleE("PrintPackALL");
        FreeDrinkSet = ruleV("FreeDrinkSet");
        CalAmtMode = ruleR("CalAmtMode", QStringLiteral("1"));
        PrintOrderIN = ruleE("PrintOrderIN");
        InvE_Type = ruleE("InvE_Type");
        InvELog = ruleE("InvELog");
        InvE_D.clear();
        UseInvE = ruleE("UseInvE");

        // 2. The e-invoice station.
        InvE = reg("QDX6", "SYS", "InvE").toUpper();
        if (InvE == QLatin1String("N")) InvE.clear();
        InvEFolder = QStringLiteral("C:\\551inv\\green_inv_tran\\InvoiceData\\Receiver");
        const QString printType = reg("QDX6", "IP", "InvPrintType");
        if (printType == QLatin1String("ML01")) {
            InvE = QStringLiteral("ML");
            if (!DirExists(InvEFolder))
                confirm(QStringLiteral("盟立電子發票資料夾") + InvEFolder + QStringLiteral("找不到!"), QStringLiteral("訊息視窗"));
        } else if (printType == QLatin1String("CHT01")) {
            InvE = QStringLiteral("CHT01");
        }
        if (InvE == QLatin1String("Y") || InvE == QLatin1String("ML")) {
            InvELog.clear();
            if (UseInvE != QLatin1String("Y")) {
                UseInvE = QStringLiteral("Y");
                SetParamValue(QStringLiteral("UseInvE"), UseInvE);
            }
        } else if (InvE == QLatin1String("CHT01")) {
            InvELog.clear();
            UseInvE.clear();
            SetParamValue(QStringLiteral("UseInvE"), UseInvE);
        }

        // 3.
        InvE_D = ruleE("InvE_D");
        HideCheckNo = ruleE("HideCheckNo");
        IDMenuTitle = reg("SYS", "ID", "IDMENUTITLE");
        VIPPointRate = ruleV("VIPPointRate");
        ICPointRate = ruleV("ICPointRate");
        KPPrintPrice = ruleE("KPPrintPrice");
        ReturnPassword = ruleR("ReturnPassword", QString()).trimmed();
        CheckLOITEM = ruleU("CheckLOITEM");
        CheckLOItemOn = QStringLiteral("Y");
        SetOrderItemCode = ruleU("SetOrderItemCode");
        PrintCheckSort = ruleU("PrintCheckSort");
        OpenTableFirst = ruleU("OpenTableFirst");
        HideTimeMark = ruleU("HideTimeMark");
        CasherNeedCard = ruleU("CasherNeedCard");
        CalcCashDrawerAmt = ruleV("CalcCashDrawerAmt");

        // 4. Help-desk code.
        HelpDeskCode = QStringLiteral("R25");
        {
            RecordSet rs = requireConnection().query(QStringLiteral("Select * from xxPARAM WHERE ParamID = '.HelpDesk0800'"));
            if (!rs.eof()) HelpDeskCode = rs.text(QStringLiteral("Remark")).left(4);
        }

        // 5, 6.
        loadCustomerDisplay();
        loadBusinessDay();

        // 7.
        CurStoreID = ruleR("StoreID", ShopName);
        InputCustCount = ruleR("InputCustCount", QStringLiteral("N"));
        ShowTableTime = ruleR("ShowTableTime", QStringLiteral("N"));
        SlipRemark = ruleR("SlipRemark", CorpName);
        CurPOSID = reg("QDX6", "SYS", "POSID");
        if (CurPOSID.isEmpty()) {
            CurPOSID = QStringLiteral("WS01");
            SaveSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("POSID"), CurPOSID);
        }
        ImgFilePath = ruleR("ImgFilePath", QStringLiteral(".\\ImgFile"));
        {
            QString logo;
            if (getParamValue(QStringLiteral("LogoFile"), logo)) LogoFilePath = programFolder() + QStringLiteral("/../DAT/") + logo;
        }
        PrintRptSum = ruleU("PrintRptSum");
        ProdAPP = ruleU("ProdAPP");
        HolidayCheck = ruleU("HolidayCheck");
        KPSplitS1item = ruleU("KPSplitS1item");
        KPSplitS2item = ruleU("KPSplitS2item");

        // 8. The transit-card payment type.
        {
            const bool pg = DBType == QLatin1String("PG_SQL");
            RecordSet rs = requireConnection().query(pg ? QStringLiteral(" Select * From xxCode  WHERE upper(CodeType) = 'PAYTYPE'  And Dscp = ? ")
                                               : QStringLiteral(" Select * From xxCode  WHERE CodeType = 'PayType'  And Dscp = ? "),
                                            {QStringLiteral("悠遊卡")});
            EasyCardPayType = rs.eof() ? QString() : rs.text(QStringLiteral("Code"));
        }
        static const QStringList payTypes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QString()};
        if (!payTypes.contains(EasyCardPayType))
            confirm(QStringLiteral("悠遊卡付款別設定錯誤!") + kCrLf + QStringLiteral("需設為1/2/3/4(主要付款別)"));

        // 9, 10. The deduction caption of guest checks.
        UseNatecCard = ruleU("UseNatecCard");
        if (UseNatecCard == QLatin1String("DRU")) {
            confirm(QStringLiteral("UseNatecCard參數已不再支援!"));
            DeductCaption = QStringLiteral("Ｖ卡抵扣");
        } else {
            DeductCaption.clear();
        }
        CustCheckType = ruleR("CustCheckType", QString());
        if (CustCheckType == QLatin1String("2")) DeductCaption = QStringLiteral("紅利抵扣");
        else if (CustCheckType == QLatin1String("3")) DeductCaption = QStringLiteral("寄款抵扣");
        else if (CustCheckType == QLatin1String("4")) DeductCaption = QStringLiteral("會員抵扣");
        else if (CustCheckType == QLatin1String("8") || CustCheckType == QLatin1String("9")) DeductCaption = QStringLiteral("IC卡抵扣");
        else if (CustCheckType == QLatin1String("HGO")) DeductCaption = QStringLiteral("點數抵扣");

        // 11.
        CheckTblTime = ruleE("CheckTblTime");
        InputServID = ruleU("InputServID");
        S2ItemDeductAmt = ruleV("S2ItemDeductAmt");
        InputCardType = ruleU("InputCardType");
        InputCardNo = ruleU("InputCardNo");
        PrintOrderNoAmt = ruleU("PrintOrderNoAmt");
        KPPrintItemCode = ruleU("KPPrintItemCode");
        CashDrawerPassword = ruleR("CashDrawerPassword", QString());
        InputSignID = ruleU("InputSignID");
        InputCustCheck = ruleU("InputCustCheck");
        KPFontSize = ruleV("KPFontSize", 14);
        {
            const QString t = ruleR("TakeOutPriceType", QStringLiteral("1"));
            TakeOutPriceType = (t == QLatin1String("2") || t == QLatin1String("3")) ? t : QStringLiteral("1");
        }
        BatchKey = ruleR("BatchKey", QString());
        TakeOutNS = ruleU("TakeOutNS");
        TakeOutND = ruleU("TakeOutND");
        UseXPay = ruleU("UseXPay");
        InvNoPrintS2 = ruleU("InvNoPrintS2");
        CheckSetS2 = ruleU("CheckSetS2");
        CheckLastOrderTime = ruleV("CheckLastOrderTime");
        UseItemReturn = ruleU("UseItemReturn");
        CalcWeekDayNS = ruleU("CalcWeekDayNS");

        // 12, 13.
        CustApp = ruleE("CustApp");
        WriteLog(QStringLiteral("CustApp=") + CustApp);
        AutoAddS2item = ruleE("AutoAddS2item");
        AutoSet = ruleE("AutoSet");
        BakPath = ruleR("BakPath", QStringLiteral("C:\\QDX62_SD"));
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("fdQDX6_InitQDX6"), e.error());
        return;
    }
    // 14.
    upgradeColumns();
}

bool AutoUpdOPDate(const QDate& newDate, const QString& newOpDateText, QString& message) {
    try {
        if (ruleE("NoUpdOPDate") == QLatin1String("Y")) {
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
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("fdQDX6_AutoUpdOPDate"), e.error());
        return false;
    }
}

bool DBTableExists(DbConnection* conn, const QString& table) {
    if (!conn || !conn->isOpen()) return false;
    if (!isSqlName(table)) return false;
    return runs(*conn, QStringLiteral("Select count(*) from ") + table + QStringLiteral(" Where 1 <> 1 "));
}

bool ChkTimeFmt(const QString& timeText, int length) {
    try {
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
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("fdQDX6_ChkTimeFmt"), e.error());
        return false;
    }
}

bool FieldCheck(const QString& a, const QString& b) {
    return !a.trimmed().isEmpty() && a.trimmed() == b.trimmed();
}

QList<Qdx6SettingValue> qdx6SettingList() {
    using Ref = std::variant<const QString*, const double*>;
    struct Item {
        const char* name;
        Ref ref;
        bool secret;
    };
    static const Item items[] = {
        {"KPDelay", &KPDelay, false}, {"ICType", &ICType, false}, {"PrintPackALL", &PrintPackALL, false},
        {"FreeDrinkSet", &FreeDrinkSet, false}, {"CalAmtMode", &CalAmtMode, false}, {"PrintOrderIN", &PrintOrderIN, false},
        {"InvE_Type", &InvE_Type, false}, {"InvELog", &InvELog, false}, {"UseInvE", &UseInvE, false}, {"InvE", &InvE, false},
        {"InvEFolder", &InvEFolder, false}, {"InvE_D", &InvE_D, false}, {"HideCheckNo", &HideCheckNo, false},
        {"IDMenuTitle", &IDMenuTitle, false}, {"VIPPointRate", &VIPPointRate, false}, {"ICPointRate", &ICPointRate, false},
        {"KPPrintPrice", &KPPrintPrice, false}, {"ReturnPassword", &ReturnPassword, true}, {"CheckLOITEM", &CheckLOITEM, false},
        {"CheckLOItemOn", &CheckLOItemOn, false}, {"SetOrderItemCode", &SetOrderItemCode, false},
        {"PrintCheckSort", &PrintCheckSort, false}, {"OpenTableFirst", &OpenTableFirst, false},
        {"HideTimeMark", &HideTimeMark, false}, {"CasherNeedCard", &CasherNeedCard, false},
        {"CalcCashDrawerAmt", &CalcCashDrawerAmt, false}, {"HelpDeskCode", &HelpDeskCode, false}, {"CDtype", &CDtype, false},
        {"CDport", &CDport, false}, {"CurOPDate", &CurOPDate, false}, {"OPDateNoBy", &OPDateNoBy, false},
        {"CurStoreID", &CurStoreID, false}, {"InputCustCount", &InputCustCount, false}, {"ShowTableTime", &ShowTableTime, false},
        {"SlipRemark", &SlipRemark, false}, {"CurPOSID", &CurPOSID, false}, {"ImgFilePath", &ImgFilePath, false},
        {"LogoFilePath", &LogoFilePath, false}, {"PrintRptSum", &PrintRptSum, false}, {"ProdAPP", &ProdAPP, false},
        {"HolidayCheck", &HolidayCheck, false}, {"KPSplitS1item", &KPSplitS1item, false}, {"KPSplitS2item", &KPSplitS2item, false},
        {"EasyCardPayType", &EasyCardPayType, false}, {"UseNatecCard", &UseNatecCard, false},
        {"CustCheckType", &CustCheckType, false}, {"DeductCaption", &DeductCaption, false}, {"CheckTblTime", &CheckTblTime, false},
        {"InputServID", &InputServID, false}, {"S2ItemDeductAmt", &S2ItemDeductAmt, false},
        {"InputCardType", &InputCardType, false}, {"InputCardNo", &InputCardNo, false},
        {"PrintOrderNoAmt", &PrintOrderNoAmt, false}, {"KPPrintItemCode", &KPPrintItemCode, false},
        {"CashDrawerPassword", &CashDrawerPassword, true}, {"InputSignID", &InputSignID, false},
        {"InputCustCheck", &InputCustCheck, false}, {"KPFontSize", &KPFontSize, false},
        {"TakeOutPriceType", &TakeOutPriceType, false}, {"BatchKey", &BatchKey, false}, {"TakeOutNS", &TakeOutNS, false},
        {"TakeOutND", &TakeOutND, false}, {"UseXPay", &UseXPay, false}, {"InvNoPrintS2", &InvNoPrintS2, false},
        {"CheckSetS2", &CheckSetS2, false}, {"CheckLastOrderTime", &CheckLastOrderTime, false},
        {"UseItemReturn", &UseItemReturn, false}, {"CalcWeekDayNS", &CalcWeekDayNS, false}, {"CustApp", &CustApp, false},
        {"AutoAddS2item", &AutoAddS2item, false}, {"AutoSet", &AutoSet, false}, {"BakPath", &BakPath, false},
    };
    QList<Qdx6SettingValue> out;
    for (const Item& it : items) {
        QString text;
        if (const auto* s = std::get_if<const QString*>(&it.ref)) text = **s;
        else text = QString::number(*std::get<const double*>(it.ref), 'g', 15);
        if (it.secret && !text.isEmpty()) text = QStringLiteral("***");
        out.append({QLatin1String(it.name), text});
    }
    return out;
}

} // namespace qdx
