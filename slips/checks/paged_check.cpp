/*
 * Prints a guest check as a paged document on two forms: the print form's boxed check and the
 * kitchen-slip form's room check, which differ only through a PagedPolicy. runPaged first checks
 * the printer, then reads the check row and all its data (readHead, then readBody), and only then
 * begins the document. It draws the head, the item lines, the free list, the totals and the foot,
 * and each page break repeats the foot and the head. The head values go back through a Head, so
 * the public entries can copy them into their form or into the shared kitchenCheckHead.
 * KillDocument runs after every run.
 */
#include "slips/checks/paged_check.h"

#include "common/format.h"
#include "core/clock.h"
#include "core/cp950.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "platform/print_preview.h"
#include "slips/checks/check_content.h"
#include "slips/checks/check_reader.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/orders/print_form.h"

#include <functional>

namespace qdx {
namespace {

// Round-trips text through CP950, so the drawn text is what that encoding keeps of it.
QString printable(const QString& text) { return fromCp950(toCp950(text)); }

// What differs between the print form's paged check and the kitchen copy.
struct PagedPolicy {
    // Switches every kitchen-slip difference: which lines are drawn, how names are decorated, the
    // head layout, the room rows and the totals block.
    bool kitchen = false;
    QString proc;           // error text of the procedure
    // PrintTable column format of an item row: the name, quantity and amount columns.
    QString itemFormat;
    // Length of the rule drawn under the item lines.
    int ruleWidth = 3800;
    double pageBreakY = 0;  // 0: no page break between items
    QString previewCaption;
};

const PagedPolicy& printFormPolicy() {
    static const PagedPolicy p{false, QStringLiteral("frmTM88II_PrintCheck"), QStringLiteral("2200|>650|>950"), 3800, 7400,
                               QStringLiteral("TM88列印預覽視窗")};
    return p;
}
// The kitchen policy sets pageBreakY to 0, so its items never force a page. The print form breaks
// once the current Y passes 7400 between items.
const PagedPolicy& kitchenPolicy() {
    static const PagedPolicy p{true, QStringLiteral("frmTMSlip_PrintCheck"), QStringLiteral("2000|>650|>950"), 3700, 0,
                               QStringLiteral("TMSlip列印預覽視窗")};
    return p;
}

// The form a paged check draws on.
struct PagedForm {
    PrintView& pv;
    // left, top and pageFootY refer into the owning form, so the kitchen run's changes to left and
    // pageFootY stay on that form after the call.
    int& left;
    int& top;
    int& pageFootY;
    // The form's printer check; a false result ends the run with a message.
    std::function<bool(const QString&)> installed;
    StatusPanel& panel;
};

struct Head {
    QString checkNo, billTime, orderPID, servID, userID, payLabel;
    double custTotal = 0, checkAmt = 0;
    // A bill time marks the check as settled. The staff label then becomes the cashier, and the
    // pay label joins the bill line.
    bool settled() const { return !billTime.isEmpty(); }
};

// A line the layout draws; a line left out still moves the order.
bool lineDrawn(const PagedPolicy& policy, const CheckLine& line, bool skip) {
    // Only the kitchen copy leaves lines out. With skip on, a zero-quantity line is dropped, and
    // lines of types S2, S3, SX, A1, T1, AN or TN are dropped when their amount is 0. DC and VH
    // lines are never drawn there, whatever skip says. For example, kitchen with skip, type A1,
    // qty 2, amt 0 gives false. The print form draws every line.
    const bool skipping = policy.kitchen && skip;
    if (skipping && line.qty == 0) return false;
    if (!policy.kitchen) return true;
    const QString& type = line.itemType;
    const auto isOf = [&type](std::initializer_list<const char*> l) {
        for (const char* x : l)
            if (type == QLatin1String(x)) return true;
        return false;
    };
    if (isOf({"S2", "S3", "SX", "A1", "T1", "AN", "TN"})) return !(skipping && line.amt == 0);
    return !isOf({"DC", "VH"});
}

// The check row, its lines and the order they begin with; false for a
// missing check.
bool readHead(const PagedPolicy& policy, const QVariant& key, PagedCheckData& d) {
    // A missing check row returns false before anything else is read.
    if (!readCheckRecord(key, d.check)) return false;
    QString dscp;
    // The description is looked up only for a nonempty pay type and stays unset if the code has
    // none; payLabel tells these cases apart.
    if (!d.check.payType.isEmpty() && getCodeDscp(QStringLiteral("PayType"), d.check.payType, dscp)) d.payDescription = dscp;
    // PrintCheckSort decides grouped mode for both forms. Grouped lines always come through the
    // orders join; otherwise plain ORDERI rows are read.
    d.grouped = flagOn(PrintCheckSort);
    d.lines = readCheckLines(key, {.grouped = d.grouped, .throughOrders = true});
    // Rooms and the first order serve only to find a starting order id when the check has no
    // lines, so they are read only in that case.
    if (!d.lines.isEmpty()) return true;
    if (policy.kitchen) {
        d.rooms = readRooms(key, false);
    } else {
        CheckOrder order;
        if (readFirstCheckOrder(key, order)) d.firstOrder = order;
    }
    return true;
}

// What the lines and the totals need besides the head.
void readBody(const PagedPolicy& policy, const QVariant& key, bool skip, PagedCheckData& d) {
    // guests and remarks are sized to the lines so each line's index addresses its own slot; a
    // slot stays empty where nothing was read.
    d.guests.resize(d.lines.size());
    d.remarks.resize(d.lines.size());
    // pid starts at the first line's order, so guests are looked up only where the order id later
    // changes. drawLines prints a joined-table row at exactly those lines.
    QString pid = d.lines.isEmpty() ? QString() : d.lines.first().orderPID;
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const CheckLine& line = d.lines[i];
        if (line.orderPID != pid) {
            pid = line.orderPID;
            // The grouped join carries the guests; order lines do not.
            double guests = 0;
            // A failed lookup leaves the slot empty, so guestsOf keeps the head's current count.
            if (!d.grouped && readOrderGuests(key, pid, guests)) d.guests[i] = guests;
        }
        // Remarks are read only for negative-price lines that will be drawn. Price is matched as
        // well as name only in grouped mode.
        if (line.price < 0 && lineDrawn(policy, line, skip))
            d.remarks[i] = readLineRemarks(key, line.orderPID, line.itemName, line.price, d.grouped);
    }
    // The free list exists only in grouped mode. The kitchen copy also reads the rooms still
    // without an operation date, which it prints above its totals.
    if (d.grouped) d.freeLines = readOrderFreeLines(key);
    if (policy.kitchen) d.openRooms = readRooms(key, true);
}

// Drawing state of one run. head is a copy that drawLines updates as joined orders change, while d
// holds the data read before the document began.
struct PagedCheck {
    const PagedPolicy& policy;
    PagedForm& f;
    Head head;
    const PagedCheckData& d;
    bool grouped = false;

    PrintView& pv() { return f.pv; }

    // Text at a place, without a line end.
    void at(double x, double y, const QString& t) {
        pv().setCurrentX(x);
        pv().setCurrentY(y);
        pv().WriteText(printable(t));
    }
    // Draws from the form's left offset at the current Y, so callers place Y first.
    void rule(int width) { pv().DrawLine(f.left, pv().CurrentY(), f.left + width, pv().CurrentY()); }
    // Item and free rows pass pipe-separated cells ending in ';' and use the policy's item format.
    void row(const QString& text) { pv().PrintTable(policy.itemFormat, QString(), printable(text)); }

    QString staff() const {
        // Names are cut to 5 characters. For example, a settled check with user "ABCDEFG" shows
        // "收款:ABCDE".
        return head.settled() ? QStringLiteral("收款:") + head.userID.left(5) : QStringLiteral("人員:") + head.servID.left(5);
    }
    QString billLine() const {
        return QStringLiteral("帳單號:") + head.checkNo + (head.settled() ? QLatin1Char(' ') + head.payLabel : QString());
    }
    // A guest count of 0 prints as an empty field rather than 0.
    QString guests() const { return head.custTotal != 0 ? plainNumber(head.custTotal) : QString(); }

    // The head's top on either form: the shop's name centred, the time and
    // staff line at `timeY`, a rule, and the bill line at `billY`.
    void shopTimeAndBill(int timeY, int staffX, int billY) {
        PrintView& p = pv();
        const int L = f.left, T = f.top;
        p.setTextAlign(1);
        p.setFontSize(14);
        p.WriteText(printable(ShopName));
        p.setTextAlign(6);
        p.setFontSize(10);
        at(L + 100, T + timeY, QStringLiteral("時間:"));
        at(L + 600, T + timeY, FormatDate(Now(), QStringLiteral("YYYY-MM-DD hh:mm")));
        at(L + staffX, T + timeY, staff());
        p.WriteText(QStringLiteral("\r\n"));
        rule(3800);
        p.setFontSize(10);
        at(L + 100, T + billY, billLine());
    }

    // The page head; an error in it leaves only the head.
    void checkHead() {
        // Drawn on the first page and again by newPage after each break, so PageCount gives each
        // page's own number. The print form boxes the page from top down to top+pageFootY and
        // prints its column header at top+1500. The kitchen head's shop name starts at the current
        // Y, and its header sits at top+1400.
        const int L = f.left, T = f.top;
        trapped(QStringLiteral("frmTM88II_Check_Head"), [&] {
            PrintView& p = pv();
            p.setLineSpacing(100);
            p.setSpacingValue(0);
            if (!policy.kitchen) {
                p.DrawBox(L, T, L + 3800, T + f.pageFootY);
                p.setCurrentY(T + 150);
                shopTimeAndBill(580, 2700, 900);
                at(L + 2700, T + 900, QStringLiteral("頁次:") + QString::number(p.PageCount()));
                p.setFontSize(11);
                p.setFontBold(true);
                at(L + 100, T + 1200, QStringLiteral("桌次:") + head.orderPID);
                p.setFontSize(10);
                p.setFontBold(false);
                at(L + 2700, T + 1200, QStringLiteral("客數:") + guests());
                p.setTableBorder(6);
                p.setCurrentY(T + 1500);
                p.setFontBold(false);
                p.setLineSpacing(120);
                p.setSpacingValue(70);
                p.PrintTable(QStringLiteral("<2300|^600|>900 "), QString(), printable(QStringLiteral("      品    名|數量|金 額 ;")));
                p.setFontBold(false);
                return;
            }
            shopTimeAndBill(400, 2500, 800);
            p.setFontSize(11);
            // An order id without "-" is a table of its own: the whole id.
            at(L + 100, T + 1100, QStringLiteral("包廂:") + tablePartOf(head.orderPID) + QStringLiteral(" 客數:") + guests());
            at(L + 2500, T + 1100, QStringLiteral("頁次:") + QString::number(p.PageCount()));
            p.setTableBorder(6);
            p.setCurrentY(T + 1400);
            p.setFontBold(false);
            p.setFontSize(10);
            p.setLineSpacing(120);
            p.setSpacingValue(70);
            p.PrintTable(QStringLiteral("<2200|^600|>900 "), QString(), printable(QStringLiteral("  餐 飲 消 費 |數量|金 額 ;")));
            p.setFontBold(false);
        });
    }

    // Writes SlipRemark as the foot of every page, whether the page ends through newPage or at the
    // end of the check.
    void checkTail() {
        trapped(QStringLiteral("Check_Tail"), [&] {
            PrintView& p = pv();
            p.setFontBold(false);
            p.setTextAlign(0);
            p.setFontSize(10);
            // The kitchen copy's foot sits above the end of the page; a
            // roll's page ends with what was drawn, so there it follows it.
            if (policy.kitchen && p.pageHasNoEnd()) p.setCurrentY(p.CurrentY() + 100);
            else p.setCurrentY(policy.kitchen ? f.pageFootY : f.top + f.pageFootY + 50);
            p.setCurrentX(f.left + 50);
            // The kitchen copy's foot, 200 twips above the end of a sheet,
            // is a little taller than that: it stays on the check's page
            // rather than breaking onto a sheet of its own.
            const bool autoBreak = p.AutoPageBreak();
            if (policy.kitchen) p.setAutoPageBreak(false);
            p.WriteText(printable(SlipRemark));
            // The earlier auto-break setting is restored, so later drawing breaks as before.
            p.setAutoPageBreak(autoBreak);
        });
    }

    // The foot must be drawn before NewPage and the head after it, so every page carries both.
    void newPage() {
        checkTail();
        pv().NewPage();
        checkHead();
    }
    // Breaks only when the current Y is already past y, so a line that begins just above it still
    // goes on the page.
    void breakIfBelow(double y) {
        if (pv().CurrentY() > y) newPage();
    }

    // The guest count of an order that joins the check: the grouped join
    // carries it; order lines do not, so the plain mode takes that of the
    // order of the check (the count stays as it was when there is none).
    double guestsOf(qsizetype i) const {
        if (grouped) return d.lines[i].custTotal;
        return d.guests.value(i).value_or(head.custTotal);
    }

    // Remarks of the order lines behind a negative line, found by the line's
    // own name (and price when grouped); with `sum` their amounts add up.
    QString remarksOf(qsizetype i, double* sum) const {
        QString out;
        for (const LineRemark& r : d.remarks.value(i)) {
            out += r.remark;
            if (sum) *sum += r.amt;
        }
        return out;
    }

    // Returns the summed amounts behind negative lines on the print form; the totals use this sum
    // to split consumption into original amount and deduction.
    double drawLines(bool skip) {
        double deduct = 0;
        for (qsizetype i = 0; i < d.lines.size(); ++i) {
            const CheckLine& line = d.lines[i];
            const QString& pid = line.orderPID;
            // A change of order id writes a joined-table row and takes that order's guest count
            // into the head before the line itself is drawn. After the loop, head holds the last
            // order seen.
            if (pid != head.orderPID) {
                head.custTotal = guestsOf(i);
                head.orderPID = pid;
                row(QStringLiteral(" .併單桌:") + pid + QStringLiteral(".||;"));
            }
            // The break check comes before lineDrawn, so a line that is left out can still start a
            // new page.
            if (policy.pageBreakY > 0) breakIfBelow(policy.pageBreakY);
            pv().setTableBorder(0);
            pv().setTextAlign(6);
            if (!policy.kitchen) {
                pv().setFontSize(11);
                pv().setFontBold(false);
            }
            const QString& itemName = line.itemName;
            const QString& type = line.itemType;
            const double qty = line.qty, amt = line.amt, price = line.price;
            if (!lineDrawn(policy, line, skip)) continue;
            QString name = itemName;
            const auto isOf = [&type](std::initializer_list<const char*> l) {
                for (const char* x : l)
                    if (type == QLatin1String(x)) return true;
                return false;
            };
            // Decoration differs by form. The kitchen copy appends " -" to S2, S3 and SX, while
            // the print form prefixes " -" to S2 and SX and leaves S3 plain. Both wrap A1, T1, AN
            // and TN in parentheses.
            if (policy.kitchen) {
                if (isOf({"S2", "S3", "SX"})) name += QStringLiteral(" -");
                else if (isOf({"A1", "T1", "AN", "TN"})) name = QStringLiteral(" (") + name + QStringLiteral(") ");
            } else if (isOf({"S2", "SX"})) {
                name = QStringLiteral(" -") + name;
            } else if (isOf({"A1", "T1", "AN", "TN"})) {
                name = QStringLiteral(" (") + name + QStringLiteral(") ");
            }
            if (price < 0)
                name += QLatin1Char('[') + remarksOf(i, policy.kitchen ? nullptr : &deduct) + QLatin1Char(']');
            const QString& cap = line.priceCap;
            if (!cap.isEmpty()) name += QLatin1Char('-') + cap;
            // The kitchen copy leaves the amount cell blank for NS and DO lines; the quantity
            // always prints.
            const bool noAmount = policy.kitchen && isOf({"NS", "DO"});
            row(name + QLatin1Char('|') + plainNumber(qty) + QLatin1Char('|') + (noAmount ? QString() : FormatAmt(amt)) + QLatin1Char(';'));
        }
        return deduct;
    }

    // Only the print form skips zero-quantity free lines and checks the page break; the kitchen
    // copy draws each line with the settings already in force. The amount cell always reads "招待".
    void drawFreeList() {
        for (const CheckLine& line : d.freeLines) {
            const double qty = line.qty;
            if (!policy.kitchen) {
                if (qty == 0) continue;
                breakIfBelow(policy.pageBreakY);
                pv().setTableBorder(0);
                pv().setTextAlign(6);
                pv().setFontSize(11);
                pv().setFontBold(false);
            }
            QString name = line.itemName;
            const QString& cap = line.priceCap;
            if (!cap.isEmpty()) name += QLatin1Char('-') + cap;
            row(name + QLatin1Char('|') + plainNumber(qty) + QStringLiteral("|招待;"));
        }
    }

    // minus puts "-" before the amount; the amount is formatted with FormatAmt and followed by
    // "元".
    void totalsRow(const QString& format, const QString& caption, double amount, bool minus = false) {
        pv().PrintTable(format, QString(), printable(caption + (minus ? QStringLiteral("|-") : QStringLiteral("|")) + FormatAmt(amount) + QStringLiteral("元;")), true);
    }
};

QString payLabel(const PagedPolicy& policy, const PagedCheckData& d) {
    const CheckRecord& r = d.check;
    // Cases run in order. With no pay type, the print form shows "(結帳)" for an amount of 0 or less
    // and otherwise "(現收)"; the kitchen copy always shows "(現收)". A pay type without a description
    // gives "(收)". The kitchen copy with a nonzero cash amount adds "+現收" and that amount after
    // the description.
    if (r.payType.isEmpty()) return !policy.kitchen && r.checkAmt <= 0 ? QStringLiteral("(結帳)") : QStringLiteral("(現收)");
    if (!d.payDescription) return QStringLiteral("(收)");
    const QString& dscp = *d.payDescription;
    if (policy.kitchen && r.cashAmt != 0) return QLatin1Char('(') + dscp + QStringLiteral("+現收") + plainNumber(r.cashAmt) + QLatin1Char(')');
    return QLatin1Char('(') + dscp + QLatin1Char(')');
}

// Runs one paged check; `head` receives the check-head values.
bool runPaged(const PagedPolicy& policy, PagedForm& f, const QString& printer, const QString& checkNo, bool preview, Head& headOut,
              bool skip) {
    PrintView& pv = f.pv;
    const QString device = pv.DeviceName();
    const bool done = trapped(policy.proc, [&] {
        // The printer check comes before any database read, so a missing printer ends the run with
        // only the message.
        if (!f.installed(printer)) {
            MsgText = QStringLiteral("沒有安裝結帳單印表機:") + printer;
            MsgBox(MsgText, vbOKOnly | vbExclamation, ProgramTitle());
            return false;
        }
        pv.setDeviceName(printer);
        if (policy.kitchen) pv.setSetupFlagA(false);
        pv.setPreview(preview);
        if (policy.kitchen) {
            f.left = 0;
            // The kitchen foot sits 200 twips above the page end. It is set here from the previous
            // document's height and set again after BeginDocument.
            f.pageFootY = int(pv.PageHeight()) - 200;
            pv.setFontName(QStringLiteral("細明體"));
        }
        requireConnection();
        const QVariant key = checkKeyOf(checkNo);
        PagedCheckData d;
        // A missing check returns false with no message. headOut then keeps an empty checkNo, so
        // the public entries leave their head fields alone.
        if (!readHead(policy, key, d)) return false;
        const CheckRecord& r = d.check;
        PagedCheck c{policy, f, {}, d, d.grouped};
        c.head = {r.checkNo, r.billTime, QString(), r.servID, r.userID, payLabel(policy, d), r.custTotal, r.checkAmt};
        // headOut is refreshed here, after the order id is found, and after drawing, so a failure
        // at a later step still hands back the latest head.
        headOut = c.head;

        // The starting order id comes from the first line, else from the first room, else from the
        // first order. The kitchen copy needs a room and stops with a message without one; the
        // print form with no order keeps an empty id.
        if (!d.lines.isEmpty()) {
            c.head.orderPID = d.lines.first().orderPID;
        } else if (policy.kitchen) {
            if (d.rooms.isEmpty()) {
                MsgText = QStringLiteral("無法找到包廂計費檔");
                MsgBox(MsgText, vbOKOnly | vbQuestion, ProgramTitle());
                return false;
            }
            c.head.orderPID = d.rooms.first().orderPID;
        } else if (d.firstOrder) {
            c.head.orderPID = d.firstOrder->orderPID;
        }
        headOut = c.head;
        // The body is read after the head is settled and before BeginDocument, so no database read
        // happens while the document is open.
        readBody(policy, key, skip, d);

        pv.BeginDocument();
        // The document has now taken the paper of this printer; before, the
        // page height was that of the form's previous document (a roll's
        // drawing length after a receipt printer, another sheet size).
        if (policy.kitchen) f.pageFootY = int(pv.PageHeight()) - 200;
        c.checkHead();
        if (policy.kitchen) {
            pv.setFontSize(10);
            pv.setFontBold(false);
        } else {
            pv.setFontSize(11);
        }
        pv.setTableBorder(0);
        // Only the print form accumulates deduct; on the kitchen copy it stays 0.
        const double deduct = c.drawLines(skip);
        headOut = c.head;
        c.rule(policy.ruleWidth);
        if (c.grouped) c.drawFreeList();

        if (!policy.kitchen) {
            // The print form's totals always start at Y 6280, on a new page if the lines ran past
            // it.
            c.breakIfBelow(6280);
            pv.setCurrentY(6280);
            pv.setFontSize(10);
            pv.setFontBold(true);
            pv.setTableBorder(4);
            pv.setTextAlign(1);
            const QString fmt = QStringLiteral(">1200|>1200;");
            // The split is shown only in grouped mode. For example, orderAmt 1000 with deduct 200
            // prints "原消費額:" 800 and "抵扣金額:" 200.
            if (deduct != 0 && c.grouped) {
                c.totalsRow(fmt, QStringLiteral("原消費額:"), r.orderAmt - deduct);
                c.totalsRow(fmt, QStringLiteral("抵扣金額:"), deduct);
            } else {
                c.totalsRow(fmt, QStringLiteral("消費金額:"), r.orderAmt);
            }
            c.totalsRow(fmt, QStringLiteral("服務費:"), r.service);
            // Discount and tax rows appear only when positive; service and the check amount always
            // print.
            if (r.discount > 0) c.totalsRow(fmt, QStringLiteral("折扣額:"), r.discount);
            if (r.tax > 0) c.totalsRow(fmt, QStringLiteral("代小加計:"), r.tax);
            c.totalsRow(fmt, QStringLiteral("結帳金額:"), r.checkAmt);
        } else {
            pv.setFontSize(12);
            pv.setCurrentY(pv.CurrentY() + 100);
            pv.setTextAlign(6);
            if (!r.vipNo.isEmpty()) {
                // A VIP number whose first character is a digit gets the "會員卡:" label; any other
                // first character gets "學生卡:".
                const QChar first = r.vipNo.at(0);
                const bool digit = first >= QLatin1Char('0') && first <= QLatin1Char('9');
                pv.WriteText(printable((digit ? QStringLiteral("  會員卡:") : QStringLiteral("  學生卡:")) + r.vipNo) + QStringLiteral("\r\n"));
            }
            // Only remarks that begin with '*' are printed.
            if (r.remark.startsWith(QLatin1Char('*'))) pv.WriteText(printable(r.remark) + QStringLiteral("\r\n"));
            pv.setLineSpacing(100);
            pv.setSpacingValue(50);
            pv.setFontSize(9);
            pv.setFontBold(false);
            pv.setTextAlign(6);
            pv.setTableBorder(0);
            // Each open room prints its name, time span, net amount after discount and gross
            // amount in brackets. For example, amount 600 with discount 100 prints the net 500 and
            // the gross 600.
            for (const RoomRecord& room : d.openRooms) {
                const double amount = room.roomAmt;
                pv.PrintTable(QStringLiteral(">450|<1400|>600|>700;"), QString(),
                              printable(room.tblName + QStringLiteral("|->") + room.timeB + QLatin1Char('-') + room.timeE + QStringLiteral("=|") +
                                        plainNumber(amount - room.roomDiscount) + QStringLiteral("|[") + plainNumber(amount) + QStringLiteral("];")),
                              true);
            }
            // The kitchen totals start at Y 5200, on a new page if the drawing already passed it.
            if (pv.CurrentY() > 5200) pv.NewPage();
            pv.setCurrentY(5200);
            pv.setLineSpacing(120);
            pv.setSpacingValue(70);
            pv.setFontSize(12);
            pv.setFontBold(false);
            pv.setTableBorder(4);
            pv.setTextAlign(1);
            const QString fmt = QStringLiteral(">1600|>1200;");
            c.totalsRow(fmt, QStringLiteral("餐飲費用:"), r.orderAmt);
            c.totalsRow(fmt, QStringLiteral("服務費:"), r.service);
            // Rows passed true print a leading minus: the voucher discount, the room discount and
            // the deduction, each only when positive. The room, cleaning and room-service rows
            // always print.
            if (r.discount > 0) c.totalsRow(fmt, QStringLiteral("餐飲券扣抵:"), r.discount, true);
            c.totalsRow(fmt, QStringLiteral("包廂費:"), r.roomAmt);
            c.totalsRow(fmt, QStringLiteral("清潔費:"), r.miscAmt);
            c.totalsRow(fmt, QStringLiteral("包廂服務費:"), r.roomService);
            if (r.roomDiscount > 0) c.totalsRow(fmt, QStringLiteral("包廂優惠:"), r.roomDiscount, true);
            if (r.deductAmt > 0) c.totalsRow(fmt, QStringLiteral("禮券扣抵:"), r.deductAmt, true);
            pv.setFontBold(true);
            c.totalsRow(fmt, QStringLiteral("應收金額:"), r.checkAmt);
        }
        c.checkTail();
        // A document that fails to end or reports drawing errors is logged with the view's error
        // number, or with ErrDeviceIO when that number is 0, and the run fails.
        if (!pv.EndDocument() || pv.errorsInDocument() != 0) {
            LogError(policy.proc, RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
            return false;
        }
        // With preview on, a finish message goes to the form's panel and the preview window opens
        // with the policy's caption.
        if (pv.Preview()) {
            MsgText = QStringLiteral("結帳單印表完成..");
            DispElaMsg(f.panel, MsgText, 2);
            DoEvents();
            showPrintPreview(pv, policy.previewCaption);
        }
        DoEvents();
        pv.setDeviceName(device);
        return true;
    }, false);
    // A check that failed half way leaves no document behind.
    pv.KillDocument();
    return done;
}

// The kitchen form gets a panel of its own, a function-local static that lives for the whole
// program, because runPaged needs one for its finish message.
StatusPanel& kitchenPanel() {
    static StatusPanel panel;
    return panel;
}

} // namespace

// A single function-local instance, so every caller sees the head of the last kitchen check whose
// row was found.
KitchenCheckHead& kitchenCheckHead() {
    static KitchenCheckHead head;
    return head;
}

// The print form passes its offsets and foot position by reference, with skip off. Its head fields
// are overwritten whenever the check row was found, even if drawing then failed.
bool PrintCheckPaged(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview) {
    PagedForm f{form.view(), form.LeftOffset, form.TopOffset, form.PageFootY,
                [&form](const QString& p) { return form.IsPrinterInstalled(p); }, form.elaMsg};
    Head h;
    const bool ok = runPaged(printFormPolicy(), f, printer, checkNo, preview, h, false);
    if (!h.checkNo.isEmpty()) {
        form.HeadCheckNo = h.checkNo;
        form.HeadBillTime = h.billTime;
        form.HeadOrderPID = h.orderPID;
        form.HeadCustTotal = plainNumber(h.custTotal);
        form.HeadServID = h.servID;
        form.HeadUserID = h.userID;
        form.HeadPayLabel = h.payLabel;
    }
    return ok;
}

// The kitchen copy's skip follows the form's PrintCheckSkip flag, and its head goes to the shared
// kitchenCheckHead rather than onto the form.
bool PrintCheckOnKitchenForm(KitchenSlipForm& form, const QString& printer, const QString& checkNo, bool preview) {
    PagedForm f{form.view(), form.LeftOffset, form.TopOffset, form.PageFootY,
                [&form](const QString& p) { return form.IsPrinterInstalled(p); }, kitchenPanel()};
    Head h;
    const bool ok = runPaged(kitchenPolicy(), f, printer, checkNo, preview, h, flagOn(form.PrintCheckSkip));
    if (!h.checkNo.isEmpty()) {
        KitchenCheckHead& k = kitchenCheckHead();
        // The guest count is stored as text through plainNumber; the values follow
        // KitchenCheckHead's field order.
        k = {h.checkNo, h.billTime, h.orderPID, plainNumber(h.custTotal), h.checkAmt, h.servID, h.userID, h.payLabel};
    }
    return ok;
}

} // namespace qdx
