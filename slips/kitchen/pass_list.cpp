#include "slips/kitchen/pass_list.h"

#include "common/format.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"

namespace qdx {
namespace {

const QString kArial = QStringLiteral("Arial");
const QString kMing = QStringLiteral("細明體");
constexpr double kShortRuleRight = 3000;

// What differs between the pass-station lists.
struct PassListPolicy {
    const char* proc;              // error records
    KitchenSeries series;          // KL or KL2
    const char* startWord;         // the start log line
    const char* missingPrinter;    // message of a printer not installed
    bool printerFallback;          // OPrinter2 when no printer is given
    bool dispatch;                 // MORAV and the English list take over
    bool logLines;                 // "沒有K部門點單:", "菜口單OK:", the number failure line
    bool prefixDepartments;        // RefKPType LIKE prefix in place of K…/AK
    bool allSortModes;             // "II" and "NAME" statements, the ".." filter
    bool storeRuleAlways;          // the store-group rule in every sort mode
    bool settingsBold;             // KPListFontBold applies (else bold off)
    bool addOnNumber;              // PrintOrderAddNo in the title code
    const char* titleHead;         // nullptr: "[菜口-" + prefix + "] "
    double remarkSize;             // 0: PrintKListFontSizeHR
    double headerSize;             // number, staff and guests lines
    bool delayAndEditions;         // delay note, VESKA and WEPLO header lines
    bool rowExtras;                // row numbers, pass mark, add-line rule, menu remark, UZ
    bool fullFoot;                 // minimum Y, total line, KListRemark, pass box
};

const PassListPolicy kBaseList{"Print_KList", KitchenSeries::PassList, "菜口單:", "沒有安裝印表機:",
                               true, true, true, false, true, false, true, true, "(菜口單) ", 0, 12, true, true, true};
const PassListPolicy kSecondList{"Print_KList2", KitchenSeries::PassList2, "菜口KList2:", "沒有安裝副菜口印表機:",
                                 false, false, false, true, false, true, false, false, nullptr, 11, 10, false, false, false};

QString S(const char* s) { return QString::fromUtf8(s); }
QString num(double v) { return plainNumber(v); }

void logLine(const QString& text) {
    MsgText = text;
    WriteLog(MsgText);
}

PassListRoutes defaultRoutes() {
    PassListRoutes r;
    r.layout2018 = [](const PassListArgs&) {
        logLine(QStringLiteral("frmTMSlip.Print_KList_2018: not built"));
        return false;
    };
    r.english = [](const PassListArgs&) {
        logLine(QStringLiteral("frmTMSlip.Print_KListENG: not built"));
        return false;
    };
    return r;
}

bool isPassTakeAway(const QString& pid) {
    const QString head = pid.left(2);
    return head == QStringLiteral("外賣") || head == QStringLiteral("外帶") || head == QStringLiteral("外送");
}

// "%" and "_" of a prefix are matched as themselves.
QString likePrefix(const QString& prefix) {
    QString out;
    for (QChar c : prefix) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('%');
}

// The clock time of an order time: "hh:mm" of a stored date and time (its
// first five characters would be the year), else the first five characters.
QString clockOf(const QString& orderTime) {
    const QDateTime t = QDateTime::fromString(orderTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : orderTime.left(5);
}

struct OrderHead {
    QString billTime, orderPID, tblName, storeID, remark;
    double areaNo = 0, custTotal = 0, custCount01 = 0, custCount02 = 0;
};

// The document could not be ended (its error record is written): the list
// ends False.
struct ListFailure {};

class PassListWriter {
public:
    PassListWriter(const PassListPolicy& p, const PassListArgs& a, KitchenSlipForm& form)
        : p_(p), a_(a), form_(form), pv_(form.view()) {}
    bool run();

private:
    QString proc() const { return S(p_.proc) + marker_ + QLatin1Char('/') + CurPOSID; }
    bool readHeader();
    QString selection(QVariantList& values) const;
    QString departmentTest(QVariantList& values) const;
    void title(const QString& code);
    void headerLines(const QString& number);
    void columnHeading();
    void rows();
    QString subItems();
    void red(bool on);
    void foot();
    void end();

    const PassListPolicy& p_;
    const PassListArgs& a_;
    KitchenSlipForm& form_;
    PrintView& pv_;
    QString printer_;
    QString marker_;
    OrderHead h_;
    QString areaRemark_;
    RecordSet rs_;
    QString staff_;
    int items_ = 0;
    double total_ = 0;
    bool red_ = false;
    bool passMark_ = false;
    bool noAmt_ = false;
};

bool PassListWriter::readHeader() {
    RecordSet rs = requireConnection().queryStatic(
        QStringLiteral("SELECT * FROM ORDERH WHERE OPDate IS NULL AND OrderPID = ?"), {a_.orderPID});
    if (rs.eof()) return false;
    h_.billTime = rs.text(QStringLiteral("BillTime"));
    h_.orderPID = rs.text(QStringLiteral("OrderPID"));
    h_.tblName = rs.text(QStringLiteral("TblName"));
    h_.storeID = rs.text(QStringLiteral("StoreID"));
    h_.remark = rs.text(QStringLiteral("Remark"));
    h_.areaNo = Val(rs.text(QStringLiteral("AreaNo")));
    h_.custTotal = Val(rs.text(QStringLiteral("CustTotal")));
    h_.custCount01 = Val(rs.text(QStringLiteral("CustCount01")));
    h_.custCount02 = Val(rs.text(QStringLiteral("CustCount02")));
    h_.remark += joinedTablesSuffix(h_.remark, h_.tblName);
    RecordSet area = requireConnection().queryStatic(QStringLiteral("SELECT Remark FROM TBLAREA WHERE AreaNo = ?"),
                                                     {h_.areaNo});
    areaRemark_ = area.eof() ? QString() : area.text(QStringLiteral("Remark"));
    return true;
}

QString PassListWriter::departmentTest(QVariantList& values) const {
    if (p_.prefixDepartments) {
        values << likePrefix(a_.listKPType);
        return QStringLiteral(" AND i.RefKPType LIKE ? ESCAPE '\\'");
    }
    return QStringLiteral(" AND (") + sqlLeft(QStringLiteral("i.RefKPType"), 1) +
           QStringLiteral(" = 'K' OR i.RefKPType = 'AK')");
}

QString PassListWriter::selection(QVariantList& values) const {
    const QString mode = form_.KPSortByType;
    const bool timed = !a_.orderTime.isEmpty();
    values << a_.orderPID;
    const QString open = QStringLiteral(" WHERE i.OrderPID = ? AND i.OPDate IS NULL");
    const QString noCaret = QStringLiteral(" AND ") + sqlLeft(QStringLiteral("i.ItemName"), 1) + QStringLiteral(" <> '^'");
    const QString noDots = QStringLiteral(" AND i.ItemName NOT LIKE '%..'");
    auto filters = [&](bool dots) {
        QString f;
        if (timed) {
            f += QStringLiteral(" AND i.OrderTime = ?");
            values << a_.orderTime;
        }
        f += departmentTest(values) + noCaret;
        if (dots && p_.allSortModes) f += noDots;
        return f;
    };
    const QString joined = QStringLiteral(" FROM ORDERI i LEFT JOIN MENUITEM m ON m.TypeNo = i.TypeNo AND m.ItemName = i.ItemName");
    const QString groupCols = QStringLiteral(
        "i.StoreID, i.TypeNo, m.ItemNo, i.ItemName, i.ItemType, i.Price, i.PriceCap, i.ServType, i.RefKPType, "
        "i.OrderUserID, i.Remark");
    if (mode == QLatin1String("Y"))
        return QStringLiteral("SELECT ") + groupCols + QStringLiteral(", SUM(i.Qty) AS Qty, SUM(i.Amt) AS Amt") + joined + open +
               filters(true) + QStringLiteral(" GROUP BY ") + groupCols + QStringLiteral(" ORDER BY ") + groupCols;
    if (mode == QLatin1String("S"))
        return QStringLiteral("SELECT ") + groupCols + QStringLiteral(", i.Qty, i.Amt") + joined + open + filters(false) +
               QStringLiteral(" ORDER BY i.StoreID, i.TypeNo, m.ItemNo, i.ItemName, i.ItemType, i.Price");
    if (mode == QLatin1String("T"))
        return QStringLiteral("SELECT i.* FROM ORDERI i") + open + filters(false) +
               (p_.allSortModes ? QStringLiteral(" ORDER BY i.TypeNo, i.StoreID, i.ListNo")
                                : QStringLiteral(" ORDER BY i.TypeNo, i.ListNo"));
    if (p_.allSortModes && mode == QLatin1String("II")) {
        const QString cols = QStringLiteral("i.ItemCode, i.ItemName, i.ServType, i.RefKPType, i.OrderUserID, i.Remark");
        return QStringLiteral("SELECT ") + cols +
               QStringLiteral(", SUM(i.Qty) AS Qty, SUM(i.Amt) AS Amt, 0 AS Price, '' AS PriceCap, '' AS StoreID, "
                              "'' AS TypeNo, '' AS ItemType FROM ORDERI i") +
               open + filters(false) + QStringLiteral(" GROUP BY ") + cols + QStringLiteral(" ORDER BY ") + cols;
    }
    if (p_.allSortModes && mode == QLatin1String("NAME")) {
        const QString cols = QStringLiteral(
            "i.ItemName, i.ItemType, i.Price, i.PriceCap, i.ServType, i.RefKPType, i.OrderUserID, i.Remark, i.StoreID, i.TypeNo");
        return QStringLiteral("SELECT ") + cols + QStringLiteral(", SUM(i.Qty) AS Qty, SUM(i.Amt) AS Amt FROM ORDERI i") + open +
               filters(false) + QStringLiteral(" GROUP BY ") + cols + QStringLiteral(" ORDER BY ") + cols;
    }
    // The default statement.
    if (!timed) return QStringLiteral("SELECT i.* FROM ORDERI i") + open + QStringLiteral(" ORDER BY i.FileDate, i.ListNo");
    QString sql = QStringLiteral("SELECT i.* FROM ORDERI i") + open + departmentTest(values) +
                  QStringLiteral(" AND i.KPort <> '補單'") + noCaret;
    if (p_.allSortModes) {
        QString doubleDot;
        getParamValue(QStringLiteral("PrintKListDoubleDot"), doubleDot);
        if (doubleDot.toUpper() != QLatin1String("Y")) sql += noDots;
    }
    values << a_.orderTime;
    return sql + QStringLiteral(" AND i.OrderTime = ? ORDER BY i.ListNo");
}

void PassListWriter::title(const QString& code) {
    const QString text = (p_.titleHead ? S(p_.titleHead) : QStringLiteral("[菜口-") + a_.listKPType + QStringLiteral("] ")) + code;
    const bool bold = p_.settingsBold && form_.KPListFontBold == QLatin1String("Y");
    pv_.setTextAlign(0);
    const double y = form_.lblTopMarginKP2 != 0 ? form_.lblTopMarginKP2 : form_.TopOffset + 100;
    if (p_.settingsBold && CustApp == QLatin1String("VQ")) {
        pv_.setCurrentY(y);
        pv_.setCurrentX(form_.LeftOffset);
        pv_.setFontSize(form_.KPListFontSizeH);
        pv_.setFontBold(bold);
        pv_.WriteLine(text);
        return;
    }
    marker_ = QStringLiteral("11.");
    if (areaRemark_ == QLatin1String("RED")) {
        // The red driver font stays in force until a red row switches fonts.
        pv_.setTextColor(255);
        pv_.setFontBold(false);
        pv_.setFontName(kRedDriverFont);
        pv_.setFontSize(8);
        pv_.WriteLine(QStringLiteral("<RED>"));
    }
    pv_.setCurrentY(y);
    pv_.setCurrentX(form_.LeftOffset);
    if (isPassTakeAway(a_.orderPID)) {
        pv_.setFontBold(false);
        redOn(pv_, 8, QStringLiteral(" "), 250);
        pv_.setFontName(kRedDriverFont);
        pv_.setFontSize(form_.KPListFontSizeH);
        pv_.WriteLine(text);
        redOff(pv_, 8, QStringLiteral(" "), 300);
        return;
    }
    pv_.setFontSize(form_.KPListFontSizeH);
    pv_.setFontBold(bold);
    pv_.WriteLine(text);
}

void PassListWriter::headerLines(const QString& number) {
    if (!h_.remark.isEmpty()) {
        pv_.setLineSpacing(110);
        pv_.setFontSize(p_.remarkSize > 0 ? p_.remarkSize : form_.PrintKListFontSizeHR);
        pv_.setCurrentY(pv_.CurrentY() + 30);
        pv_.WriteLine(QStringLiteral("   .") + h_.remark + QStringLiteral("."));
    }
    if (p_.delayAndEditions) {
        if ((KPDelay == QLatin1String("Y") || KPDelay == QLatin1String("TO")) && h_.storeID.startsWith(QLatin1Char('@')))
            pv_.WriteLine(QStringLiteral("<< 延單:") + h_.storeID.mid(1) + QStringLiteral("分 >>"));
        if (CustApp == QLatin1String("VESKA")) {
            pv_.setFontSize(12);
            QString t = QStringLiteral("[大人: ") + num(h_.custCount01) + QStringLiteral("位");
            if (h_.custCount02 > 0) t += QStringLiteral(", 小孩: ") + num(h_.custCount02) + QStringLiteral("位");
            pv_.WriteLine(t + QStringLiteral("]"));
        }
        marker_ = QStringLiteral("13.");
        if (CustApp == QLatin1String("WEPLO")) {
            pv_.setFontSize(12);
            pv_.setLineSpacing(110);
            const QDateTime t = QDateTime::fromString(a_.orderTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            pv_.WriteLine(QStringLiteral("點餐時間: ") + Format(a_.orderTime, QStringLiteral("hh:mm")));
            pv_.WriteLine(QStringLiteral("出餐時間: ") + (t.isValid() ? t.addSecs(15 * 60).toString(QStringLiteral("HH:mm")) : QString()));
            marker_ = QStringLiteral("14.");
            return;
        }
    }
    pv_.setFontSize(p_.headerSize);
    pv_.setLineSpacing(110);
    if (HideCheckNo != QLatin1String("Y") && form_.chkNoSeqNo != QLatin1String("Y"))
        pv_.WriteLine(QStringLiteral(" 單 號: ") + number + QStringLiteral("     POS: ") + CurPOSID);
    pv_.WriteLine(QStringLiteral(" 點 單: ") + clockOf(a_.orderTime) + QStringLiteral("    人員: ") + staff_.left(10));
    pv_.WriteLine(QStringLiteral(" 客 數: ") + num(h_.custTotal));
    marker_ = QStringLiteral("14.");
}

void PassListWriter::columnHeading() {
    const double right = form_.LeftOffset + form_.LineWidth;
    pv_.DrawLine(form_.LeftOffset, pv_.CurrentY(), right, pv_.CurrentY());
    pv_.setFontBold(false);
    pv_.setTableBorder(0);
    if (noAmt_) pv_.PrintTable(QStringLiteral("<2650|>900"), QString(), QStringLiteral("      品名|數量;"));
    else pv_.PrintTable(QStringLiteral("<2050|^650|>880"), QString(), QStringLiteral("      品名|數量|金額;"));
    pv_.setFontBold(false);
    pv_.DrawLine(form_.LeftOffset, pv_.CurrentY(), right, pv_.CurrentY());
    pv_.setCurrentY(pv_.CurrentY() + 100);
    pv_.setLineSpacing(110);
}

void PassListWriter::red(bool on) {
    if (on) redOn(pv_, 8, QStringLiteral("          "), 300);
    else redOff(pv_, 8, QStringLiteral("          "), 300);
    pv_.setFontName(kMing);
    pv_.setFontSize(form_.KPListFontSize);
    red_ = on;
}

QString PassListWriter::subItems() {
    QString text = QStringLiteral("-");
    for (rs_.moveNext(); !rs_.eof(); rs_.moveNext()) {
        const QString type = rs_.text(QStringLiteral("ItemType"));
        if (type != QLatin1String("A1") && type != QLatin1String("T1") && type != QLatin1String("AN") &&
            type != QLatin1String("TN")) {
            rs_.movePrevious();
            return text;
        }
        const double qty = Val(rs_.text(QStringLiteral("Qty")));
        const QString remark = rs_.text(QStringLiteral("Remark"));
        text += rs_.text(QStringLiteral("ItemName"));
        if (qty > 1) text += QStringLiteral("*") + num(qty);
        if (!remark.isEmpty()) text += QStringLiteral("-") + remark;
        text += QLatin1Char(' ');
    }
    rs_.moveLast();
    return text;
}

void PassListWriter::rows() {
    const bool bold = p_.settingsBold && form_.KPListFontBold == QLatin1String("Y");
    const QString format = noAmt_ ? QStringLiteral("2650|>900") : QStringLiteral("2120|^580|>880");
    const bool storeRules = p_.storeRuleAlways || form_.KPSortByType == QLatin1String("S") ||
                            form_.KPSortByType == QLatin1String("Y");
    QString noFreeRemark;
    if (p_.rowExtras && CustApp == QLatin1String("UZ")) {
        getParamValue(QStringLiteral("KPNoFreeRemark"), noFreeRemark);
        noFreeRemark = noFreeRemark.toUpper();
    }
    const bool uz = p_.rowExtras && CustApp == QLatin1String("UZ");
    rs_.moveFirst();
    pv_.setTextAlign(0);
    pv_.setFontBold(bold);
    pv_.setFontSize(form_.KPListFontSize);
    marker_ = QStringLiteral("17.");
    QString storeGroup;
    int rowNo = 0;
    for (; !rs_.eof(); rs_.moveNext()) {
        marker_ = QStringLiteral("21.");
        ++rowNo;
        const QString storeID = rs_.text(QStringLiteral("StoreID"));
        if (storeRules && storeID != storeGroup) {
            pv_.setCurrentY(pv_.CurrentY() + 100);
            pv_.DrawLine(pv_.MarginLeft(), pv_.CurrentY(), kShortRuleRight, pv_.CurrentY());
            pv_.setCurrentY(pv_.CurrentY() + 200);
            storeGroup = storeID;
        }
        QString name = rs_.text(QStringLiteral("ItemName"));
        if (p_.rowExtras && name.startsWith(QStringLiteral("吹上"))) passMark_ = true;
        const QString type = rs_.text(QStringLiteral("ItemType"));
        const double qty = Val(rs_.text(QStringLiteral("Qty")));
        const double amt = Val(rs_.text(QStringLiteral("Amt")));
        const double price = Val(rs_.text(QStringLiteral("Price")));
        QString priceCap = rs_.text(QStringLiteral("PriceCap"));
        QString remark = rs_.text(QStringLiteral("Remark"));
        if (name.endsWith(QLatin1Char(')')) && (priceCap == QStringLiteral("例") || priceCap == QStringLiteral("小")))
            priceCap.clear();
        if (name.endsWith(QStringLiteral("-."))) continue;
        marker_ = QStringLiteral("22.");
        if (qty < 0 || name.endsWith(QStringLiteral("!R"))) red(true);
        marker_ = QStringLiteral("23.");
        if (name == QStringLiteral("------")) {
            pv_.setCurrentY(pv_.CurrentY() + 100);
            pv_.DrawLine(pv_.MarginLeft() + 100, pv_.CurrentY(), kShortRuleRight, pv_.CurrentY());
            pv_.setCurrentY(pv_.CurrentY() + 200);
            if (red_) red(false);
            continue;
        }
        if (p_.rowExtras && CustApp == QLatin1String("VESKA"))
            name = Format(QVariant(rowNo), QStringLiteral("00")) + QLatin1Char('.') + name;
        marker_ = QStringLiteral("24.");
        ++items_;
        if (p_.rowExtras && items_ > 1 && form_.PrintKListAddLine == QLatin1String("Y")) {
            pv_.setCurrentY(pv_.CurrentY() + 100);
            pv_.DrawLine(form_.LeftOffset, pv_.CurrentY(), form_.LeftOffset + form_.LineWidth, pv_.CurrentY());
            pv_.setCurrentY(pv_.CurrentY() + 200);
        }
        if (p_.rowExtras && form_.KPPrintMenuRemark == QLatin1String("Y")) {
            const QString rawName = rs_.text(QStringLiteral("ItemName"));
            RecordSet menu;
            if (type == QLatin1String("S2") || type == QLatin1String("SX") || type == QLatin1String("S3")) {
                const QString range = CustApp == QLatin1String("KRIMBO") ? QStringLiteral("TypeNo >= 5000 AND TypeNo <= 5100")
                                                                         : QStringLiteral("TypeNo < 900");
                menu = requireConnection().queryStatic(
                    QStringLiteral("SELECT Remark FROM MENUITEM WHERE ItemName = ? AND ") + range + QStringLiteral(" ORDER BY TypeNo"),
                    {rawName});
            } else {
                menu = requireConnection().queryStatic(
                    QStringLiteral("SELECT Remark FROM MENUITEM WHERE TypeNo = ? AND ItemName = ?"),
                    {Val(rs_.text(QStringLiteral("TypeNo"))), rawName});
            }
            if (!menu.eof()) {
                QString menuRemark = menu.text(QStringLiteral("Remark"));
                if (CustApp == QLatin1String("KRIMBO")) menuRemark = menuRemark.section(QLatin1Char('@'), 0, 0);
                if (!menuRemark.isEmpty()) name = menuRemark;
            }
        }
        if (type == QLatin1String("S2") || type == QLatin1String("SX")) {
            name = QStringLiteral("-") + name;
        } else if (type == QLatin1String("S3")) {
            if (red_) red(false);
            continue;
        } else if (type == QLatin1String("A1") || type == QLatin1String("AN") || type == QLatin1String("T1") ||
                   type == QLatin1String("TN")) {
            name = QStringLiteral(" (") + name + QStringLiteral(")");
        }
        marker_ = QStringLiteral("25.");
        const QString shown = priceCap.isEmpty() ? name : name + QLatin1Char('-') + priceCap;
        const bool free = amt == 0 && price > 0;
        if (uz && noFreeRemark == QLatin1String("Y") && free && remark.contains(QLatin1Char('*')))
            remark = remark.mid(remark.indexOf(QLatin1Char('*')));
        QString row;
        if (noAmt_) {
            row = shown + (remark.isEmpty() ? QString() : QStringLiteral(" [") + remark + QStringLiteral("]")) +
                  (free && !uz ? QStringLiteral("[招待]") : QString()) + QLatin1Char('|') + num(qty) + QLatin1Char(';');
        } else {
            const QString amount = free ? (uz ? QString() : QStringLiteral("招待")) : qty < 0 ? QStringLiteral("退單") : num(amt);
            row = shown + (remark.isEmpty() ? QString() : QStringLiteral("[") + remark + QStringLiteral("]")) +
                  QLatin1Char('|') + num(qty) + QLatin1Char('|') + amount + QLatin1Char(';');
        }
        pv_.PrintTable(format, QString(), row);
        marker_ = QStringLiteral("26.");
        if (type == QLatin1String("S1") || type == QLatin1String("SN")) pv_.setCurrentY(pv_.CurrentY() + 50);
        const QString sub = subItems();
        if (sub != QLatin1String("-")) pv_.PrintTable(QStringLiteral("<200|<3450;"), QString(), QLatin1Char('|') + sub + QLatin1Char(';'));
        marker_ = QStringLiteral("27.");
        if (red_) red(false);
        total_ += amt;
        marker_ = QStringLiteral("28.");
    }
    marker_ = QStringLiteral("31.");
}

void PassListWriter::foot() {
    if (p_.fullFoot && pv_.CurrentY() < form_.KPListMinLen) pv_.setCurrentY(form_.KPListMinLen);
    pv_.DrawLine(form_.LeftOffset, pv_.CurrentY(), form_.LeftOffset + form_.LineWidth, pv_.CurrentY());
    pv_.setFontSize(12);
    if (!p_.fullFoot) pv_.setFontBold(false);
    pv_.setCurrentY(pv_.CurrentY() + 50);
    pv_.WriteLine(QStringLiteral(" <共") + QString::number(items_) + QStringLiteral("項>"));
    if (p_.fullFoot && form_.PrintKListTotal == QLatin1String("Y"))
        pv_.PrintTable(QStringLiteral(">1800|<1600;"), QString(), QStringLiteral("合計:|") + FormatAmt(total_) + QLatin1Char(';'));
    marker_ = QStringLiteral("32.");
    pv_.setCurrentX(form_.LeftOffset + 50);
    pv_.setCurrentY(pv_.CurrentY() + 100);
    if (form_.KPAddTblName == QLatin1String("Y")) {
        pv_.setFontSize(14);
        pv_.setFontBold(true);
        pv_.WriteLine();
        pv_.WriteLine(a_.orderPID);
    }
    pv_.setFontName(kArial);
    pv_.setFontSize(12);
    pv_.setTextAlign(0);
    pv_.WriteText(CurOPDate + QStringLiteral("\r\n"));
    marker_ = QStringLiteral("33.");
    if (p_.fullFoot && !form_.KListRemark.isEmpty()) {
        pv_.setFontName(kMing);
        pv_.setFontSize(12);
        pv_.setFontBold(false);
        pv_.setTextAlign(0);
        pv_.WriteLine(form_.KListRemark);
    }
    marker_ = QStringLiteral("34.");
    pv_.setFontBold(false);
}

void PassListWriter::end() {
    ringBellOnce(pv_, form_);
    if (p_.fullFoot && passMark_) {
        pv_.setFontSize(30);
        pv_.setTextColor(255);
        pv_.setFontBold(false);
        pv_.setFontName(kRedDriverFont);
        pv_.DrawBox(2800, 10, 3600, 1500);
        pv_.TextInBox(QStringLiteral("吹"), 2900, -120, 500, 1000);
        pv_.TextInBox(QStringLiteral("上"), 2900, 650, 500, 1000);
        pv_.setTextColor(0);
    }
    if (!endKitchenDocument(pv_, proc())) throw ListFailure{};
    if (!p_.logLines) pv_.setTableBorder(4);
    marker_ = QStringLiteral("35.");
}

bool PassListWriter::run() {
    // 1-2. The printer.
    printer_ = a_.printer;
    if (printer_.isEmpty() && p_.printerFallback) printer_ = kitchenRegistryValue(QStringLiteral("OPrinter2"));
    pv_.setPreview(a_.preview);
    DoEvents();
    if (!form_.IsPrinterInstalled(printer_)) {
        MsgText = S(p_.missingPrinter) + printer_;
        MsgBox(MsgText, vbExclamation);
        return false;
    }
    // 3. Layouts that take the job over.
    if (p_.dispatch) {
        PassListArgs handed = a_;
        handed.printer = printer_;
        if (CustApp == QLatin1String("MORAV")) return passListRoutes().layout2018(handed);
        if (form_.PrintKListENG == QLatin1String("Y")) return passListRoutes().english(handed);
    }
    // 4. Start line and bell.
    logLine(CurPOSID + S(p_.startWord) + a_.orderPID + QLatin1Char('/') + a_.orderTime + QLatin1Char('/') + printer_);
    marker_ = QStringLiteral("00");
    pv_.setDeviceName(printer_);
    form_.BellDone = bellSilenced(printer_);
    noAmt_ = form_.chkKListNoAmt == QLatin1String("Y");
    try {
        // 5. The order.
        if (!readHeader()) {
            MsgBox(QStringLiteral("無法讀取點單資料"), vbCritical);
            return false;
        }
        // 6. The lines.
        QVariantList values;
        const QString sql = selection(values);
        rs_ = requireConnection().queryStatic(sql, values);
        if (rs_.eof()) {
            if (p_.logLines) logLine(QStringLiteral("沒有K部門點單:") + a_.orderPID + QLatin1Char('/') + a_.orderTime);
            return false;
        }
        staff_ = rs_.text(QStringLiteral("OrderUserID"));
    } catch (const QdxError& e) {
        LogError(proc(), e.error());
        return false;
    }
    try {
        // 7. The document.
        pv_.setJobName((p_.prefixDepartments ? QStringLiteral("[菜口單-") + a_.listKPType + QStringLiteral("][出單機_")
                                             : QStringLiteral("[菜口單][出單機_")) +
                       printer_ + QStringLiteral("][桌次_") + h_.orderPID + QStringLiteral("] 時間: ") + a_.orderTime);
        pv_.BeginDocument();
        pv_.setFontName(kArial);
        marker_ = QStringLiteral("01.Start");
        // 8. The number.
        QString number = QStringLiteral("0000");
        if (!a_.orderTime.isEmpty()) {
            bool failed = false;
            const qint64 n = takeKitchenNumber(p_.series, QString(), failed);
            number = failed ? QStringLiteral("9999") : kitchenNoText(n);
            if (failed && p_.logLines) logLine(QStringLiteral("菜口單自動跳號錯誤:") + OPDateNoBy);
        }
        // 9. The title code.
        QString code;
        if (HideCheckNo == QLatin1String("Y")) {
            code = Format(h_.billTime.isEmpty() ? a_.orderTime : h_.billTime, QStringLiteral("hhmm")) + a_.orderPID.right(1);
        } else if (form_.chkNoSeqNo == QLatin1String("Y")) {
            code = h_.tblName;
        } else {
            code = a_.orderPID;
            if (p_.addOnNumber && form_.PrintOrderAddNo == QLatin1String("Y")) {
                const QString addNo = getOrderAddNo(a_.orderPID, a_.orderTime);
                if (!addNo.isEmpty()) code = QStringLiteral("加點:") + a_.orderPID + QStringLiteral(" +") + addNo;
            }
        }
        marker_ = QStringLiteral("02.");
        title(code);
        marker_ = QStringLiteral("12.");
        headerLines(number);
        marker_ = QStringLiteral("15.");
        columnHeading();
        rows();
        foot();
        end();
    } catch (const QdxError& e) {
        // A list that failed half way is discarded, not half printed.
        LogError(proc(), e.error());
        pv_.KillDocument();
        return false;
    } catch (const ListFailure&) {
        return false;
    }
    if (p_.logLines) logLine(CurPOSID + QStringLiteral("菜口單OK:") + a_.orderPID + QLatin1Char('/') + a_.orderTime);
    return true;
}

bool runPassList(const PassListPolicy& policy, const PassListArgs& args) {
    ensureKitchenSettings();
    bool ok = false;
    {
        PassListWriter writer(policy, args, kitchenSlipForm());
        ok = writer.run();
    }
    // Every path unloads the form, so the next kitchen print reads its
    // settings anew.
    unloadKitchenSlipForm();
    return ok;
}

} // namespace

PassListRoutes& passListRoutes() {
    static PassListRoutes routes = defaultRoutes();
    return routes;
}

void resetPassListRoutes() { passListRoutes() = defaultRoutes(); }

bool Print_KList(const PassListArgs& args) { return runPassList(kBaseList, args); }

bool Print_KList2(const PassListArgs& args) { return runPassList(kSecondList, args); }

} // namespace qdx
