// The parameter-table settings of the suite's programs, loaded once at start
// by InitQDX6 from xxPARAM and a few per-user settings, after the shared
// connection is open and InitGlobal has run. Each lives as long as the
// program, is named after its parameter key unless noted, and is read-only
// for everything but the loader. Until InitQDX6 runs every value is empty
// (numbers 0) and the features that test them stay off.
//
// Each row of the list below is a setting: its C++ type and name, where its
// text is stored, the rule that makes the value and the default of a missing
// text (rules in common/settings_table.h; as letters: U ruleFlag, E ruleUpper,
// V ruleNumber, R ruleText). STEP rows are loader steps that run where they
// stand, after the rows above them; SHOWN rows list a setting of InitGlobal
// that a step may replace. A new setting is one SETTING line.
#pragma once

#include "common/settings_table.h"

#include <QDate>
#include <QList>
#include <QString>

// clang-format off
#define QDX_QDX6_SETTINGS(SETTING, STEP, SHOWN) \
    SETTING(QString, KPDelay,          fromParam("KPDelay"),          ruleUpper,  "",  Listed) /* "Y"/"TO": delayed kitchen prints are held back */ \
    SETTING(QString, ICType,           fromParam("ICType"),           ruleUpper,  "",  Listed) \
    SETTING(QString, PrintPackALL,     fromParam("PrintPackALL"),     ruleUpper,  "",  Listed) \
    SETTING(double,  FreeDrinkSet,     fromParam("FreeDrinkSet"),     ruleNumber, 0,   Listed) \
    SETTING(QString, CalAmtMode,       fromParam("CalAmtMode"),       ruleText,   "1", Listed) /* rounding of slip totals ("2" half up) */ \
    SETTING(QString, PrintOrderIN,     fromParam("PrintOrderIN"),     ruleUpper,  "",  Listed) \
    SETTING(QString, InvE_Type,        fromParam("InvE_Type"),        ruleUpper,  "",  Listed) \
    SETTING(QString, InvELog,          fromParam("InvELog"),          ruleUpper,  "",  Listed) \
    STEP(clearInvoiceDay)                                                                    /* InvE_D empty until loaded below */ \
    SETTING(QString, UseInvE,          fromParam("UseInvE"),          ruleUpper,  "",  Listed) \
    SETTING(QString, InvE,             fromRegistry("QDX6", "SYS", "InvE"), ruleUpper, "", Listed) /* e-invoice station, with InvPrintType below */ \
    SETTING(QString, InvEFolder,       fixedValue,                    ruleText,   "C:\\551inv\\green_inv_tran\\InvoiceData\\Receiver", Listed) \
    STEP(loadInvoiceStation)                                                                 /* QDX6/IP/InvPrintType; may rewrite UseInvE */ \
    SETTING(QString, InvE_D,           fromParam("InvE_D"),           ruleUpper,  "",  Listed) \
    SETTING(QString, HideCheckNo,      fromParam("HideCheckNo"),      ruleUpper,  "",  Listed) \
    SETTING(QString, IDMenuTitle,      fromRegistry("SYS", "ID", "IDMENUTITLE"), ruleText, "", Listed) \
    SETTING(double,  VIPPointRate,     fromParam("VIPPointRate"),     ruleNumber, 0,   Listed) \
    SETTING(double,  ICPointRate,      fromParam("ICPointRate"),      ruleNumber, 0,   Listed) \
    SETTING(QString, KPPrintPrice,     fromParam("KPPrintPrice"),     ruleUpper,  "",  Listed) \
    SETTING(QString, ReturnPassword,   fromParam("ReturnPassword"),   ruleTrimmed, "", Masked) /* a secret: never logged */ \
    SETTING(QString, CheckLOITEM,      fromParam("CheckLOITEM"),      ruleFlag,   "",  Listed) \
    SETTING(QString, CheckLOItemOn,    fixedValue,                    ruleText,   "Y", Listed) \
    SETTING(QString, SetOrderItemCode, fromParam("SetOrderItemCode"), ruleFlag,   "",  Listed) \
    SETTING(QString, PrintCheckSort,   fromParam("PrintCheckSort"),   ruleFlag,   "",  Listed) \
    SETTING(QString, OpenTableFirst,   fromParam("OpenTableFirst"),   ruleFlag,   "",  Listed) \
    SETTING(QString, HideTimeMark,     fromParam("HideTimeMark"),     ruleFlag,   "",  Listed) \
    SETTING(QString, CasherNeedCard,   fromParam("CasherNeedCard"),   ruleFlag,   "",  Listed) \
    SETTING(double,  CalcCashDrawerAmt, fromParam("CalcCashDrawerAmt"), ruleNumber, 0, Listed) \
    SETTING(QString, HelpDeskCode,     fixedValue,                    ruleText,   "R25", Listed) \
    STEP(loadHelpDeskCode)                                                                   /* the first 4 characters of .HelpDesk0800's Remark */ \
    SETTING(QString, CDtype,           setByStep,                     nullptr,    "",  Listed) /* customer display: QDX6/CD/CDtype */ \
    SETTING(QString, CDport,           setByStep,                     nullptr,    "",  Listed) /* and QDX6/CD/CDport */ \
    STEP(loadCustomerDisplay) \
    SETTING(QString, CurOPDate,        setByStep,                     nullptr,    "",  Listed) /* OPDATE as "YYYY/MM/DD" (repaired to today when not a date) */ \
    SETTING(QString, OPDateNoBy,       setByStep,                     nullptr,    "",  Listed) /* the same day as "YYYYMMDD" */ \
    STEP(loadBusinessDay) \
    SETTING(QString, CurStoreID,       fromParam("StoreID"),          ruleText,   ShopName, Listed) \
    SETTING(QString, InputCustCount,   fromParam("InputCustCount"),   ruleText,   "N", Listed) \
    SETTING(QString, ShowTableTime,    fromParam("ShowTableTime"),    ruleText,   "N", Listed) \
    SETTING(QString, SlipRemark,       fromParam("SlipRemark"),       ruleText,   CorpName, Listed) \
    SETTING(QString, CurPOSID,         fromRegistry("QDX6", "SYS", "POSID"), ruleText, "", Listed) /* "WS01" when empty (written back) */ \
    STEP(saveDefaultStationId) \
    SETTING(QString, ImgFilePath,      fromParam("ImgFilePath"),      ruleText,   ".\\ImgFile", Listed) \
    SHOWN(LogoFilePath)                                                                      /* replaced when LogoFile is found */ \
    STEP(loadLogoFile) \
    SETTING(QString, PrintRptSum,      fromParam("PrintRptSum"),      ruleFlag,   "",  Listed) \
    SETTING(QString, ProdAPP,          fromParam("ProdAPP"),          ruleFlag,   "",  Listed) \
    SETTING(QString, HolidayCheck,     fromParam("HolidayCheck"),     ruleFlag,   "",  Listed) \
    SETTING(QString, KPSplitS1item,    fromParam("KPSplitS1item"),    ruleFlag,   "",  Listed) \
    SETTING(QString, KPSplitS2item,    fromParam("KPSplitS2item"),    ruleFlag,   "",  Listed) \
    SETTING(QString, EasyCardPayType,  setByStep,                     nullptr,    "",  Listed) /* xxCODE PayType whose Dscp is 悠遊卡 */ \
    STEP(loadTransitCardPayType) \
    SETTING(QString, UseNatecCard,     fromParam("UseNatecCard"),     ruleFlag,   "",  Listed) \
    STEP(captionOfNatecCard) \
    SETTING(QString, CustCheckType,    fromParam("CustCheckType"),    ruleText,   "",  Listed) \
    SETTING(QString, DeductCaption,    setByStep,                     nullptr,    "",  Listed) /* from UseNatecCard and CustCheckType */ \
    STEP(captionOfCheckType) \
    SETTING(QString, CheckTblTime,     fromParam("CheckTblTime"),     ruleUpper,  "",  Listed) \
    SETTING(QString, InputServID,      fromParam("InputServID"),      ruleFlag,   "",  Listed) \
    SETTING(double,  S2ItemDeductAmt,  fromParam("S2ItemDeductAmt"),  ruleNumber, 0,   Listed) \
    SETTING(QString, InputCardType,    fromParam("InputCardType"),    ruleFlag,   "",  Listed) \
    SETTING(QString, InputCardNo,      fromParam("InputCardNo"),      ruleFlag,   "",  Listed) \
    SETTING(QString, PrintOrderNoAmt,  fromParam("PrintOrderNoAmt"),  ruleFlag,   "",  Listed) \
    SETTING(QString, KPPrintItemCode,  fromParam("KPPrintItemCode"),  ruleFlag,   "",  Listed) \
    SETTING(QString, CashDrawerPassword, fromParam("CashDrawerPassword"), ruleText, "", Masked) /* a secret: never logged */ \
    SETTING(QString, InputSignID,      fromParam("InputSignID"),      ruleFlag,   "",  Listed) \
    SETTING(QString, InputCustCheck,   fromParam("InputCustCheck"),   ruleFlag,   "",  Listed) \
    SETTING(double,  KPFontSize,       fromParam("KPFontSize"),       ruleNumber, 14,  Listed) \
    SETTING(QString, TakeOutPriceType, fromParam("TakeOutPriceType"), ruleTakeOutPriceType, "1", Listed) /* "1", or "2"/"3" as stored */ \
    SETTING(QString, BatchKey,         fromParam("BatchKey"),         ruleText,   "",  Listed) \
    SETTING(QString, TakeOutNS,        fromParam("TakeOutNS"),        ruleFlag,   "",  Listed) \
    SETTING(QString, TakeOutND,        fromParam("TakeOutND"),        ruleFlag,   "",  Listed) \
    SETTING(QString, UseXPay,          fromParam("UseXPay"),          ruleFlag,   "",  Listed) \
    SETTING(QString, InvNoPrintS2,     fromParam("InvNoPrintS2"),     ruleFlag,   "",  Listed) \
    SETTING(QString, CheckSetS2,       fromParam("CheckSetS2"),       ruleFlag,   "",  Listed) \
    SETTING(double,  CheckLastOrderTime, fromParam("CheckLastOrderTime"), ruleNumber, 0, Listed) \
    SETTING(QString, UseItemReturn,    fromParam("UseItemReturn"),    ruleFlag,   "",  Listed) \
    SETTING(QString, CalcWeekDayNS,    fromParam("CalcWeekDayNS"),    ruleFlag,   "",  Listed) \
    SETTING(QString, CustApp,          fromParam("CustApp"),          ruleUpper,  "",  Listed) /* customer edition, empty: standard */ \
    STEP(logCustomerEdition) \
    SETTING(QString, AutoAddS2item,    fromParam("AutoAddS2item"),    ruleUpper,  "",  Listed) \
    SETTING(QString, AutoSet,          fromParam("AutoSet"),          ruleUpper,  "",  Listed) \
    SETTING(QString, BakPath,          fromParam("BakPath"),          ruleText,   "C:\\QDX62_SD", Listed)
// clang-format on

namespace qdx {

QDX_QDX6_SETTINGS(QDX_SETTING_DECLARE, QDX_SETTING_NONE, QDX_SETTING_NONE)

// Loads every setting above in the classic order, repairs the business day,
// prepares the customer display port and brings four columns up to date.
void InitQDX6();

// Moves OPDATE to `newOpDateText` when nothing of the open day is left
// unsettled; False with the reason in `message` otherwise.
bool AutoUpdOPDate(const QDate& newDate, const QString& newOpDateText, QString& message);

// True when the table can be queried on the connection (nothing is logged).
bool DBTableExists(class DbConnection* conn, const QString& table);

// True when the text is a valid time of the given length: 4 "HHMM",
// 5 "HH:MM", 8 "HH:MM:SS"; hours 0-23, minutes and seconds 0-59, digits only.
bool ChkTimeFmt(const QString& timeText, int length);

// True when both values are present and equal as texts (trimmed).
bool FieldCheck(const QString& a, const QString& b);

// The name and text of every setting, in loading order, the secrets masked
// ("***" when set): for qdxcall and checks.
using Qdx6SettingValue = SettingValue;
QList<Qdx6SettingValue> qdx6SettingList();

} // namespace qdx
