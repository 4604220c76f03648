/*
 * Reads an order's round from the database and writes it as line-stream commands to a port printer
 * through runPortStream, which takes a reader lambda and a writer lambda that share a local round
 * struct. The kitchen-port path reads one kitchen port's lines and titles the slip from a new
 * number or from the line's reprint mark. It then writes a list and/or one strip per line, and
 * leaves the number and title on the form. The three kitchen lists share writeKList; a KListPolicy
 * row picks the title, column head, amount column, spacing and footer. TM_KLIST_WQ checks the port
 * itself and switches to the 58-mm row when chkKList58 is on.
 */
#include "slips/kitchen/port_kitchen_slips.h"

#include "common/format.h"
#include "common/format_settings.h"
#include "core/flag.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "devices/line_stream.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/kitchen_round_reader.h"
#include "slips/orders/port_lines.h"
#include "slips/orders/port_slip_reads.h"
#include "slips/orders/print_form.h"

#include <cmath>

namespace qdx {
namespace {

// An order line together with the list number, reprint mark and order identity read from the same
// record.
struct KitchenLine {
    OrderLine line;
    QString listNo, kpMark, orderPID, orderTime;
};

KitchenLine kitchenLineOf(const RecordSet& rs) {
    KitchenLine k;
    k.line = orderLineOf(rs);
    k.listNo = rs.text(QStringLiteral("ListNo"));
    k.kpMark = rs.text(QStringLiteral("KPMark"));
    k.orderPID = rs.text(QStringLiteral("OrderPID"));
    k.orderTime = rs.text(QStringLiteral("OrderTime"));
    return k;
}

// The open order's header; the critical box when there is none.
bool openHeader(const QString& orderPID, KitchenOrderHeader& header) {
    // On failure the global MsgText is set and a critical box is shown; callers then return false
    // from their reader, so nothing is written.
    if (readKitchenOrderHeader(orderPID, header)) return true;
    MsgText = QStringLiteral("無法讀取點單資料");
    MsgBox(MsgText, vbCritical);
    return false;
}

// ---- the kitchen slip by port --------------------------------------------

struct KPortRound {
    QString servID;
    QList<KitchenLine> lines;
};

bool readKPortRound(const PortKitchenArgs& a, KPortRound& r) {
    KitchenOrderHeader h;
    if (!openHeader(a.orderPID, h)) return false;
    r.servID = h.servID;
    QString sortByType;
    // The value is uppercased before the comparison below, so "y" also sorts by type; when the
    // parameter is absent, sortByType stays empty and the lines are not sorted.
    if (getParamValue(QStringLiteral("KPSortByType"), sortByType)) sortByType = sortByType.toUpper();
    RecordSet rs = portRoundLinesAll(a.orderPID, a.orderTime, a.kport, sortByType == QLatin1String("Y"));
    for (; !rs.eof(); rs.moveNext()) r.lines.append(kitchenLineOf(rs));
    return true;
}

void kportTitle(OrderPrintForm& form, const PortKitchenArgs& a, const KPortRound& r) {
    // Only the first line's KPMark decides the title for the whole slip; writeKPort calls this
    // only after it has checked that there are lines, which first() needs.
    const QString mark = r.lines.first().kpMark;
    if (mark.trimmed().isEmpty()) {
        // A blank mark means a first print: the next number of the List series for this kport is
        // taken and padded to four digits, so 7 becomes "0007".
        form.KPortSlipNo = takeKitchenNumber(KitchenSeries::List, a.kport);
        form.OrderSlipTitle = a.kport + QStringLiteral("出菜單-") + FormatNumber(static_cast<double>(form.KPortSlipNo), QStringLiteral("0000"));
    } else {
        // A non-blank mark means a reprint: the slip number is the mark's numeric value, and the
        // title shows the mark as stored.
        form.KPortSlipNo = static_cast<qint64>(Val(mark));
        form.OrderSlipTitle = a.kport + QStringLiteral("補印單-") + mark;
    }
    // The first five characters, so "12:34:56" gives "12:34".
    form.OrderSlipTime = a.orderTime.left(5);
}

void kportList(LineStream& s, const OrderPrintForm& form, const PortKitchenArgs& a, const KPortRound& r) {
    s.size(CharSize::DoubleWidth).spacing(Spacing::Body);
    s.line(QStringLiteral(" <<") + form.OrderSlipTitle + QStringLiteral(">>"));
    s.size(CharSize::Double).line(QStringLiteral("桌次: [") + a.orderPID + QLatin1Char(']'));
    s.normal().spacing(Spacing::Body);
    s.line(QStringLiteral(" "));
    s.line(QStringLiteral("點單人員: ") + r.servID);
    s.line(QStringLiteral("點單時間: ") + a.orderTime.left(5));
    // Fifteen spaces move the column head over the item text.
    s.spacing(Spacing::Rule).line(QString(15, QLatin1Char(' ')) + QStringLiteral("品名 x數量 ")).rule(Ruling::Paper);
    s.spacing(Spacing::KitchenItems).size(CharSize::DoubleWidth);
    const PortLinePolicy& policy = portLinePolicy(PortLineForm::KitchenList);
    for (const KitchenLine& k : r.lines) {
        s.line(portLineText(k.line, policy));
        if (!k.line.remark.isEmpty()) s.line(QStringLiteral("  ->") + k.line.remark);
    }
    s.normal().rule(Ruling::Paper).spacing(Spacing::Rule);
    // The count is the number of lines, not the sum of their quantities.
    s.line(QStringLiteral("  <本次點單共") + QString::number(r.lines.size()) + QStringLiteral("項>"));
    s.spacing(Spacing::Body).line(QStringLiteral("  <") + CurOPDate + QLatin1Char('>'));
    s.feedAndCut(5);
}

// One item strip, on the port the slip holds open.
void kportStrip(LineStream& s, const OrderPrintForm& form, const KitchenLine& k, int number) {
    s.size(CharSize::Double).line(QStringLiteral("     [") + k.orderPID + QLatin1Char(']'));
    s.normal().empty().spacing(Spacing::Body);
    s.line(QStringLiteral(" 點單時間:") + k.orderTime.left(5) + QString(10, QLatin1Char(' ')) + QStringLiteral("印單時間:") +
           Now().toString(QStringLiteral("HH:mm:ss")));
    s.line(QStringLiteral(" 出菜單號:") + form.OrderSlipTitle + QStringLiteral(" 第") + QString::number(number) + QStringLiteral("項"));
    s.rule(Ruling::Paper).size(CharSize::Double);
    const QString name = portLineName(k.line, portLinePolicy(PortLineForm::KitchenStrip));
    // A negative quantity marks a return: qty -2 gives "[退] name -2份!", while qty 2 gives "name
    // x2".
    const QString text = k.line.qty < 0 ? QStringLiteral("[退] ") + name + QLatin1Char(' ') + plainNumber(k.line.qty) + QStringLiteral("份!")
                                        : name + QStringLiteral(" x") + plainNumber(k.line.qty);
    // Cut by characters, padded in bytes; past the fortieth nothing prints.
    s.line(ColumnLine().left(text.left(20), 40));
    // The second piece holds characters 20 to 39; anything beyond is dropped.
    if (text.size() > 20) s.line(text.mid(20, 20));
    if (!k.line.remark.isEmpty()) s.line(QStringLiteral(" <") + k.line.remark + QLatin1Char('>'));
    s.normal().rule(Ruling::Paper);
    s.line(QStringLiteral("  <") + CurOPDate + QLatin1Char('>'));
    s.feedAndCut(5);
}

bool writeKPort(LineStream& s, OrderPrintForm& form, const PortKitchenArgs& a, const KPortRound& r) {
    // The stream is reset even for a round with no lines; such a round returns true with nothing
    // written and no number taken.
    s.reset();
    if (r.lines.isEmpty()) return true;
    kportTitle(form, a, r);
    if (flagOn(a.printList)) kportList(s, form, a, r);
    bool allStrips = true;
    if (flagOn(a.printItem)) {
        const QString count = QString::number(r.lines.size());
        for (int i = 0; i < r.lines.size(); ++i) {
            const KitchenLine& k = r.lines.at(i);
            // The status pairs the record's ListNo with the line count, e.g. "項次[3/5]:" followed
            // by the name; ListNo is not the loop position.
            const QString status = QStringLiteral("項次[") + k.listNo + QLatin1Char('/') + count + QStringLiteral("]:") + k.line.itemName;
            bool ok = false;
            // Each strip is tried on its own, so a failing strip does not stop the ones after it.
            try {
                kportStrip(s, form, k, i + 1);
                ok = true;
            } catch (const QdxError& e) {
                // Shown, and the other strips still print; the status line
                // and the log say which strip failed.
                ShowError(QStringLiteral("frmTM88II_TM_LPTKPortItem"), e.error());
            }
            if (ok) {
                // On success the status caption shows the latest strip printed.
                form.elaMsg.caption = status;
            } else {
                allStrips = false;
                const QString failed = QStringLiteral("列印錯誤-> ") + status;
                DispElaMsg(form.elaMsg, failed);
                WriteLog(failed);
            }
        }
    }
    // False if any strip failed, even though the others were printed.
    return allStrips;
}

// ---- the kitchen lists ---------------------------------------------------

enum class ListTitle { Pass, Meal80, Meal58 };

// What differs between the pass list and the two meal lists.
struct KListPolicy {
    // The name under which runPortStream reports this list's errors.
    const char* errorName;
    // Whether runPortStream checks the port before writing.
    bool portCheck;
    // The paper profile name looked up through PaperProfile::byName.
    const char* profile;
    Ruling ruling;
    ListTitle title;
    const char* head;           // the column head
    bool spacings;              // line-spacing commands around the body
    bool doubleWidthItems;
    int amountText;             // bytes of the item text before the amount; 0: no amount column
    bool resetAfterItems;       // normal size and narrow spacing before the closing rule
    const char* countLead;
    bool opDateFooter;          // the business day and KListRemark at the end
};

// The pass list: checked port, 80 mm, paper ruling, double-width items, no amount column.
const KListPolicy kPassList{"frmTM88II_TM_LptKLIST", true, "80mm", Ruling::Paper, ListTitle::Pass,
                            "             品名 X 數量 ", true, true, 0, true, "  ", false};
// The 80-mm meal list; TM_KLIST_WQ passes false for the port check because it has already checked
// the port itself.
const KListPolicy kMeal80{"frmTM88II_TM_KLIST_WQ", true, "80mm", Ruling::MealList, ListTitle::Meal80,
                          "  品名 X 數量                 金額", false, false, 0, false, "  ", false};
// The 58-mm meal list: the only row with an amount column (item text padded to 26 bytes) and with
// the business-day and KListRemark footer.
const KListPolicy kMeal58{"frmTM88II_TM_KLIST_WQ58", false, "58mm", Ruling::MealList, ListTitle::Meal58,
                          "  品名 X 數量               金額", false, false, 26, true, "", true};

struct KListRound {
    QString billTime;
    QList<KitchenLine> lines;
};

// Unlike the port slip, a round with no lines returns false here, which the caller's result
// reflects.
bool readKListRound(const QString& orderPID, const QString& orderTime, KListRound& r) {
    KitchenOrderHeader h;
    if (!openHeader(orderPID, h)) return false;
    r.billTime = h.billTime;
    for (RecordSet rs = streamPassLines(orderPID, orderTime); !rs.eof(); rs.moveNext()) r.lines.append(kitchenLineOf(rs));
    return !r.lines.isEmpty();
}

// A time text as "hhmm" or "hh:mm"; empty when it names no time.
QString timeText(const QString& value, const QString& format, int addMinutes = 0) {
    QTime t;
    // The formats are tried in order until one parses, e.g. "9:05" fails "H:mm:ss" and then
    // matches "H:mm"; the date-time forms keep only their time.
    for (const char* f : {"H:mm:ss", "H:mm", "yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss"}) {
        const QString fmt = QString::fromLatin1(f);
        t = fmt.startsWith(QLatin1Char('y')) ? QDateTime::fromString(value.trimmed(), fmt).time() : QTime::fromString(value.trimmed(), fmt);
        if (t.isValid()) break;
    }
    // addSecs wraps around midnight, so 23:50 plus 15 minutes gives 00:05.
    return t.isValid() ? t.addSecs(addMinutes * 60).toString(format) : QString();
}

QString listNumber(const QString& orderPID, const QString& orderTime, const KListRound& r) {
    // With HideCheckNo off, the number is the order ID. With it on, billTime "12:34:00" and
    // orderPID "A12" give "12342"; if neither time parses, only the last character remains.
    if (!flagOn(HideCheckNo)) return orderPID;
    const QString from = r.billTime.isEmpty() ? orderTime : r.billTime;
    return timeText(from, QStringLiteral("HHmm")) + orderPID.right(1);
}

bool writeKList(LineStream& s, const KListPolicy& p, const QString& orderPID, const QString& orderTime, const KListRound& r) {
    s.reset();
    const QString number = listNumber(orderPID, orderTime, r);
    s.size(CharSize::Double).line(QStringLiteral(" ")).empty();
    switch (p.title) {
    case ListTitle::Pass: s.line(QStringLiteral("  <菜口單>   ")).empty().line(number); break;
    // The 80-mm title carries the number and repeats it on its own line; the 58-mm title carries
    // it only once.
    case ListTitle::Meal80: s.line(QStringLiteral("【餐點明細】") + number).empty().line(number); break;
    case ListTitle::Meal58: s.line(QStringLiteral("餐點明細:") + number).empty(); break;
    }
    s.normal().empty();
    if (p.title == ListTitle::Pass) {
        s.spacing(Spacing::Items).line(QStringLiteral("點單時間:") + orderTime.left(5));
        s.spacing(Spacing::Rule).line(QString::fromUtf8(p.head)).rule(p.ruling);
        s.spacing(Spacing::Items);
    } else {
        s.line(QStringLiteral("訂單時間: ") + timeText(orderTime, QStringLiteral("HH:mm")));
        // The issue time printed is the order time plus 15 minutes.
        s.line(QStringLiteral("出單時間: ") + timeText(orderTime, QStringLiteral("HH:mm"), 15));
        s.rule(p.ruling).line(QString::fromUtf8(p.head)).rule(p.ruling);
    }
    if (p.doubleWidthItems) s.size(CharSize::DoubleWidth);

    const PortLinePolicy& policy = portLinePolicy(PortLineForm::PassList);
    double subtotal = 0;
    for (const KitchenLine& k : r.lines) {
        const QString text = portLineText(k.line, policy);
        // Item text is padded to amountText bytes, then the amount is right-aligned in 6.
        if (p.amountText > 0) s.line(ColumnLine().left(text, p.amountText).right(plainNumber(k.line.amt), 6));
        else s.line(text);
        if (!k.line.remark.isEmpty()) s.line(QStringLiteral(" >") + k.line.remark);
        // Every line's amount is added, even in lists that show no amount column.
        subtotal += k.line.amt;
    }
    if (p.resetAfterItems) s.normal().spacing(Spacing::Rule);
    s.rule(p.ruling);
    s.line(QString::fromLatin1(p.countLead) + QStringLiteral("<共計") + QString::number(r.lines.size()) + QStringLiteral("項> "));
    if (p.spacings) s.spacing(Spacing::Body);
    // Whole units here, whatever the rounding mode.
    if (kpFlag("chkPrintOrderTotal")) subtotalLine(s, std::floor(subtotal));
    if (p.opDateFooter) {
        QString remark;
        getParamValue(QStringLiteral("KListRemark"), remark);
        // Four blank lines follow the remark before the cut.
        s.line(CurOPDate).empty().line(remark).empty().empty().empty().empty();
    } else {
        s.empty();
        if (p.spacings) s.spacing(Spacing::End);
    }
    s.feedAndCut(4);
    return true;
}

// The port check is passed separately from the row, so TM_KLIST_WQ can turn it off after its own
// check.
bool runKList(const KListPolicy& p, const QString& orderPID, const QString& orderTime, const QString& port, bool checkPort) {
    KListRound r;
    // The reader fills r and the writer prints from the same r.
    return runPortStream({.port = port,
                          .errorName = QString::fromLatin1(p.errorName),
                          .checkPort = checkPort,
                          .errors = StreamErrors::Shown,
                          .profile = &PaperProfile::byName(QString::fromLatin1(p.profile))},
                         [&] { return readKListRound(orderPID, orderTime, r); },
                         [&](LineStream& s) { return writeKList(s, p, orderPID, orderTime, r); });
}

} // namespace

// Apart from the port and the error name, runPortStream keeps its default options here.
bool TM_LPTKPort(OrderPrintForm& form, const PortKitchenArgs& a) {
    KPortRound r;
    return runPortStream({.port = a.port, .errorName = QStringLiteral("frmTM88II_TM_LPTKPort")},
                         [&] { return readKPortRound(a, r); },
                         [&](LineStream& s) { return writeKPort(s, form, a, r); });
}

bool TM_LptKLIST(const QString& orderPID, const QString& orderTime, const QString& port) {
    return runKList(kPassList, orderPID, orderTime, port, kPassList.portCheck);
}

bool TM_KLIST_WQ(const QString& orderPID, const QString& orderTime, const QString& port) {
    // The port is checked here once for both sizes; kMeal58.portCheck is false, so TM_KLIST_WQ58
    // called directly does no port check.
    if (!checkPortReady(port)) return false;
    if (kpFlag("chkKList58")) return TM_KLIST_WQ58(orderPID, orderTime, port);
    return runKList(kMeal80, orderPID, orderTime, port, false);
}

bool TM_KLIST_WQ58(const QString& orderPID, const QString& orderTime, const QString& port) {
    return runKList(kMeal58, orderPID, orderTime, port, kMeal58.portCheck);
}

} // namespace qdx
