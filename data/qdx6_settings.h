// The parameter-table settings of the suite's programs, loaded once at start
// by InitQDX6 from xxPARAM and a few per-user settings, after the shared
// connection is open and InitGlobal has run. Each lives as long as the
// program, is named after its parameter key unless noted, and is read-only
// for everything but the loader. Until InitQDX6 runs every value is empty
// (numbers 0) and the features that test them stay off.
//
// Conversion rules ("found": a row whose value is not empty):
//   U  found: the value upper-cased; missing: "N"
//   E  found: the value upper-cased; missing: ""
//   V  found: the leading number of the text (0 when none); missing: 0
//   R  found: the value as read; missing: the default noted
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace qdx {

// Settings other parts read.
extern QString KPDelay;           // E  "Y"/"TO": delayed kitchen prints are held back
extern QString CalAmtMode;        // R "1"  rounding of slip totals ("2" half up)
extern QString HideCheckNo;       // E
extern double VIPPointRate;       // V
extern QString KPPrintPrice;      // E
extern QString PrintCheckSort;    // U
extern QString HideTimeMark;      // U
extern QString CurOPDate;         // OPDATE as "YYYY/MM/DD" (repaired to today when not a date)
extern QString OPDateNoBy;        // the same day as "YYYYMMDD"
extern QString CurStoreID;        // StoreID, R ShopName
extern QString SlipRemark;        // R CorpName
extern QString CurPOSID;          // QDX6/SYS/POSID, "WS01" when empty (written back)
extern QString ProdAPP;           // U
extern QString KPSplitS1item;     // U
extern QString KPSplitS2item;     // U
extern QString UseNatecCard;      // U
extern QString CustCheckType;     // R ""
extern QString DeductCaption;     // from UseNatecCard and CustCheckType
extern QString InputServID;       // U
extern QString InputCardType;     // U
extern QString PrintOrderNoAmt;   // U
extern QString KPPrintItemCode;   // U
extern double KPFontSize;         // V, 14 when missing
extern QString BatchKey;          // R ""
extern QString CustApp;           // E  customer edition, empty: standard
// (LogoFilePath, InitGlobal's, is replaced when LogoFile is found.)

// Settings loaded for the suite's other programs.
extern QString ICType, PrintPackALL, PrintOrderIN, InvE_Type, InvELog, InvE_D, UseInvE;
extern double FreeDrinkSet;
extern QString InvE;              // QDX6/SYS/InvE and QDX6/IP/InvPrintType
extern QString InvEFolder;
extern QString IDMenuTitle;       // SYS/ID/IDMENUTITLE
extern double ICPointRate;
extern QString ReturnPassword;    // R "" trimmed (a secret: never logged)
extern QString CheckLOITEM, CheckLOItemOn, SetOrderItemCode, OpenTableFirst, CasherNeedCard;
extern double CalcCashDrawerAmt;
extern QString HelpDeskCode;      // "R25", or the first 4 characters of .HelpDesk0800's Remark
extern QString CDtype, CDport;    // QDX6/CD/CDtype, CDport
extern QString InputCustCount, ShowTableTime;   // R "N"
extern QString ImgFilePath;       // R ".\ImgFile"
extern QString PrintRptSum, HolidayCheck;
extern QString EasyCardPayType;   // xxCODE PayType whose Dscp is 悠遊卡
extern QString CheckTblTime;      // E
extern double S2ItemDeductAmt;
extern QString InputCardNo;
extern QString CashDrawerPassword; // R "" (a secret: never logged)
extern QString InputSignID, InputCustCheck;
extern QString TakeOutPriceType;  // "1", or "2"/"3" as stored
extern QString TakeOutNS, TakeOutND, UseXPay, InvNoPrintS2, CheckSetS2;
extern double CheckLastOrderTime;
extern QString UseItemReturn, CalcWeekDayNS;
extern QString AutoAddS2item, AutoSet;   // E
extern QString BakPath;           // R "C:\QDX62_SD"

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
struct Qdx6SettingValue {
    QString name;
    QString value;
};
QList<Qdx6SettingValue> qdx6SettingList();

} // namespace qdx
