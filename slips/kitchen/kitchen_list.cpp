/*
 * Prints the kitchen-port list slip for one order round through ListWriter, with one of three
 * ListPolicy values that differ in sizes, column formats, title words and which settings and
 * edition rules they read. numberAndTitleList sets the form's KPortSlipNo and ListTitle, and
 * printKitchenList then reads them in the job name and the title line. run() opens the document,
 * runs header, title, table line, notes, column header, body rows and footer each under step(), so
 * a failing section is logged and the list goes on. The body walks job.lines, possibly replaced by
 * a sorted query, summing counted quantities for the footer and folding each run of following
 * add-on lines into the row before it. The result is true only when every section ran and the
 * document ended without a new error.
 */
#include "slips/kitchen/kitchen_list.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "core/trap.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/lookups.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/print_view.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_edition.h"
#include "slips/kitchen/kitchen_round_reader.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/kitchen_port.h"

namespace qdx {
namespace {

const QString kArial = QStringLiteral("Arial");

// The base policy. A ruleRight of 0 makes body rules run to the form's LineWidth, while the title
// rule stops at titleRuleRight. Each table form gives a sizing key and the header and body table
// layouts; a body size of 0 means KPFontSize.
const ListPolicy kList80 = {
    .name = "80mm",
    .ruleRight = 0,
    .titleRuleRight = 2800,
    .titleSize = 13,
    .tableLineSize = 20,
    .noteSize = 14,
    .infoSize = 10,
    .userWidth = 16,
    .footerCountWidth = 12,
    .footerGuestWidth = 12,
    .footerSize = 12,
    .remarkFormat = "<200|<3400",
    .addOnLineFormat = "<200|<3100|350",
    .addOnBlockFormat = "<150|<3400|100",
    .orderForm = {"ORDER", 11, "<2150|^650|>850", "      品名|數量|金額;", "2170|^570|^910", 13, false},
    .alertForm = {"KPAlertQty", 8, "<650|<3000", "數量|        品名;", "<650|<3000", 0, true},
    .plainForm = {nullptr, 8, "<3000|<650", "        品名|數量;", "<3000|<650", 0, false},
    .newWord = "出菜單",
    .addOnWord = "加點單-",
    .reprintWord = "補印單-",
};

// The 58-mm list: the 80-mm list in narrower columns.
const ListPolicy kList58 = [] {
    // Copies the 80-mm policy and narrows it. twoLineOrderer puts orderer and time on separate
    // lines, and noRemarkRow stops the separate remark row even when KPRemarkLine is on.
    ListPolicy p = kList80;
    p.name = "58mm";
    p.ruleRight = 2700;
    p.titleRuleRight = 2700;
    p.tableLineSize = 18;
    p.addOnLineFormat = "<200|<2300|200";
    p.addOnBlockFormat = "<200|<2300|200";
    p.orderForm = {"ORDER", 10, "<1400|^550|>750", "      品名|數|金額;", "<1500|^550|>650", 0, false};
    p.alertForm = {"KPAlertQty", 8, "<650|<2000", "數量|        品名;", "<650|<2000", 0, true};
    p.plainForm = {nullptr, 8, "<2000|<650", "        品名|數量;", "<2000|<650", 0, false};
    p.twoLineOrderer = true;
    p.noRemarkRow = true;
    return p;
}();

// The stand-alone 58-mm list: the 58-mm sizes with its own words, lines
// and fewer settings read.
const ListPolicy kStandAlone58 = [] {
    // Starts from the 58-mm policy, then turns off edition rules, menu lookups, add-on rows,
    // ItemRed2, minimum list length, printer logging, the colour reset and the FontBold setting.
    // fewSortModes limits sorting and drops the KO option.
    ListPolicy p = kList58;
    p.name = "58mm-list";
    p.ruleRight = 2600;
    p.titleSize = 11;
    p.redTitleSize = 12;
    p.tableLineSize = 14;
    p.noteSize = 12;
    p.userWidth = 12;
    p.footerSize = 10;
    p.addOnBlockFormat = "<200|<3100|350";
    p.newWord = "單";
    p.addOnWord = "加點-";
    p.reprintWord = "補印-";
    p.twoLineOrderer = false;
    p.errorName = "PrintList58";
    p.titleGap = "  ";
    p.styledTableLine = false;
    p.editionRules = false;
    p.timeCaption = "";
    p.ordererGap = "  ";
    p.dateTimeGap = " ";
    p.readsFontBold = false;
    p.menuLookups = false;
    p.addOnRows = false;
    p.itemRed2 = false;
    p.redRowCloseUp = 250;
    p.listMinLength = false;
    p.printerLog = false;
    p.resetsColour = false;
    p.fewSortModes = true;
    return p;
}();

// Turns a UTF-8 literal from a policy into a QString; the policies' Chinese words and formats need
// UTF-8 rather than Latin-1.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Exact comparison with KPortFORM; anything other than the order or alert key, including an empty
// value, gets the plain form.
const ListTableForm& tableFormOf(const ListPolicy& p, const QString& kportForm) {
    if (kportForm == QLatin1String(p.orderForm.key)) return p.orderForm;
    if (kportForm == QLatin1String(p.alertForm.key)) return p.alertForm;
    return p.plainForm;
}

// A column of the current row, "" when the sort query has no such column.
QString field(const RecordSet& rs, const QString& name) {
    return rs.hasField(name) ? rs.text(name) : QString();
}

QString num(double v) { return plainNumber(v); }

// Add-on lines (A1, T1, AN, TN) are not counted in the footer total and are normally printed under
// the row they follow.
bool isAddOnType(const QString& t) {
    return t == QLatin1String("A1") || t == QLatin1String("T1") || t == QLatin1String("AN") || t == QLatin1String("TN");
}

// Body step 7: the menu's remark in place of the name, when there is one.
QString menuRemarkName(const QString& itemType, const QString& typeNo, const QString& name) {
    // An empty result means the menu has no remark and the caller keeps the item name. With the
    // edition's menuRemarkEndsAtAt, "Beef@x" becomes "Beef".
    QString remark = menuRemarkOfLine(itemType, typeNo, name, true);
    if (kitchenEdition().menuRemarkEndsAtAt && remark.contains(QLatin1Char('@'))) remark = remark.left(remark.indexOf(QLatin1Char('@')));
    return remark;
}

// Writes one list with one policy; it holds references, so form, job and policy must outlive
// run(). The table form is fixed from KPortFORM at construction, so changing KPortFORM during the
// print does not change this list.
class ListWriter {
public:
    ListWriter(KitchenSlipForm& form, KitchenPortJob& job, const ListPolicy& policy)
        : form_(form), job_(job), p_(policy), pv_(form.view()), tf_(tableFormOf(policy, form.KPortFORM)) {}

    bool run();

private:
    // With ruleRight 0 (80 mm) the rule runs to LineWidth; the 58-mm lists stop at 2700 or 2600
    // twips.
    void rule() {
        const double right = p_.ruleRight > 0 ? p_.ruleRight : form_.LineWidth;
        pv_.DrawLine(pv_.MarginLeft(), pv_.CurrentY(), right, pv_.CurrentY());
    }
    // Restores the body font after a red marker, which leaves other font settings behind.
    void bodyFont() {
        pv_.setFontName(kArial);
        pv_.setFontSize(KPFontSize);
    }
    void header();
    void titleBlock(const QString& guestText);
    void tableLine(const QString& guestText);
    void notes();
    void columnHeader();
    bool selectRows();
    void bodyRows();
    void footer();

    QString proc() const { return QString::fromLatin1(p_.errorName); }

    KitchenSlipForm& form_;
    KitchenPortJob& job_;
    const ListPolicy& p_;
    PrintView& pv_;
    const ListTableForm& tf_;
    double qtySum_ = 0;
    QString jobName_;
    bool failed_ = false;
};

// Runs a statement of the list; a failure is filed under the entry's name
// and marks the list as failed, and the list goes on with the next step.
template <typename Fn>
void step(const QString& proc, bool& failed, Fn&& fn) {
    // trappedLogged logs a trapped failure under the entry name and yields false, so failed
    // becomes true. Later steps, including EndDocument, still run, so a failed section can still
    // print a partial list.
    const bool done = trappedLogged(proc, [&] {
        fn();
        return true;
    }, false);
    if (!done) failed = true;
}

bool ListWriter::run() {
    const KitchenOrderHeader& h = job_.header;
    step(proc(), failed_, [&] {
        // The job name carries printer, department, order and list number, e.g.
        // "[出單機_K1][部門_熱炒][桌次_A5-3] 總單號:0042"; it is kept for the printer log after the job name
        // is reset.
        jobName_ = QStringLiteral("[出單機_") + job_.args.printer + QStringLiteral("][部門_") + job_.deptName +
                   QStringLiteral("][桌次_") + h.orderPID + QStringLiteral("] 總單號:") + kitchenNoText(form_.KPortSlipNo);
        pv_.setJobName(jobName_);
        pv_.BeginDocument();
    });
    // The guest text is built once and passed on: "4位" for custTotal 4, and empty when
    // chkPrintKPortCust is off.
    const QString guestText = flagOn(form_.chkPrintKPortCust) ? num(h.custTotal) + QStringLiteral("位") : QString();
    step(proc(), failed_, [&] { header(); });
    step(proc(), failed_, [&] { titleBlock(guestText); });
    step(proc(), failed_, [&] { tableLine(guestText); });
    step(proc(), failed_, [&] { notes(); });
    step(proc(), failed_, [&] { columnHeader(); });
    // When selecting rows fails, the body is skipped but the footer still prints, with a total of
    // 0.
    if (selectRows()) step(proc(), failed_, [&] { bodyRows(); });
    step(proc(), failed_, [&] { footer(); });

    bool printed = true;
    // The bell is rung and the colour reset inside the open document, before it ends.
    step(proc(), failed_, [&] {
        ringBellOnce(pv_, form_);
        if (p_.resetsColour) pv_.setTextColor(0);
        // As with the strips, an error added during EndDocument fails the list even if EndDocument
        // returns true.
        const int errorsBefore = pv_.errorsInDocument();
        printed = pv_.EndDocument() && pv_.errorsInDocument() == errorsBefore;
        if (!printed) LogError(proc(), RunError{pv_.Error() ? pv_.Error() : ErrDeviceIO, pv_.ErrorText()});
    });
    // The printer log is written whether or not the job printed.
    if (p_.printerLog && flagOn(form_.LogMode)) logPrinterJob(job_.args.printer, jobName_, proc());
    // The job name goes back to the program id after every list, whatever the result.
    pv_.setJobName(programId());
    return printed && !failed_;
}

// A top margin of 0 or less leaves the pen where BeginDocument put it.
void ListWriter::header() {
    pv_.setLineSpacing(110);
    pv_.setSpacingValue(50);
    if (form_.lblKPortTopMargin > 0) pv_.setCurrentY(form_.lblKPortTopMargin);
    pv_.setTextAlign(6);
}

// The guest text is not used here. The red-title branch returns without the underline rule or the
// 90-twip gap that the normal title gets.
void ListWriter::titleBlock(const QString&) {
    const QString line = job_.args.printer + S(p_.titleGap) + form_.ListTitle + QStringLiteral("\r\n");
    const bool redTitle = flagOn(kitchenRegistryValue(QStringLiteral("chkPrintKPortRED"))) ||
                          job_.deptRemark == QLatin1String("RED");
    if (redTitle) {
        redOn(pv_, 8, QStringLiteral(" "), 250);
        pv_.setFontName(kArial);
        pv_.setFontSize(p_.redTitleSize > 0 ? p_.redTitleSize : p_.titleSize);
        pv_.WriteText(line);
        redOff(pv_, 8, QStringLiteral(" "), 300);
        return;
    }
    // A red area or a red take-out order first writes a "<RED>" marker line in the red driver font
    // and colour 255.
    if (job_.areaRemark == QLatin1String("RED") || (job_.takeAway && flagOn(form_.KPTakeOutRED))) {
        // The colour stays red until a later step sets black.
        pv_.setFontBold(false);
        pv_.setFontName(kRedDriverFont);
        pv_.setTextColor(255);
        pv_.setFontSize(8);
        pv_.WriteLine(QStringLiteral("<RED>"));
    }
    pv_.setFontName(kArial);
    pv_.setFontSize(p_.titleSize);
    pv_.setFontBold(false);
    pv_.WriteText(line);
    // The title rule starts at x = 0, not at the left margin, and ends at the policy's
    // titleRuleRight.
    pv_.DrawLine(0, pv_.CurrentY(), p_.titleRuleRight, pv_.CurrentY());
    pv_.setCurrentY(pv_.CurrentY() + 90);
}

// Picks one bold line naming the order or table. The branch depends on the policy's
// styledTableLine, HideTimeMark, PrintOrderAddNo and chkNoSeqNo, and any guest count comes after
// two spaces.
void ListWriter::tableLine(const QString& guestText) {
    const KitchenOrderHeader& h = job_.header;
    const QString& pid = job_.args.orderPID;
    pv_.setFontName(kArial);
    pv_.setFontSize(p_.tableLineSize);
    pv_.setFontBold(true);
    QString text;
    if (!p_.styledTableLine) {
        if (!flagOn(form_.chkNoSeqNo))
            text = h.custTotal > 0 ? QStringLiteral(" ") + pid + QStringLiteral("  ") + guestText : QStringLiteral("    ") + pid;
        else if (h.custTotal > 0)
            text = QStringLiteral(" 桌: ") + h.tblName + QStringLiteral("  ") + guestText;
        else if (kitchenEdition().listTableCheckNo)
            text = QStringLiteral(" 桌: ") + h.tblName + QLatin1Char('-') + h.checkNo.right(4).replace(QLatin1Char('-'), QLatin1Char('0'));
        else
            text = QStringLiteral(" 桌: ") + h.tblName;
    } else if (HideTimeMark == QLatin1String("A")) {
        // Mode "A" appends the order sequence after the first dash, folded into 1..60: "T3-125"
        // gives 5, while "-120", or a PID with no dash (Val of ""), gives 60.
        const qsizetype dash = h.orderPID.indexOf(QLatin1Char('-'));
        qint64 n = truncToInt64(Val(dash >= 0 ? h.orderPID.mid(dash + 1) : QString())) % 60;
        if (n == 0) n = 60;
        text = h.custTotal > 0 ? QStringLiteral(" ") + h.tblName + QLatin1Char('-') + QString::number(n) + QStringLiteral("  ") + guestText
                               : QStringLiteral("    ") + h.tblName + QLatin1Char('-') + QString::number(n);
    } else if (flagOn(form_.PrintOrderAddNo)) {
        // An empty add-on number prints as a plain order line; otherwise "加點: <pid> +<n>".
        const QString addNo = getOrderAddNo(pid, job_.args.orderTime);
        text = addNo.isEmpty() ? QStringLiteral(" ") + pid + QStringLiteral(" ") + guestText
                               : QStringLiteral("加點: ") + pid + QStringLiteral(" +") + addNo;
    } else if (flagOn(form_.chkNoSeqNo)) {
        text = QStringLiteral(" 桌: ") + h.tblName + (h.custTotal > 0 ? QStringLiteral("  ") + guestText : QString());
    } else {
        text = h.custTotal > 0 ? QStringLiteral(" ") + pid + QStringLiteral("  ") + guestText : QStringLiteral("    ") + pid;
    }
    pv_.WriteText(text + QStringLiteral("\r\n"));
}

// KPortLP sets the line spacing for the rest of the list. The remark line needs both
// chkPrintKPremark and a non-empty OrderHRemark on the form. The orderer line pads the user to
// userWidth characters and shows the last five characters of CurOPDate with the order time as
// hh:mm.
void ListWriter::notes() {
    const KitchenOrderHeader& h = job_.header;
    DoEvents();
    pv_.setLineSpacing(form_.KPortLP);
    if (p_.editionRules && kitchenEdition().guestCountsLine) {
        pv_.setFontSize(p_.noteSize);
        QString t = QStringLiteral("[大人: ") + num(h.custCount01) + QStringLiteral("位");
        if (h.custCount02 > 0) t += QStringLiteral(", 小孩: ") + num(h.custCount02) + QStringLiteral("位");
        pv_.WriteLine(t + QStringLiteral("]"));
    }
    if (flagOn(form_.chkPrintKPremark) && !form_.OrderHRemark.isEmpty()) {
        pv_.setFontSize(p_.noteSize);
        pv_.setCurrentY(pv_.CurrentY() + 30);
        pv_.WriteLine(QStringLiteral("   [") + form_.OrderHRemark + QStringLiteral("]"));
    }
    pv_.setFontSize(p_.infoSize);
    pv_.setFontBold(false);
    pv_.setCurrentY(pv_.CurrentY() + 30);
    const QString who = AlignLeft(QStringLiteral("點單: ") + job_.orderUserID, p_.userWidth);
    const QString when = S(p_.timeCaption) + CurOPDate.right(5) + S(p_.dateTimeGap) + Format(job_.args.orderTime, QStringLiteral("hh:mm"));
    if (p_.twoLineOrderer) {
        pv_.WriteLine(who);
        pv_.WriteLine(when);
    } else {
        pv_.WriteLine(who + S(p_.ordererGap) + when);
    }
    rule();
}

// Prints the column titles, then sets the body font once. Bold comes from the table form's own
// flag or, where the policy reads it, from KPFontBold.
void ListWriter::columnHeader() {
    pv_.setFontName(kArial);
    pv_.setTableBorder(0);
    pv_.setFontSize(tf_.headerSize);
    pv_.PrintTable(S(tf_.headerFormat), QString(), S(tf_.headerRow));
    rule();
    pv_.setCurrentY(pv_.CurrentY() + 50);
    pv_.setFontName(kArial);
    pv_.setFontSize(tf_.bodySize > 0 ? tf_.bodySize : KPFontSize);
    pv_.setFontBold(tf_.alwaysBold || (p_.readsFontBold && flagOn(form_.KPFontBold)));
    pv_.setTableBorder(0);
    pv_.setTextAlign(6);
}

// An empty mode (noSort set) or a mode that needs no query reuses job.lines rewound to the first
// row; otherwise job.lines is replaced by the sorted query. A query failure returns false so the
// caller skips the body.
bool ListWriter::selectRows() {
    const QString mode = flagOn(job_.args.noSort) ? QString() : form_.KPSortByType;
    const bool withKO = !p_.fewSortModes && flagOn(form_.KPUseKO);
    try {
        if (!sortModeReadsLines(mode, p_.fewSortModes)) {
            if (job_.lines.recordCount() > 0) job_.lines.moveFirst();
        } else {
            const KitchenPortArgs& a = job_.args;
            job_.lines = sortedRoundLines(mode, a.orderPID, a.orderTime, a.kport, withKO, p_.fewSortModes);
        }
        return true;
    } catch (const QdxError& e) {
        // The list is marked failed as well as recorded.
        LogError(proc(), e.error());
        failed_ = true;
    }
    return false;
}

// Reads every column through field(), so a sort query without a column yields "" or 0 rather than
// failing. uz, the edition's no-free-remark rule, also reads KPNoFreeRemark upper-cased.
void ListWriter::bodyRows() {
    RecordSet& rs = job_.lines;
    const QString mode = flagOn(job_.args.noSort) ? QString() : form_.KPSortByType;
    QString noFreeRemark;
    const bool uz = p_.editionRules && kitchenEdition().noFreeRemark;
    if (uz) {
        QString v;
        if (getParamValue(QStringLiteral("KPNoFreeRemark"), v)) noFreeRemark = v.toUpper();
    }
    const QString bodyFormat = S(tf_.bodyFormat);
    const bool remarkLine = !p_.noRemarkRow && flagOn(form_.KPRemarkLine);
    const bool alertForm = form_.KPortFORM == QLatin1String("KPAlertQty");
    int rowNo = 0;
    auto backToBody = [&] { bodyFont(); };

    while (!rs.eof()) {
        const QString itemName = field(rs, QStringLiteral("ItemName"));
        const QString itemType = field(rs, QStringLiteral("ItemType"));
        QString remark = field(rs, QStringLiteral("Remark"));
        QString priceCap = field(rs, QStringLiteral("PriceCap"));
        const double qty = Val(field(rs, QStringLiteral("Qty")));
        const double amt = Val(field(rs, QStringLiteral("Amt")));
        const double price = Val(field(rs, QStringLiteral("Price")));
        // Sort mode "G" forces type number "0" for every lookup below.
        const QString typeNo = mode == QLatin1String("G") ? QStringLiteral("0") : field(rs, QStringLiteral("TypeNo"));

        // 1-4: rows that are not listed.
        if (itemName == QLatin1String("---")) {
            rule();
            pv_.WriteLine(QStringLiteral("      (續次頁)"));
            pv_.NewPage();
            pv_.WriteLine(form_.ListTitle + QStringLiteral("  ") + job_.args.orderPID + QStringLiteral(" (續)"));
            rule();
            pv_.setCurrentY(pv_.CurrentY() + 50);
            rs.moveNext();
            continue;
        }
        // A remark starting with '^' hides the line only when KPFire is set.
        if (remark.startsWith(QLatin1Char('^')) && !form_.KPFire.isEmpty()) {
            rs.moveNext();
            continue;
        }
        // A "------" line is an indented separator rule with 100 twips above and 200 below.
        if (itemName == QLatin1String("------")) {
            pv_.setCurrentY(pv_.CurrentY() + 100);
            const double right = p_.ruleRight > 0 ? p_.ruleRight : form_.LineWidth;
            pv_.DrawLine(pv_.MarginLeft() + 100, pv_.CurrentY(), right, pv_.CurrentY());
            pv_.setCurrentY(pv_.CurrentY() + 200);
            rs.moveNext();
            continue;
        }
        // Lines for after the meal are left out and logged when KPScanWait20m is on under the
        // edition rules.
        if (p_.editionRules && flagOn(form_.KPScanWait20m) && remark.contains(QStringLiteral("餐後上"))) {
            MsgText = QStringLiteral("SKIP(SCanWait20m): ") + itemName;
            WriteLog(MsgText);
            rs.moveNext();
            continue;
        }

        // 5-11: the name as listed.
        QString display = itemName;
        // Rows are numbered "01.", "02." and so on. A return row decrements the counter after
        // taking its number, so in A, return B, C the row C reuses 02.
        if (p_.editionRules && kitchenEdition().numberedRows) {
            ++rowNo;
            display = Format(QVariant(rowNo), QStringLiteral("00")) + QLatin1Char('.') + itemName;
        }
        // A name that already ends in a bracketed size drops the 例 or 小 price cap.
        if (display.endsWith(QLatin1Char(')')) && (priceCap == QStringLiteral("例") || priceCap == QStringLiteral("小")))
            priceCap.clear();
        if (p_.menuLookups && flagOn(form_.KPPrintMenuRemark)) {
            const QString r = menuRemarkName(itemType, typeNo, itemName);
            if (!r.isEmpty()) display = r;
        }
        // The item code is applied after the menu remark, so when both exist the code is shown.
        if (flagOn(KPPrintItemCode)) {
            const QString code = menuItemCodeOf(typeNo, itemName, p_.menuLookups);
            if (!code.isEmpty()) display = code;
        }
        bool counted = true;
        // Set components are indented and counted. An add-on reaches here only when it starts the
        // lines or follows a skipped line, since the loop at the end of each row takes the others.
        if (itemType == QLatin1String("S2") || itemType == QLatin1String("S3") || itemType == QLatin1String("SX")) {
            display = QStringLiteral(" -") + display;
        } else if (isAddOnType(itemType)) {
            display = QStringLiteral(" -(") + display + QStringLiteral(")");
            counted = false;
        }
        if (counted) qtySum_ += qty;
        bool red = false;
        if (!priceCap.isEmpty()) {
            // The alert form puts the cap first ("SET*麵"); the others append it ("麵-SET"). A [換]
            // cap adds a red change notice.
            display = alertForm ? priceCap + QLatin1Char('*') + display : display + QLatin1Char('-') + priceCap;
            if (priceCap == QStringLiteral("時價")) display += QLatin1Char('(') + num(price) + QLatin1Char(')');
            if (priceCap == QStringLiteral("[換]") && flagOn(form_.KPChangeItemRed)) {
                redOn(pv_, 12, QStringLiteral("  ..<<換菜>>.. "), 0);
                backToBody();
                red = true;
            }
        }
        // A free line (price but no amount) gets [招], except under uz, where KPNoFreeRemark cuts a
        // positive-price remark to start at its first '*': "少辣*招待" becomes "*招待".
        if (price != 0 && amt == 0) {
            if (!uz) {
                display += QStringLiteral("[招]");
            } else if (flagOn(noFreeRemark) && price > 0 && remark.contains(QLatin1Char('*'))) {
                remark = remark.mid(remark.indexOf(QLatin1Char('*')));
            }
        }

        // 12-15: the row's cells.
        QString text;
        // Positive rows turn red for a name ending in "!R", or for more than one unit when
        // ItemRed2 applies. The remark goes inline unless it gets its own row.
        if (qty > 0) {
            if (itemName.endsWith(QStringLiteral("!R"))) {
                redOn(pv_, 12, QString(10, QLatin1Char(' ')), 250);
                backToBody();
                red = true;
            } else if (p_.itemRed2 && flagOn(form_.KPItemRed2) && qty > 1) {
                redOn(pv_, 12, QString(8, QLatin1Char(' ')), 300);
                backToBody();
                red = true;
            }
            text = display;
            if (!remark.isEmpty() && !remarkLine && !(p_.noRemarkRow && p_.editionRules && kitchenEdition().remarkNotInRow))
                text += QStringLiteral(" -[") + remark + QLatin1Char(']');
            text += QLatin1Char('|') + num(qty);
        } else {
            // A zero or negative quantity prints as a return notice in red: Qty -2 with no cap
            // gives "麵 退2份|退".
            --rowNo;
            redOn(pv_, 12, QStringLiteral("  ..<<通知>>.. "), 0);
            red = true;
            text = display + (remark.isEmpty() ? QString() : QLatin1Char('<') + remark + QLatin1Char('>')) +
                   QStringLiteral(" 退") + num(-qty) + (priceCap.isEmpty() ? QStringLiteral("份") : priceCap) +
                   QStringLiteral("|退");
            backToBody();
        }
        // A line with no quantity and no amount is a rush call and replaces the return text: "麵
        // 0份|快".
        const bool rush = qty == 0 && amt == 0;
        if (rush) text = display + QLatin1Char(' ') + num(qty) + QStringLiteral("份|快");
        // The ORDER form adds the amount cell. The alert form rebuilds the row with the quantity
        // or a 快!/退! tag first, and its rush row uses the raw item name.
        if (form_.KPortFORM == QLatin1String("ORDER")) {
            text += QLatin1Char('|') + num(amt) + QLatin1Char(';');
        } else if (alertForm) {
            if (rush)
                text = QStringLiteral("快!|") + itemName + QLatin1Char(' ') + num(qty) + QStringLiteral("份;");
            else if (qty > 0)
                text = num(qty) + (priceCap == QLatin1String("SET") ? QStringLiteral(" *") : QString()) + QLatin1Char('|') +
                       display + (remark.isEmpty() ? QString() : QStringLiteral(" <") + remark + QLatin1Char('>')) + QLatin1Char(';');
            else
                text = QStringLiteral("退!|") + display + (remark.isEmpty() ? QString() : QLatin1Char('<') + remark + QLatin1Char('>')) +
                       QStringLiteral(" 退") + num(-qty) + QStringLiteral("份;");
        } else {
            text += QLatin1Char(';');
        }

        // 16-18: print it, its remark row, back to black.
        pv_.PrintTable(bodyFormat, QString(), text);
        // The remark row prints in colour 255 and always goes back to black.
        if (remarkLine && !remark.isEmpty()) {
            pv_.setTextColor(255);
            pv_.PrintTable(S(p_.remarkFormat), QString(), QStringLiteral("|[") + remark + QStringLiteral("];"));
            pv_.setTextColor(0);
        }
        if (red) {
            // The red block is closed with the policy's close-up distance (250 for the stand-alone
            // list) and the body font restored.
            redOff(pv_, 12, QString(10, QLatin1Char(' ')), p_.redRowCloseUp);
            backToBody();
        }

        // 19: the add-ons that follow belong to this row.
        rs.moveNext();
        // Collects the following add-ons, e.g. 加蛋 Qty 2 and 去冰 with remark 少 give "-加蛋*2 去冰-少 ".
        // Their item codes use the parent row's type number. With add-on rows and KPSlipA1Line
        // each add-on prints on its own row; otherwise one block prints if any were collected.
        QString collector = QStringLiteral("-");
        while (!rs.eof() && isAddOnType(field(rs, QStringLiteral("ItemType")))) {
            const QString addName = field(rs, QStringLiteral("ItemName"));
            const double addQty = Val(field(rs, QStringLiteral("Qty")));
            const QString addRemark = field(rs, QStringLiteral("Remark"));
            QString part = addName;
            if (p_.menuLookups && flagOn(KPPrintItemCode)) {
                const QString code = menuItemCodeOf(typeNo, addName, true);
                if (!code.isEmpty()) part = code;
            }
            if (addQty > 1) part += QLatin1Char('*') + num(addQty);
            if (!addRemark.isEmpty()) part += QLatin1Char('-') + addRemark;
            collector += part + QLatin1Char(' ');
            if (p_.addOnRows && flagOn(form_.KPSlipA1Line)) {
                pv_.PrintTable(S(p_.addOnLineFormat), QString(), QLatin1Char('|') + collector + QStringLiteral("|;"));
                collector = QStringLiteral("-");
            }
            rs.moveNext();
        }
        if (!(p_.addOnRows && flagOn(form_.KPSlipA1Line)) && collector != QLatin1String("-"))
            pv_.PrintTable(S(p_.addOnBlockFormat), QString(), QLatin1Char('|') + collector + QStringLiteral("|;"));
    }
}

// The minimum length applies only where the policy allows it. The footer shows the counted total
// left-aligned and the guest count right-aligned, the guest part blank when custTotal is 0.
void ListWriter::footer() {
    const double custTotal = job_.header.custTotal;
    if (p_.listMinLength && pv_.CurrentY() < form_.KPListMinLen) pv_.setCurrentY(form_.KPListMinLen);
    rule();
    pv_.setCurrentY(pv_.CurrentY() + 100);
    pv_.setLineSpacing(120);
    pv_.setSpacingValue(100);
    pv_.setFontName(QStringLiteral("細明體"));
    pv_.setFontSize(p_.footerSize);
    pv_.setTextAlign(6);
    pv_.WriteLine(AlignLeft(QStringLiteral("[共") + num(qtySum_) + QStringLiteral("項]"), p_.footerCountWidth) +
                  AlignRight(custTotal > 0 ? QStringLiteral("人數: ") + num(custTotal) : QString(), p_.footerGuestWidth));
}

} // namespace

const ListPolicy& list80Policy() { return kList80; }
const ListPolicy& list58Policy() { return kList58; }
const ListPolicy& standAlone58Policy() { return kStandAlone58; }

// With no KP mark, a new list number is taken from the port's List series. The title is the
// department plus the policy's new or add-on word and the number; HideTimeMark Y or P drops the
// number. A header whose UpdDate is set and differs from FileDate counts as an add-on round.
void numberAndTitleList(KitchenSlipForm& form, KitchenPortJob& job, const ListPolicy& policy) {
    const QString dept = job.deptName;
    const QString newWord = S(policy.newWord);
    if (job.kpMark.isEmpty()) {
        form.KPortSlipNo = takeKitchenNumber(KitchenSeries::List, job.args.kport);
        const QString no = kitchenNoText(form.KPortSlipNo);
        // A header never updated has no UpdDate: not an add-on round.
        const bool updated = !job.header.updDate.isEmpty() && job.header.updDate != job.header.fileDate;
        if (HideTimeMark == QLatin1String("Y") || HideTimeMark == QLatin1String("P"))
            form.ListTitle = dept + newWord;
        else
            form.ListTitle = dept + (updated ? S(policy.addOnWord) : newWord + QLatin1Char('-')) + no;
        return;
    }
    // A reprint reuses the mark's number. AK/KA rounds keep the new word and others get the
    // reprint word; HideTimeMark then overrides, with P giving "-C" and the mark's last two
    // characters.
    form.KPortSlipNo = listNumberOfMark(job.kpMark);
    const bool sameWord = job.refKPType == QLatin1String("AK") || job.refKPType == QLatin1String("KA");
    form.ListTitle = dept + (sameWord ? newWord + QLatin1Char('-') : S(policy.reprintWord)) + job.kpMark;
    if (HideTimeMark == QLatin1String("Y")) form.ListTitle = dept + newWord;
    else if (HideTimeMark == QLatin1String("P")) form.ListTitle = dept + newWord + QStringLiteral("-C") + job.kpMark.right(2);
}

// The title line and job name read form.ListTitle and form.KPortSlipNo, so numberAndTitleList must
// run first for this job.
bool printKitchenList(KitchenSlipForm& form, KitchenPortJob& job, const ListPolicy& policy) {
    return ListWriter(form, job, policy).run();
}

} // namespace qdx
