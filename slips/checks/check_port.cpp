/*
 * Reads one guest check from the database and writes it as an ESC/POS stream to a port or file
 * channel, in one of three layouts: STD, INV or ENG. readPortCheck collects into PortCheckData
 * only what the chosen policy will print. drawPortCheck then feeds that data to a Run, which
 * writes through the EscPosWriter step by step. Run keeps the running state the steps share: the
 * item count, the deduction and prepaid sums, and the current order. Because of that state, items
 * must come before countLine and the totals, and takeCheck and takeTable must come before the
 * head. printPortCheck adds the port test, the error trap and the single job around the whole
 * check.
 */
#include "slips/checks/check_port.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "common/globals.h"
#include "common/port_routines.h"
#include "core/clock.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "devices/channel_factory.h"
#include "devices/escpos_writer.h"
#include "platform/settings_store.h"
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_content.h"
#include "slips/checks/check_reader.h"
#include "slips/checks/check_values.h"
#include "slips/orders/print_form.h"

#include <QRegularExpression>

#include <array>
#include <memory>

namespace qdx {
namespace {

using P = PortCheckPolicy;

const std::array<PortCheckPolicy, 3>& policyTable() {
    // Each row is a copy of the one before it with changes: INV starts from STD, and ENG starts
    // from INV. As a result, ENG also keeps INV's hand-fill, row deduction and long-text cut.
    static const std::array<PortCheckPolicy, 3> rows = [] {
        P std;
        std.name = QStringLiteral("STD");
        std.procedure = QStringLiteral("TM_lptCheck");
        std.countSuffix = QStringLiteral("份>");

        P inv = std;
        inv.name = QStringLiteral("INV");
        inv.procedure = QStringLiteral("frmTM88II_TM_LPTCheckINV");
        inv.portTest = false;
        inv.title = P::Title::Plain;
        inv.heads = P::Heads::Lines;
        inv.number = P::Number::Big;
        inv.guestsOnTimeLine = false;
        inv.mergeLine = false;
        inv.s3SetPart = false;
        inv.countRunning = false;
        inv.countSuffix = QStringLiteral("個>");
        inv.prepaid = false;
        inv.deductByRows = true;
        inv.cutLongText = true;
        inv.editions = false;
        inv.serviceCaption = QStringLiteral("服務費: ");
        inv.handFill = true;
        inv.amtFmtBreakdown = false;
        inv.movementWithOrder = false;

        P eng = inv;
        eng.name = QStringLiteral("ENG");
        eng.procedure = QStringLiteral("frmTM88II_TM_LPTCheckENG");
        eng.english = true;
        eng.title = P::Title::None;
        eng.heads = P::Heads::Centred;
        eng.number = P::Number::CheckNo;
        eng.countSuffix = QStringLiteral(">");
        eng.dropOriginalPrice = true;
        return std::array<PortCheckPolicy, 3>{std, inv, eng};
    }();
    return rows;
}

using namespace check_values;

// Format(text, "@@@@@@@@"): right-aligned in eight characters, a longer
// text kept whole.
QString at8(const QString& t) { return t.size() < 8 ? QString(8 - t.size(), QLatin1Char(' ')) + t : t; }

// "hhmm" of a bill time given as a time or a date and time.
QString hhmmOf(const QString& billTime) {
    // Only the first h:mm match counts. A time such as "9:05" gives "0905", and a date and time
    // with "13:45:00" gives "1345". Text with no time gives an empty string.
    static const QRegularExpression re(QStringLiteral("(\\d{1,2}):(\\d{2})"));
    const auto m = re.match(billTime);
    if (!m.hasMatch()) return QString();
    return m.captured(1).rightJustified(2, QLatin1Char('0')) + m.captured(2);
}

// Centred in 40 columns counted in characters.
QString centred40(const QString& t) {
    // Characters are counted, not bytes. A 4-character text gets 18 blanks, while a text of 39
    // characters or more is returned without padding.
    const qsizetype blanks = (40 - t.size()) / 2;
    return blanks > 0 ? QString(blanks, QLatin1Char(' ')) + t : t;
}

// The edition's rules, or the standard ones for a row that follows none.
const CheckEdition& editionOf(const P& p) { return checkEdition(p.editions ? CustApp : QString()); }

// The footer's lines filled in by hand in place of the total.
bool handFilled(const P& p) { return p.handFill && SlipRemark == QStringLiteral(".小菜另計"); }

// Cash shown in the payments breakdown.
bool cashShown(const P& p, double cashAmt) { return p.amtFmtBreakdown ? cashAmt != 0 : cashAmt > 0; }

// The payments breakdown prints under the total.
bool breakdownShown(const P& p, const QString& payType, double cashAmt) {
    // Pay type "X" always shows the breakdown. Any other non-empty pay type shows it only when
    // there is cash to show.
    return payType == QLatin1String("X") || (!payType.isEmpty() && cashShown(p, cashAmt));
}

// The member card's movement prints.
bool movementShown(const P& p) {
    // With movementWithOrder, a BatchKey or card type "V" is enough. Otherwise the row needs a
    // BatchKey and UseNatecCard must be off.
    return p.movementWithOrder ? (!BatchKey.isEmpty() || CustCheckType == QLatin1String("V")) : (!BatchKey.isEmpty() && !flagOn(UseNatecCard));
}

// This is the state of one check being written. It holds references to the policy, the writer and
// the read data, so a Run must not outlive them.
struct Run {
    const P& p;
    EscPosWriter& w;
    OrderPrintForm* form;
    const QString& rePrintFlag;
    const PortCheckData& d;
    // The switches are read once, when the Run is built.
    const CheckSwitches switches = loadCheckSwitches();
    const CheckEdition& ed;

    Run(const P& policy, EscPosWriter& writer, OrderPrintForm* f, const QString& reprint, const PortCheckData& data)
        : p(policy), w(writer), form(f), rePrintFlag(reprint), d(data), ed(editionOf(policy)) {}

    // The check row.
    QString checkDate, billTime, servID, userID, remark, custTotal, custNo, vipNo, payType;
    double checkAmt = 0, service = 0, orderAmt = 0, tax = 0, discount = 0, deductAmt = 0, cashAmt = 0;
    double payAmt[4] = {0, 0, 0, 0};
    QString payLabel;
    QString tblName, tblSeq, headOrderPID;
    QString lastOrderPID;   // of the first line or the order header, then of each line read
    bool grouped = false;
    double itemCount = 0, deductSum = 0, prepaidSum = 0;
    // money() follows AmtFmt, and amount8() right-aligns that text in eight characters.
    QString money(double v) const { return FormatNumber(v, AmtFmt); }
    QString amount8(double v) const { return at8(money(v)); }
    void line(const QString& t) { w.line(t); }
    // lfLine converts to CP950 itself and ends the line with an explicit LF.
    void lfLine(const QString& t) { w.line(toCp950(t), LineEnd::Lf); }
    void normalSize() {
        w.printMode(0);
        w.kanjiMode(0);
    }
    void bigSize() {
        // ESC ! 0x30 and FS ! 0x0C select double height and width for single-byte and kanji text.
        // normalSize() sets both back to 0.
        w.printMode(0x30);
        w.kanjiMode(0x0C);
    }
    void setHead() {
        // Without a form, the head values are used only for this check's text.
        if (!form) return;
        form->HeadServID = servID;
        form->HeadUserID = userID;
        form->HeadPayLabel = payLabel;
    }
    void setOrder(const QString& pid) {
        // headOrderPID marks the order being printed, so items() prints a merge line only when a
        // line's order differs.
        headOrderPID = pid;
        if (form) form->HeadOrderPID = pid;
    }
    QString cardText() const { return cardNumberText(custNo, payType, 16); }

    void takeCheck() {
        const CheckRecord& r = d.check;
        checkDate = r.checkDate;
        billTime = r.billTime;
        servID = r.servID;
        userID = r.userID;
        remark = r.remark;
        custTotal = r.custTotalText;
        custNo = r.custNo;
        vipNo = r.vipNo;
        payType = r.payType;
        checkAmt = r.checkAmt;
        service = r.service;
        orderAmt = r.orderAmt;
        tax = r.tax;
        discount = r.discount;
        deductAmt = r.deductAmt;
        cashAmt = r.cashAmt;
        for (int i = 0; i < 4; ++i) payAmt[i] = r.payAmt[i];
        grouped = d.grouped;
    }

    void takePayLabel() {
        // A pay type found in the code table gives a description, and a missing description is
        // told apart from an empty one.
        const bool described = d.payDescription.has_value();
        const QString dscp = d.payDescription.value_or(QString());
        if (!p.english) {
            payLabel = payLabelOf(payType, checkAmt, cashAmt, described ? &dscp : nullptr);
        } else if (payType.isEmpty()) {
            // In English, a check with no pay type reads "(CASH)" when its amount is above 0 and
            // is left blank otherwise. With a pay type, it reads "(MPAY)" without a description,
            // or "(" description ")" with "+CASH" added when cash is above 0. For example,
            // description CARD with cash 100 gives "(CARD+CASH)".
            payLabel = checkAmt > 0 ? QStringLiteral("(CASH)") : QString();
        } else {
            payLabel = !described ? QStringLiteral("(MPAY)") : QLatin1Char('(') + dscp + (cashAmt > 0 ? QStringLiteral("+CASH)") : QStringLiteral(")"));
        }
    }

    void takeTable() {
        const QList<CheckLine>& lines = d.lines;
        // The table and order come from the first line. Only when the check has no lines is the
        // first order header used, and in that case headOrderPID stays empty.
        if (!lines.isEmpty()) {
            tblName = lines.first().tblName;
            tblSeq = lines.first().tblSeq;
            lastOrderPID = lines.first().orderPID;
            setOrder(lastOrderPID);
            return;
        }
        if (d.firstOrder) {
            tblName = d.firstOrder->tblName;
            tblSeq = d.firstOrder->tblSeq;
            lastOrderPID = d.firstOrder->orderPID;
        }
    }

    void titleAndHeads() {
        bigSize();
        w.kanjiSpacing(1, 1);
        w.rightSpacing(1);
        // The edition can drop the reverse print, but the title line still prints for a Reversed
        // row.
        const bool reversed = p.title == P::Title::Reversed && !ed.plainPortTitle;
        if (reversed) w.reverse(true);
        if (p.title == P::Title::Reversed) line(QStringLiteral("[帳單] ") + tblName + QLatin1Char('-') + tblSeq);
        if (p.title == P::Title::Plain) line(QStringLiteral("[帳單] ") + tblName);
        if (p.title == P::Title::Reversed) w.reverse(false);
        normalSize();
        w.newLine();
        w.lineSpacing(70);
        if (p.heads == P::Heads::None) return;
        // The first head always takes a line, even when it is empty. The fourth prints only when
        // the second or third is present.
        QString head[4] = {d.heads[0], d.heads[1], d.heads[2], d.heads[3]};
        const auto put = [this](const QString& t) { line(p.heads == P::Heads::Centred ? centred40(t) : t); };
        put(head[0]);
        if (!head[1].isEmpty()) put(head[1]);
        if (!head[2].isEmpty()) put(head[2]);
        if (head[1].isEmpty() && head[2].isEmpty()) head[3].clear();
        if (!head[3].isEmpty()) put(head[3]);
    }

    void numberLine(const QString& checkNo) {
        // The pay label follows the number only when the check has a bill time.
        const QString label = billTime.isEmpty() ? QString() : QLatin1Char(' ') + payLabel;
        switch (p.number) {
        case P::Number::BillNo: {
            const QString hide = HideTimeMark;
            // HideTimeMark "Y" or "C" leaves out the number line and puts a blank line in its
            // place.
            if (hide == QLatin1String("Y") || hide == QLatin1String("C")) {
                w.lineSpacing(70);
                w.newLine();
                break;
            }
            line(QStringLiteral("帳單號: ") + billNumberText(checkNo, hide) + label + (rePrintFlag.isEmpty() ? QString() : QLatin1Char(' ') + rePrintFlag));
            break;
        }
        case P::Number::Big: {
            bigSize();
            QString n = shortCheckNumber(checkNo);
            // With HideCheckNo, the bill time replaces all but the last character. For example,
            // bill time 13:45 and short number "0042" give "13452".
            if (flagOn(HideCheckNo)) n = hhmmOf(billTime) + n.right(1);
            line(n + label + (rePrintFlag.isEmpty() ? QString() : QLatin1Char(' ') + rePrintFlag));
            normalSize();
            break;
        }
        case P::Number::CheckNo:
            // The English line marks any reprint as " [*]" rather than printing the flag's text.
            line(QStringLiteral("C/K No: ") + shortCheckNumber(checkNo) + label + (rePrintFlag.isEmpty() ? QString() : QStringLiteral(" [*]")));
            break;
        }
    }

    void staffLines() {
        // The card line comes first, whenever the check has a customer number.
        if (!custNo.isEmpty()) line(QLatin1Char('[') + cardText() + QLatin1Char(']'));
        // With InputServID on, the server and the cashier share one line. Otherwise only the
        // cashier is named.
        const bool serv = flagOn(InputServID);
        const QString time = Now().toString(QStringLiteral("HH:mm"));
        if (p.english) {
            line(serv ? QStringLiteral("Serv ID: ") + AlignLeft(servID, 6) + QStringLiteral("   Cashier: ") + AlignLeft(userID, 6)
                      : QStringLiteral("Cashier: ") + userID);
            line(QStringLiteral("Date: ") + CurOPDate + QStringLiteral("  ") + time);
            if (!vipNo.isEmpty()) lfLine(QStringLiteral("VIP No: ") + vipNo);
            return;
        }
        line(serv ? QStringLiteral("服務員: ") + AlignLeft(servID, 6) + QStringLiteral("      收款: ") + AlignLeft(userID, 6)
                  : QStringLiteral("收款員: ") + AlignLeft(userID, 6));
        QString printed = QStringLiteral("印單時間: ") + CurOPDate + QStringLiteral("  ") + time;
        // The guest count joins the time line only in layouts with guestsOnTimeLine.
        if (p.guestsOnTimeLine && !custTotal.isEmpty()) printed += QStringLiteral("   客數:") + plainNumber(Val(custTotal));
        line(printed);
        if (!vipNo.isEmpty()) lfLine(QStringLiteral("會員編號: ") + vipNo);
    }

    void columnHead() {
        w.printMode(0);
        w.lineSpacing(20);
        w.rule(39);
        line(p.english ? QStringLiteral("    Item x Quantity                    ") : QStringLiteral("     品名 x 數量                 金 額"));
        w.rule(39);
        w.lineSpacing(70);
    }

    // A text in a field of `width` bytes, what did not fit on a line of its
    // own after two blanks; the cut never splits a character.
    void cutLine(const QString& text, int width, const QString& tail) {
        QString rest;
        // The second line is written only when the text's CP950 bytes exceed the width, so a short
        // text takes one line with its tail.
        line(getAnsiSubStr(text, width, rest) + tail);
        if (toCp950(text).size() > width) line(QStringLiteral("  ") + rest);
    }

    void freeLine(const QString& name, const QString& caption, double qty, double price) {
        QString f = name;
        if (!caption.isEmpty()) f += QLatin1Char('-') + caption;
        // A free line shows qty × price because its amount is 0. For example, 2 at 30 gives "
        // x2(60)", followed by "招待" or "FREE" right-aligned in five characters.
        f += QStringLiteral(" x") + plainNumber(qty) + QLatin1Char('(') + plainNumber(qty * price) + QLatin1Char(')');
        cutLine(f, 32, QLatin1Char(' ') + AlignRight(p.english ? QStringLiteral("FREE") : QStringLiteral("招待"), 5));
    }

    QString groupedRemark(const QList<LineRemark>& remarks, const QString& name, const QString& type, bool addRows) {
        QString out;
        for (const LineRemark& r : remarks) {
            out += r.remark;
            // With addRows, each remark row adds its own amount to deductSum under the same type
            // and "支出" test as items(). Either way, the remarks are simply joined together.
            if (addRows && name != QStringLiteral("支出") && oneOf(type, {"IA", "NS", "SN", "SX"})) deductSum += r.amt;
        }
        return out;
    }

    void items() {
        static const QStringList takeAway{QStringLiteral("外賣"), QStringLiteral("外帶"), QStringLiteral("外送")};
        for (qsizetype i = 0; i < d.lines.size(); ++i) {
            const CheckLine& item = d.lines[i];
            const QString& name = item.itemName;
            const QString& type = item.itemType;
            QString caption = item.priceCap;
            const double price = item.price;
            const double typeNo = item.typeNo;
            const double qty = item.qty;
            const double amt = item.amt;
            const QString& pid = item.orderPID;
            // Each line updates lastOrderPID, including lines that are then skipped.
            lastOrderPID = pid;
            const QString refKP = p.prepaid ? item.refKPType : QString();
            const QString& servType = item.servType;

            // A caption "例" or "小" (and "原價" in ENG) is dropped when the name already ends in ")".
            if (name.endsWith(QLatin1Char(')')) &&
                (caption == QStringLiteral("例") || caption == QStringLiteral("小") || (p.dropOriginalPrice && caption == QStringLiteral("原價"))))
                caption.clear();
            QString t = name;
            // The service type is shown unless the table name begins with one of the take-away
            // words.
            if (!servType.isEmpty() && !takeAway.contains(tblName.left(2))) t += QLatin1Char('[') + servType + QLatin1Char(']');
            if (typeNo >= 100 || type == QLatin1String("ND")) t += QStringLiteral("*ND");
            // The order check runs before the zero-quantity skip. A zero line can therefore still
            // print the merge line and move the current order.
            if (pid != headOrderPID) {
                if (p.mergeLine) line(QStringLiteral(" .併單桌:") + pid + QLatin1Char('.'));
                setOrder(pid);
            }
            if (qty == 0) continue;

            const bool setPart = oneOf(type, {"S2", "SX"}) || (p.s3SetPart && type == QLatin1String("S3"));
            // Set heads are not counted. Set parts are indented with " -" and counted. Add-ons go
            // in brackets and are not counted. Every other line is counted.
            if (oneOf(type, {"S1", "SN"})) {
            } else if (setPart) {
                t = QStringLiteral(" -") + t;
                itemCount += qty;
            } else if (oneOf(type, {"A1", "T1", "AN", "TN"})) {
                t = QStringLiteral(" (") + t + QLatin1Char(')');
            } else {
                itemCount += qty;
            }

            if (price < 0) {
                const bool counted = name != QStringLiteral("支出") && oneOf(type, {"IA", "NS", "SN", "SX"});
                QString k;
                // Ungrouped deductions add the line amount for the counted types. Grouped ones
                // either add per remark row (deductByRows) or add the line amount, also for lines
                // without a kitchen type. When prepaid is off, refKP is always empty, so every
                // line other than "支出" adds in that case.
                if (!grouped) {
                    if (counted) deductSum += amt;
                    k = item.remark;
                } else if (p.deductByRows) {
                    k = groupedRemark(d.remarks.value(i), name, type, true);
                } else {
                    if (name != QStringLiteral("支出") && (oneOf(type, {"IA", "NS", "SN", "SX"}) || refKP.isEmpty())) deductSum += amt;
                    k = groupedRemark(d.remarks.value(i), name, type, false);
                }
                if (!k.isEmpty()) t += QLatin1Char('[') + k + QLatin1Char(']');
            } else if (p.prepaid && refKP == QLatin1String("NI")) {
                prepaidSum += amt;
            }

            // A line with a price but no amount prints as a free line and skips the normal row.
            if (price != 0 && amt == 0) {
                freeLine(name, caption, qty, price);
                continue;
            }
            QString s = t;
            if (caption == QStringLiteral("時價")) s += QLatin1Char('(') + plainNumber(price) + QLatin1Char(')');
            else if (!caption.isEmpty()) s += QLatin1Char('-') + caption;
            s += QStringLiteral(" x") + plainNumber(qty);
            const QString amount = QLatin1Char(' ') + AlignRight(plainNumber(amt), 7);
            // A row is 30 CP950 bytes of text, a blank and 7 right-aligned digits, 38 columns in
            // all. Longer text is either cut (cutLine) or followed by its amount alone at column
            // 32.
            if (toCp950(s).size() <= 30) {
                line(AlignLeft(s, 30) + amount);
            } else if (p.cutLongText) {
                cutLine(s, 30, amount);
            } else {
                line(s);
                line(QString(31, QLatin1Char(' ')) + AlignRight(plainNumber(amt), 7));
            }
        }
    }

    void groupedFreeLines() {
        // Free lines are read and printed apart only in grouped mode. In ungrouped mode they print
        // in items().
        if (!grouped) return;
        for (const CheckLine& l : d.freeLines)
            if (l.qty != 0) freeLine(l.itemName, l.priceCap, l.qty, l.price);
    }

    void countLine() {
        normalSize();
        w.lineSpacing(20);
        // Without countRunning, the database quantity replaces the count kept in items().
        if (!p.countRunning) {
            // Lines without a kitchen type count too: only 'DO' and 'NI' lines are left out.
            itemCount = d.countedQuantity;
        }
        w.rule(39);
        // The count line prints only with the countItems switch, but the rule above it always
        // prints.
        if (switches.countItems)
            line(QStringLiteral("                  ") + (p.english ? QStringLiteral("<Items: ") : QStringLiteral("<共計: ")) + plainNumber(itemCount) +
                 p.countSuffix);
        w.lineSpacing(70);
    }

    QString memberBalance() {
        // The balance is empty without a VIP number or a member row, and callers then leave out
        // the balance text.
        if (vipNo.isEmpty() || !d.member) return QString();
        return FormatNumber(d.member->bonusAmt, QStringLiteral("#,##0"));
    }

    void chineseTotals() {
        // The amount read is kept before the prepaid sum is taken off, so "應收金額" still includes
        // it. For example, an order of 500 with prepaid 100 and deductSum -50 gives 消費額 450 and
        // 應收金額 550 plus the service charge.
        const double orderRead = orderAmt;
        if (p.prepaid && prepaidSum != 0) {
            line(QStringLiteral("預代收: ") + amount8(prepaidSum) + QStringLiteral("元"));
            orderAmt -= prepaidSum;
        }
        line(QStringLiteral("消費額: ") + amount8(orderAmt - deductSum) + QStringLiteral("元"));
        if (service > 0) lfLine(p.serviceCaption + amount8(service) + QStringLiteral("元 "));
        if (switches.printSalesTotal) {
            w.printMode(0x20);
            w.kanjiMode(0x04);
            line(QStringLiteral("應收金額: ") + money(orderRead - deductSum + service) + QStringLiteral("元"));
            normalSize();
            w.rule(37);
        }
        // Editions with point deduction say "扣點額" and "付現額" in place of "抵扣額" and "總金額".
        if (deductSum != 0) line((ed.pointDeduction ? QStringLiteral("扣點額: ") : QStringLiteral("抵扣額: ")) + amount8(deductSum) + QStringLiteral("元"));
        if (discount > 0) {
            QString t = QStringLiteral("折扣額: ") + at8(QLatin1Char('-') + money(discount)) + QStringLiteral("元 ");
            // The remark is appended only when the noDiscountNote switch is off and the remark is
            // not empty.
            if (!switches.noDiscountNote && !remark.isEmpty()) t += QStringLiteral(" <") + remark + QLatin1Char('>');
            lfLine(t);
        }
        if (tax > 0) lfLine(QLatin1Char(':') + amount8(tax) + QStringLiteral("元 "));
        const bool fourCard = CustCheckType == QLatin1String("4");
        const QString balance = fourCard ? memberBalance() : QString();
        if (deductAmt != 0) {
            QString t = DeductCaption + QStringLiteral(": ") + at8(FormatNumber(deductAmt, QStringLiteral("#,##0"))) + QStringLiteral("元 ");
            // Without a member there is no balance to show.
            if (fourCard && !balance.isEmpty()) t += QStringLiteral(", 餘額: ") + balance;
            // Only card type "4" with a member row adds the balance to the deduction line.
            lfLine(t);
        }
        if (tblName == QStringLiteral("會員加值") && fourCard && !balance.isEmpty()) lfLine(QStringLiteral("加值後餘額: ") + balance);

        // A hand-filled check ends here, without the total, breakdown, signature, movement, footer
        // or vouchers.
        if (handFilled(p)) {
            // Lines the staff fill in by hand in place of the total.
            lfLine(QStringLiteral("小菜30元: _____ 盤"));
            lfLine(QStringLiteral("小菜50元: _____ 盤"));
            w.text(QStringLiteral("   飲 料: _____ 元")).raw("\n\n");
            bigSize();
            line(QStringLiteral("  總金額: _____ 元"));
            normalSize();
            w.raw("\n");
            return;
        }
        w.feed(1);
        bigSize();
        line(AlignRight((ed.pointDeduction ? QStringLiteral("付現額: ") : QStringLiteral("總金額: ")) + money(checkAmt) + QStringLiteral("元"), 19));
        normalSize();
        w.newLine();
        breakdown();
        // Only the "(複式)" and "(公司招待)" labels with a customer number ask for a signature.
        if (!custNo.isEmpty() && (payLabel == QStringLiteral("(複式)") || payLabel == QStringLiteral("(公司招待)")))
            line(QStringLiteral(" SIGN:[") + cardText() + QStringLiteral("] "));
        movement();
        footer();
        if (ed.vouchers) vouchers();
    }

    void breakdown() {
        if (!breakdownShown(p, payType, cashAmt)) return;
        const QString* cap = d.payCaptions;
        // The fourth payment ends without a trailing blank. For example, cash 200 and a first
        // payment of 300 give "  (現金:200 " + first caption + ":300 )".
        const auto fmt = [this](double v) { return p.amtFmtBreakdown ? money(v) : FormatNumber(v, QStringLiteral("#,##0")); };
        QString parts;
        if (cashShown(p, cashAmt)) parts += QStringLiteral("現金:") + fmt(cashAmt) + QLatin1Char(' ');
        for (int i = 0; i < 3; ++i)
            if (payAmt[i] > 0) parts += cap[i] + QLatin1Char(':') + fmt(payAmt[i]) + QLatin1Char(' ');
        if (payAmt[3] > 0) parts += cap[3] + QLatin1Char(':') + fmt(payAmt[3]);
        w.text(QStringLiteral("  ("));
        w.text(parts);
        line(QStringLiteral(")"));
    }

    void movement() {
        if (!movementShown(p)) return;
        w.newLine();
        const QString& kind = d.movementKind;
        const QString& txnRemark = d.movementRemark;
        const double before = d.movementBefore, after = d.movementAfter;
        const QString card = QStringLiteral(" 會員卡號: ") + vipNo;
        static const QStringList valueKinds{QStringLiteral("抵扣"), QStringLiteral("加值"), QStringLiteral("抵扣沖正"), QStringLiteral("加值沖正")};
        static const QStringList pointKinds{QStringLiteral("加點"), QStringLiteral("扣點"), QStringLiteral("加點沖正"), QStringLiteral("扣點沖正")};
        // With no log entry found, only the VIP number prints, with "/" and the last order for
        // rows with movementWithOrder. Value kinds show the balances, point kinds the points, and
        // any other kind shows the log's remark.
        if (!d.movementFound) {
            line(QStringLiteral("VIP: ") + vipNo + (p.movementWithOrder ? QLatin1Char('/') + lastOrderPID : QString()));
        } else if (valueKinds.contains(kind)) {
            line(card);
            line(QStringLiteral(" 上期餘額: ") + plainNumber(before));
            line(QStringLiteral(" 本期餘額: ") + plainNumber(after));
        } else if (pointKinds.contains(kind)) {
            line(card);
            line(QStringLiteral(" 本期點數: ") + plainNumber(after));
            QString t = QStringLiteral(" 上期點數: ") + plainNumber(before);
            // The points traded, after minus before, are shown only for card type "V" in rows with
            // movementWithOrder.
            if (p.movementWithOrder && CustCheckType == QLatin1String("V")) t += QStringLiteral(", 交易點數: ") + plainNumber(after - before);
            line(t);
        } else {
            line(card);
            line(QStringLiteral(" 交易備註: ") + txnRemark);
        }
    }

    void footer() {
        if (SlipRemark.isEmpty()) return;
        w.newLine();
        line(QStringLiteral("  ") + SlipRemark);
    }

    void vouchers() {
        const double n = d.voucherCount;
        if (n == 0) return;
        line(QStringLiteral(" 贈百元券: ") + plainNumber(n) + QStringLiteral("張"));
        QString numbers;
        // Each number gets a leading "/", so "A1" and "A2" print as "/A1/A2".
        for (const QString& no : d.voucherNumbers) numbers += QLatin1Char('/') + no;
        line(QStringLiteral(" 券號: ") + numbers);
    }

    void englishTotals() {
        // The English totals have no prepaid line, hand-filled lines, breakdown, signature,
        // movement or vouchers.
        line(QStringLiteral("Subtotal: ") + amount8(orderAmt - deductSum));
        if (service > 0) lfLine(QStringLiteral("10% Svc: ") + amount8(service) + QLatin1Char(' '));
        if (deductSum != 0) line(QStringLiteral("Deduct: ") + amount8(deductSum));
        if (discount > 0) {
            QString d = at8(QLatin1Char('-') + money(discount)) + QLatin1Char(' ');
            if (!switches.noDiscountNote) d += QStringLiteral(" <") + remark + QLatin1Char('>');
            lfLine(QStringLiteral("Discount: ") + d);
        }
        if (tax > 0) lfLine(QLatin1Char(':') + amount8(tax) + QLatin1Char(' '));
        w.feed(1);
        bigSize();
        line(AlignRight(QStringLiteral("Total: ") + money(checkAmt), 19));
        normalSize();
        w.newLine();
        footer();
    }

    void end() {
        // Kanji spacing is reset, the paper is fed four lines, and the paper is cut.
        w.kanjiSpacing(0, 0);
        w.feed(4);
        w.cut(CutForm::EscI);
    }
};

} // namespace

// Names are matched without regard to case. Unlike checkLayout, an unknown name raises QdxError
// instead of falling back to a row.
const PortCheckPolicy& portCheckPolicy(const QString& name) {
    for (const PortCheckPolicy& row : policyTable())
        if (row.name.compare(name, Qt::CaseInsensitive) == 0) return row;
    throw QdxError(ErrInvalidArgument, QStringLiteral("no port check layout ") + name);
}

QString shortCheckNumber(const QString& checkNo) {
    // The first six characters are dropped, and then a leading "-" or a "P" with the character
    // after it. For example, "ABCDEF-0042" gives "0042" and "ABCDEFP10042" gives "0042".
    const QString p = checkNo.mid(6);
    if (p.startsWith(QLatin1Char('-'))) return p.mid(1);
    if (p.startsWith(QLatin1Char('P'))) return p.mid(2);
    return p;
}

std::optional<PortCheckData> readPortCheck(const PortCheckPolicy& p, const QString& checkNo) {
    requireConnection();
    const QVariant key = checkKeyOf(checkNo);
    PortCheckData d;
    d.checkNo = checkNo;
    // A check with no record gives no data, and writePortCheck then returns false.
    if (!readCheckRecord(key, d.check)) return std::nullopt;
    const CheckRecord& c = d.check;
    QString dscp;
    if (!c.payType.isEmpty() && getCodeDscp(QStringLiteral("PayType"), c.payType, dscp)) d.payDescription = dscp;
    // The PrintCheckSort flag chooses grouped mode for both the reading and the drawing.
    d.grouped = flagOn(PrintCheckSort);
    // The invoice-style and English checks neither select nor group by RefKPType.
    d.lines = readCheckLines(key, {.grouped = d.grouped, .tableColumns = true, .kitchenType = p.prepaid});
    // The first order header is read only when there are no lines, because takeTable needs it only
    // then.
    if (d.lines.isEmpty()) {
        CheckOrder order;
        if (readFirstCheckOrder(key, order)) d.firstOrder = order;
    }
    // The heads are read only for rows that print them, from InvHead0 to InvHead3, in upper case.
    if (p.heads != P::Heads::None) {
        for (int i = 0; i < 4; ++i) {
            QString v;
            if (getParamValue(QStringLiteral("InvHead%1").arg(i), v)) d.heads[i] = v.toUpper();
        }
    }
    // Remarks are sized to the lines so that index i matches line i. Only grouped deduction lines
    // with a quantity get their remarks filled in.
    d.remarks.resize(d.lines.size());
    if (d.grouped) {
        // Lines of no quantity are not drawn, so their remarks are not read.
        for (qsizetype i = 0; i < d.lines.size(); ++i) {
            const CheckLine& l = d.lines[i];
            if (l.qty != 0 && l.price < 0) d.remarks[i] = readLineRemarks(key, l.orderPID, l.itemName, l.price);
        }
        d.freeLines = readFreeLines(key);
    }
    if (!p.countRunning) d.countedQuantity = readCountedQuantity(key);
    // The English drawing uses nothing read below, so it returns here.
    if (p.english) return d;

    if (CustCheckType == QLatin1String("4") && !c.vipNo.isEmpty()) {
        MemberRecord member;
        if (readMember(c.vipNo, member)) d.member = member;
    }
    // A hand-filled check prints no breakdown, movement or vouchers, so none of them are read.
    if (handFilled(p)) return d;
    if (breakdownShown(p, c.payType, c.cashAmt)) getMainPayType(d.payCaptions[0], d.payCaptions[1], d.payCaptions[2], &d.payCaptions[3]);
    if (movementShown(p))
        d.movementFound = GetTxnLog_VCard(c.vipNo, key.toString(), d.movementKind, d.movementBefore, d.movementAfter, d.movementRemark);
    if (editionOf(p).vouchers) {
        d.voucherCount = readItemQuantity(key, QStringLiteral("贈百元券"));
        // Voucher numbers are looked up only when vouchers were sold, with the current store ID.
        if (d.voucherCount != 0) {
            const QString store = CurStoreID;
            d.voucherNumbers = readVoucherNumbers(key, c.checkDate, &store);
        }
    }
    return d;
}

void drawPortCheck(EscPosWriter& w, const PortCheckPolicy& policy, const PortCheckData& data, const QString& rePrintFlag, OrderPrintForm* form) {
    // The order is fixed: the check and pay label before the head, the table before the title, and
    // the items before the count and totals that use their sums.
    Run r(policy, w, form, rePrintFlag, data);
    r.takeCheck();
    r.takePayLabel();
    r.setHead();
    r.takeTable();
    r.titleAndHeads();
    r.numberLine(data.checkNo);
    r.staffLines();
    r.columnHead();
    r.items();
    r.groupedFreeLines();
    r.countLine();
    if (policy.english) r.englishTotals();
    else r.chineseTotals();
    r.end();
}

bool writePortCheck(Channel& channel, const PortCheckPolicy& policy, const QString& checkNo, const QString& rePrintFlag, OrderPrintForm* form) {
    EscPosWriter w(channel);
    // The initial bytes and the left alignment go out before the check is read, so a missing check
    // still leaves them on the channel.
    w.init();
    Delay(0.5);
    DoEvents();
    w.align(Align::Left);
    const std::optional<PortCheckData> data = readPortCheck(policy, checkNo);
    if (!data) return false;
    drawPortCheck(w, policy, *data, rePrintFlag, form);
    return true;
}

bool printPortCheck(OrderPrintForm& form, const PortCheckPolicy& policy, const QString& target, const QString& checkNo, const QString& rePrintFlag) {
    // A new call never shows the order of the check before it.
    form.HeadOrderPID = QString();
    // Only rows with portTest check the target first. INV and ENG skip the check.
    if (policy.portTest && !PortReady(target)) {
        MsgBox(QStringLiteral("連接埠無法使用:") + target, vbOKOnly, ProgramTitle());
        return false;
    }
    // A failure inside is handled by trapped under the row's procedure name, and the call then
    // gives false. The whole check is written as one job on the channel.
    return trapped(policy.procedure, [&] {
        const std::unique_ptr<Channel> channel = makePortOrFileChannel(target);
        // A missing check still finishes: its opening bytes went out as on any port.
        return writeWholeJob(*channel, [&] {
            DoEvents();
            return writePortCheck(*channel, policy, checkNo, rePrintFlag, &form);
        });
    }, false);
}

// The third and fifth arguments are accepted but not used.
bool TM_LPTCheck(const QString& port, const QString& checkNo, const QString&, const QString& rePrintFlag, const QString&) {
    return printPortCheck(defaultOrderPrintForm(), portCheckPolicy(QStringLiteral("STD")), port, checkNo, rePrintFlag);
}
bool TM_LPTCheckINV(const QString& port, const QString& checkNo, const QString&, const QString& rePrintFlag) {
    return printPortCheck(defaultOrderPrintForm(), portCheckPolicy(QStringLiteral("INV")), port, checkNo, rePrintFlag);
}
bool TM_LPTCheckENG(const QString& port, const QString& checkNo, const QString&, const QString& rePrintFlag) {
    return printPortCheck(defaultOrderPrintForm(), portCheckPolicy(QStringLiteral("ENG")), port, checkNo, rePrintFlag);
}

} // namespace qdx
