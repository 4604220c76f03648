/*
 * Builds the ordered pieces of an ESC/POS guest check, made of printer commands and text lines,
 * from a read GuestCheck, one row of a four-row policy table and the loaded settings.
 * escPosCheckPolicy finds the row by name and loadEscPosCheckSettings gathers the global values
 * and switches. escPosCheckOpening gives the two commands sent first. buildEscPosCheck then runs a
 * Builder whose build() appends the head, numbers, item list, totals, total, foot barcodes,
 * payment breakdown and tail in that order. The Builder holds only references, so the check,
 * policy and settings must outlive the call. Barcodes left out are reported as lines in `notes`.
 */
#include "slips/checks/check_escpos.h"
#include "slips/checks/check_values.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "common/format_settings.h"
#include "common/globals.h"
#include "core/clock.h"
#include "core/run_error.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_barcodes.h"

#include <array>

namespace qdx {
namespace {

using P = EscPosCheckPolicy;
using W = CheckPiece::Way;

// Column head of the 39-column rows; kHead32 below is the one for the 32-column rows.
const QString kHead39 = QStringLiteral(" 品名 x 數量                     金 額");
const QString kHead32 = QStringLiteral(" 品名 x 數量               金 額");

// Built once, on the first call. Rows copy one another before overriding: QunoS and BarCode start
// from VSPDC, and 58mm starts from the finished QunoS. A changed VSPDC default therefore reaches
// every row that does not override it, and the order of the copies matters.
const std::array<EscPosCheckPolicy, 4>& policyTable() {
    static const std::array<EscPosCheckPolicy, 4> rows = [] {
        P vspdc;
        vspdc.name = QStringLiteral("VSPDC");
        vspdc.procedure = QStringLiteral("frmTM88II_PrintCheckVSPDC");
        vspdc.columnHead = kHead39;

        // QunoS is VSPDC narrowed to 32 columns: logo head, station line, items cut at 24 bytes
        // and the one-line total.
        P qunoS = vspdc;
        qunoS.name = QStringLiteral("QunoS");
        qunoS.procedure = QStringLiteral("frmTM88II_PrintCheckQunoS");
        qunoS.columns = 32;
        qunoS.ownWay = W::T;
        qunoS.head = P::Head::Logo;
        qunoS.numbers = P::Numbers::Station;
        qunoS.columnHead = kHead32;
        qunoS.items = P::Items::CutAtWidth;
        qunoS.itemWidth = 24;
        qunoS.mergeAsLines = true;
        qunoS.freeRowWidth = 26;
        qunoS.freeListWidth = 26;
        qunoS.countLine = false;
        qunoS.total = P::Total::OneLine;
        qunoS.foot = P::Foot::Columns32;
        qunoS.memberBlock = false;
        qunoS.footer = P::Footer::EmptyLine;
        qunoS.end = P::End::None;

        // BarCode copies VSPDC, not QunoS, so it keeps 39 columns, whole-then-amount items and the
        // FeedFive end.
        P barCode = vspdc;
        barCode.name = QStringLiteral("BarCode");
        barCode.procedure = QStringLiteral("frmTM88II_PrintCheckBarCode");
        barCode.stepMarker = true;
        barCode.ownWay = W::T;
        barCode.charSpacing = false;
        barCode.head = P::Head::BigCompany;
        barCode.numbers = P::Numbers::TitleAndStaff;
        barCode.freeListWidth = 30;
        // Mark width 8 makes freeRow join the mark to the text with no blank between them.
        barCode.freeListMark = 8;
        barCode.totals = P::Totals::ConsumptionFirst;
        barCode.total = P::Total::BigWithBlankLines;
        barCode.foot = P::Foot::None;
        barCode.breakdownOneLine = true;
        barCode.footer = P::Footer::Spacing;
        // Only this row has editions set, so only it follows CustApp's edition rules through ed().
        barCode.editions = true;

        // 58mm differs from QunoS only in the CR LF line end, no foot barcodes and a feed of four
        // with a cut. printEscPosCheck sends CR LF rows as a RAW job.
        P raw58 = qunoS;
        raw58.name = QStringLiteral("58mm");
        raw58.procedure = QStringLiteral("frmTM88II_PrintCheck58mm");
        raw58.lineEnd = LineEnd::CrLf;
        raw58.foot = P::Foot::None;
        raw58.end = P::End::FeedFourCut;
        return std::array<EscPosCheckPolicy, 4>{vspdc, qunoS, barCode, raw58};
    }();
    return rows;
}

// Format(text, "@@@@@@@@"): right-aligned in eight characters, a longer
// text kept whole.
QString at8(const QString& t) { return t.size() < 8 ? QString(8 - t.size(), QLatin1Char(' ')) + t : t; }

// Collects the check's pieces in `out`. The check, policy and settings are referenced, not owned,
// and `notes` may be null.
struct Builder {
    const GuestCheck& c;
    const P& p;
    const EscPosCheckSettings& s;
    QStringList* notes;
    CheckPieces out;

    // Amounts use the AmtFmt setting; amount8 right-aligns the result in eight characters, for
    // example "1,250" becomes three blanks and "1,250".
    QString money(double v) const { return FormatNumber(v, s.amtFmt); }
    QString amount8(double v) const { return at8(money(v)); }
    // own() sends a command the way the row builds its own commands, while cmd() always uses W::T.
    void own(const std::function<void(EscPosWriter&)>& f) { out.command(p.ownWay, f); }
    void cmd(const std::function<void(EscPosWriter&)>& f) { out.command(W::T, f); }
    void line(const QString& t) { out.line(t); }
    // normalSize and bigSize each send the print-mode and the kanji-mode command as a pair, so
    // text and kanji change size together.
    void normalSize(W way) {
        out.command(way, [](EscPosWriter& w) { w.printMode(0); });
        out.command(way, [](EscPosWriter& w) { w.kanjiMode(0); });
    }
    void bigSize(W way) {
        out.command(way, [](EscPosWriter& w) { w.printMode(0x30); });
        out.command(way, [](EscPosWriter& w) { w.kanjiMode(0x0C); });
    }
    // The edition's rules, for the rows that follow editions.
    const CheckEdition& ed() const {
        // Rows without editions get a default-constructed CheckEdition. head(), foot() and the
        // free remarks also read s.edition directly, so paymentBarcodes applies to every row.
        static const CheckEdition standard;
        return p.editions ? s.edition : standard;
    }
    void note(const QString& why) {
        // Only a non-empty reason is noted, with the check number added in brackets.
        if (notes && !why.isEmpty()) notes->append(why + QStringLiteral(" (check ") + c.checkNo + QLatin1Char(')'));
    }

    // A text with a fixed field and what did not fit on a line of its own,
    // cut on a character boundary.
    void cutLine(const QString& text, int width, const QString& tail, const QString& restPrefix) {
        // getAnsiSubStr gives the first `width` bytes and the remainder. The second line is
        // written only when the CP950 byte length is over `width`, so a two-byte character counts
        // twice. Example: a 30-byte text at width 24 gives 24 bytes plus the tail, then the prefix
        // and the last 6 bytes.
        QString rest;
        const QString first = getAnsiSubStr(text, width, rest);
        line(first + tail);
        if (toCp950(text).size() > width) line(restPrefix + rest);
    }

    void head() {
        switch (p.head) {
        case P::Head::EditionBarcode: {
            // With payment barcodes off the head is empty. Otherwise the barcode kind comes from
            // the QunoBarCode parameter, and headLine's reason for dropping a barcode is noted.
            if (!s.edition.paymentBarcodes) return;
            QString why;
            out.append(headLine(editionBarcodeOf(s.barcode), c.checkAmt, s.corpName, &why));
            note(why);
            return;
        }
        case P::Head::Logo:
            // The stored image, then the company name indented four spaces and ended with CR LF
            // whatever the row's line end.
            cmd([](EscPosWriter& w) { w.storedImage(1, 0); });
            out.textCrLf(QStringLiteral("    ") + s.corpName);
            return;
        case P::Head::BigCompany:
            // The big company head is printed without a barcode kind, so it yields no notes.
            if (s.edition.paymentBarcodes) out.append(headLine({}, c.checkAmt, s.corpName, nullptr));
            return;
        }
    }

    // Shared by the two number forms that carry staff lines. The card line appears only when
    // present, the customer count only from 1 up, and the point balance only when the edition asks
    // for it.
    void staffLines() {
        if (!c.cardLine.isEmpty()) line(c.cardLine);
        line(QStringLiteral("收款: ") + AlignLeft(c.userID, 6));
        QString printed = QStringLiteral("印單: ") + s.opDate + QStringLiteral("  ") + s.now.toString(QStringLiteral("HH:mm"));
        if (c.custTotal >= 1) printed += QStringLiteral("   客數:") + plainNumber(c.custTotal);
        line(printed);
        if (!c.vipNo.isEmpty())
            line(QStringLiteral("會員編號: ") + c.vipNo + (ed().pointBalanceOnMember ? QStringLiteral(" 點數餘額:") + plainNumber(c.miscAmt) : QString()));
    }

    QString payLabel() const {
        // The barcode entry shows no label on a check not yet settled.
        return p.numbers == P::Numbers::TitleAndStaff && !c.settled() ? QString() : c.payLabel;
    }

    void numbers() {
        // billNumberText takes the HideTimeMark setting.
        const QString billNo = billNumberText(c.checkNo, s.hideTimeMark);
        switch (p.numbers) {
        case P::Numbers::NumberAndStaff:
            line(QStringLiteral("單號: ") + billNo);
            staffLines();
            break;
        case P::Numbers::Station:
            if (!c.cardLine.isEmpty()) line(c.cardLine);
            // The station form has no staff lines; see stationLine at the end of this file.
            line(stationLine(s.posId, c.checkNo, c.fileDate));
            break;
        case P::Numbers::TitleAndStaff:
            // The title line is printed big and then set back to normal on W::T, before the number
            // line.
            bigSize(W::T);
            line(QStringLiteral("[帳單] ") + c.tblName + QLatin1Char('-') + c.tblSeq);
            normalSize(W::T);
            line(QStringLiteral("單號: ") + billNo + QLatin1Char(' ') + payLabel() + s.rePrintFlag);
            staffLines();
            break;
        }
        // Whatever the form, the print mode is reset the row's own way before the rules.
        own([](EscPosWriter& w) { w.printMode(0); });
    }

    void freeRow(const CheckItemRow& r, int width, const QString& mark, int markWidth) {
        // Example: item 湯, quantity 1, value 120 gives "湯 x1(120)".
        const QString text = r.itemName + QStringLiteral(" x") + r.qty + QLatin1Char('(') + r.value + QLatin1Char(')');
        // With width 8 the mark is right-aligned in 8 and joined directly. Otherwise a blank
        // precedes the mark aligned in markWidth; free rows in the item list use 招待 in 5.
        const QString tail = markWidth == 8 ? AlignRight(mark, 8) : QLatin1Char(' ') + AlignRight(mark, markWidth);
        cutLine(text, width, tail, QStringLiteral("  "));
    }

    void items() {
        for (const CheckItemRow& r : c.rows) {
            switch (r.kind) {
            case CheckItemRow::Merge:
                // As lines, the mark and its feed both go out as line pieces, so each gets the
                // row's line end. Otherwise the mark is text without a line end, followed by a
                // feed sent the row's own way.
                if (p.mergeAsLines) {
                    line(r.name);
                    out.command(W::L, [](EscPosWriter& w) { w.feed(1); });
                } else {
                    out.text(r.name, p.ownWay);
                    own([](EscPosWriter& w) { w.feed(1); });
                }
                break;
            case CheckItemRow::Free:
                freeRow(r, p.freeRowWidth, QStringLiteral("招待"), 5);
                break;
            case CheckItemRow::Item: {
                const QString text = r.name + QStringLiteral(" x") + r.qty;
                const QString amount = QLatin1Char(' ') + AlignRight(r.amount, 7);
                // A text of up to itemWidth bytes is padded to itemWidth, then a blank and the
                // amount right-aligned in 7 follow. A longer text is printed whole with the amount
                // on the next line under itemWidth blanks, or it is cut at itemWidth.
                if (toCp950(text).size() <= p.itemWidth) {
                    line(AlignLeft(text, p.itemWidth) + amount);
                } else if (p.items == P::Items::WholeThenAmount) {
                    line(text);
                    line(QString(p.itemWidth, QLatin1Char(' ')) + amount);
                } else {
                    cutLine(text, p.itemWidth, amount, QString());
                }
                break;
            }
            }
        }
        // The separate free list exists only for grouped checks.
        if (!c.grouped) return;
        // Remarks replace the 招待 mark only on the editions row, when either the user switch or the
        // edition turns them on.
        const bool remarks = p.editions && (s.freeRemarkSwitch || s.edition.escPosFreeRemarks);
        for (const CheckItemRow& r : c.freeRows) {
            QString mark = QStringLiteral("招待");
            if (remarks) {
                // The remark is the amount text before its first '*', for example "ABC*2" gives
                // "ABC". An empty part keeps 招待.
                const QString cut = r.amount.section(QLatin1Char('*'), 0, 0);
                if (!cut.isEmpty()) mark = cut;
            }
            freeRow(r, p.freeListWidth, mark, p.freeListMark);
        }
    }

    double freeTotal() const {
        if (!ed().freeListTotal) return 0;
        double sum = 0;
        for (const CheckItemRow& r : c.freeRows) sum += r.value.toDouble();
        return sum;
    }

    QString balanceText() const { return FormatNumber(c.balance, QStringLiteral("#,##0")); }

    void totals() {
        const double ded = c.deductSum;
        // ConsumptionFirst always prints 消費額, net of any deduction. Consumption prints it, with
        // 抵扣金額, only when there is a deduction. Example: order 1000 with deduction 200 gives 消費額
        // 800.
        if (p.totals == P::Totals::ConsumptionFirst) {
            line(QStringLiteral("消費額: ") + amount8(ded != 0 ? c.orderAmt - ded : c.orderAmt) + QStringLiteral("元"));
        } else if (ded != 0) {
            line(QStringLiteral("消費額: ") + amount8(c.orderAmt - ded) + QStringLiteral("元"));
            line(QStringLiteral("抵扣金額: ") + amount8(ded) + QStringLiteral("元"));
        }
        if (c.service > 0) line(QStringLiteral("服務費: ") + amount8(c.service) + QStringLiteral("元 "));
        if (const double free = freeTotal(); free > 0) line(QStringLiteral("招待額: ") + amount8(free) + QStringLiteral("元"));
        // Written for every row with a deduction, after the service and free totals.
        if (ded != 0) line(QStringLiteral("抵扣額: ") + amount8(ded) + QStringLiteral("元"));
        if (c.discount > 0) {
            // The discount is shown negative inside the eight-character field. The remark follows
            // in angle brackets unless the no-discount-note switch is set.
            QString t = QStringLiteral("折扣額: ") + at8(QLatin1Char('-') + money(c.discount)) + QStringLiteral("元 ");
            if (!s.noDiscountNote && !c.remark.isEmpty()) t += QStringLiteral(" <") + c.remark + QLatin1Char('>');
            line(t);
        }
        if (c.tax > 0) line(QLatin1Char(':') + amount8(c.tax) + QStringLiteral("元 "));
        // Check type "4" shows the member balance, and only when a member was found.
        const bool fourCard = s.custCheckType == QLatin1String("4");
        if (c.deductAmt != 0) {
            // The deduction amount always uses #,##0, whatever AmtFmt says.
            QString t = s.deductCaption + QStringLiteral(": ") + at8(FormatNumber(c.deductAmt, QStringLiteral("#,##0"))) + QStringLiteral("元 ");
            // The balance is the member's; without a member it is left out.
            if (fourCard && c.memberFound) t += QStringLiteral(", 餘額: ") + balanceText();
            line(t);
        }
        // The balance after a top-up is printed only for the table named 會員加值 under check type 4
        // with a found member.
        if (c.tableName == QStringLiteral("會員加值") && fourCard && c.memberFound) line(QStringLiteral("加值後餘額: ") + balanceText());
    }

    void total() {
        // One string for both big forms, right-aligned in 19 characters before the size change.
        const QString big = AlignRight(QStringLiteral("總金額:") + money(c.checkAmt) + QStringLiteral("元"), 19);
        switch (p.total) {
        case P::Total::Big:
            bigSize(p.ownWay);
            line(big);
            normalSize(p.ownWay);
            line(QString());
            break;
        case P::Total::BigWithBlankLines:
            bigSize(W::T);
            line(big);
            normalSize(W::T);
            line(QString());
            line(QString());
            break;
        case P::Total::OneLine:
            // The item count and total are right-aligned to the row's column count.
            line(AlignRight(QStringLiteral("總共:") + plainNumber(c.itemCount) + QStringLiteral("個,合計:") + money(c.checkAmt) + QStringLiteral("元"),
                            p.columns));
            break;
        }
    }

    void foot() {
        // No foot without payment barcodes or for rows whose foot is None. footBarcodes picks the
        // 32- or 39-column table and may give a reason that is noted.
        if (p.foot == P::Foot::None || !s.edition.paymentBarcodes) return;
        BarcodeFacts f{c.checkAmt, c.footQuantity, s.opDate, s.posId, c.checkNo};
        QString why;
        out.append(footBarcodes(editionBarcodeOf(s.barcode), f, p.foot == P::Foot::Columns32 ? FootBarcodeTable::Columns32 : FootBarcodeTable::Columns39,
                                &why));
        note(why);
    }

    void breakdown() {
        // A breakdown is printed only for pay type "X", or for a non-empty pay type with a cash
        // amount. Cash comes first, then each positive one of the first three payments with a
        // trailing blank, then the fourth without a blank. Example: cash 500 and a first payment
        // of 300 give "  (現金:500 <caption>:300 )".
        if (!(c.payType == QLatin1String("X") || (!c.payType.isEmpty() && c.cashAmt != 0))) return;
        QString parts;
        if (c.cashAmt != 0) parts += QStringLiteral("現金:") + money(c.cashAmt) + QLatin1Char(' ');
        for (int i = 0; i < 3; ++i)
            if (c.payAmt[i] > 0) parts += c.payCaptions[i] + QLatin1Char(':') + money(c.payAmt[i]) + QLatin1Char(' ');
        if (c.payAmt[3] > 0) parts += c.payCaptions[3] + QLatin1Char(':') + money(c.payAmt[3]);
        if (p.breakdownOneLine) {
            line(QStringLiteral("  (") + parts + QLatin1Char(')'));
        } else {
            out.text(QStringLiteral("  ("));
            out.text(parts);
            line(QStringLiteral(")"));
        }
    }

    void tail() {
        const QString label = payLabel();
        // The signature line is printed only for a check with a customer number and one of the two
        // pay labels.
        if (!c.custNo.isEmpty() && (label == QStringLiteral("(公司招待)") || label == QStringLiteral("(複式)"))) line(c.signatureLine);
        // The member block needs the row's memberBlock and a non-empty BatchKey. Without a found
        // movement it shows the VIP number and last order PID. Value kinds show the balance before
        // and then after, while point kinds show the points after and then before.
        if (p.memberBlock && !s.batchKey.isEmpty()) {
            line(QString());
            const QString card = QStringLiteral(" 會員卡號: ") + c.vipNo;
            static const QStringList valueKinds{QStringLiteral("抵扣"), QStringLiteral("加值"), QStringLiteral("抵扣沖正"), QStringLiteral("加值沖正")};
            static const QStringList pointKinds{QStringLiteral("加點"), QStringLiteral("扣點"), QStringLiteral("加點沖正"), QStringLiteral("扣點沖正")};
            if (!c.movementFound) {
                line(QStringLiteral("VIP: ") + c.vipNo + QLatin1Char('/') + c.lastOrderPID);
            } else if (valueKinds.contains(c.movementKind)) {
                line(card);
                line(QStringLiteral(" 上期餘額: ") + plainNumber(c.movementBefore));
                line(QStringLiteral(" 本期餘額: ") + plainNumber(c.movementAfter));
            } else if (pointKinds.contains(c.movementKind)) {
                line(card);
                line(QStringLiteral(" 本期點數: ") + plainNumber(c.movementAfter));
                line(QStringLiteral(" 上期點數: ") + plainNumber(c.movementBefore));
            } else {
                line(card);
                line(QStringLiteral(" 交易備註: ") + c.movementRemark);
            }
        }
        switch (p.footer) {
        case P::Footer::Plain: line(s.slipRemark); break;
        case P::Footer::EmptyLine:
            line(s.slipRemark);
            line(QString());
            break;
        case P::Footer::Spacing:
            // The remark and any voucher lines are printed at spacing 90. Spacing is then set back
            // to 35, the value build() set before the totals.
            cmd([](EscPosWriter& w) { w.lineSpacing(90); });
            line(s.slipRemark);
            if (ed().vouchers && !c.voucherLines.isEmpty()) {
                for (const QString& v : c.voucherLines) line(v);
                line(QString());
            }
            cmd([](EscPosWriter& w) { w.lineSpacing(35); });
            break;
        }
        switch (p.end) {
        case P::End::FeedFive:
            // FeedFive clears the kanji spacing set at the start of build() before feeding.
            own([](EscPosWriter& w) { w.kanjiSpacing(0, 0); });
            own([](EscPosWriter& w) { w.feed(5); });
            break;
        case P::End::FeedFourCut:
            cmd([](EscPosWriter& w) { w.feed(4); });
            cmd([](EscPosWriter& w) { w.cut(CutForm::EscI); });
            break;
        case P::End::None: break;
        }
    }

    void build() {
        // Character spacing is set before anything is drawn, right after the opening pieces.
        if (p.charSpacing) {
            own([](EscPosWriter& w) { w.kanjiSpacing(1, 1); });
            own([](EscPosWriter& w) { w.rightSpacing(1); });
        }
        head();
        // The total-only edition still prints the head, breakdown and tail, because those calls
        // lie outside this branch.
        if (ed().totalOnly) {
            // Straight to the big total: no title, head lines, items, totals
            // or the empty line in front of the total.
            total();
        } else {
            numbers();
            const QString rule(p.columns, QLatin1Char('-'));
            line(rule);
            line(p.columnHead);
            line(rule);
            items();
            // Resets the size after the items, so a big merge mark or item cannot carry into the
            // rule.
            normalSize(p.ownWay);
            line(rule);
            // The count line needs both the row's countLine and the user's count-items switch.
            if (p.countLine && s.countItems) line(QStringLiteral("                  <共計: ") + plainNumber(c.itemCount) + QStringLiteral("份>"));
            cmd([](EscPosWriter& w) { w.lineSpacing(35); });
            totals();
            // Together with the two blanks inside total(), BigWithBlankLines leaves one empty line
            // before the big total and two after it.
            if (p.total == P::Total::BigWithBlankLines) line(QString());
            total();
            foot();
        }
        breakdown();
        tail();
    }
};

} // namespace

// The name is matched without regard to case. The returned reference points into the static table
// and stays valid for the whole run.
const EscPosCheckPolicy& escPosCheckPolicy(const QString& name) {
    for (const EscPosCheckPolicy& row : policyTable())
        if (row.name.compare(name, Qt::CaseInsensitive) == 0) return row;
    throw QdxError(ErrInvalidArgument, QStringLiteral("no ESC/POS check layout ") + name);
}

EscPosCheckSettings loadEscPosCheckSettings(const EscPosCheckPolicy& policy) {
    EscPosCheckSettings s;
    s.edition = checkEdition(CustApp);
    s.corpName = CorpName;
    s.hideTimeMark = HideTimeMark;
    s.opDate = CurOPDate;
    s.posId = CurPOSID;
    s.amtFmt = AmtFmt;
    s.deductCaption = DeductCaption;
    s.custCheckType = CustCheckType;
    s.batchKey = BatchKey;
    s.slipRemark = SlipRemark;
    // QunoBarCode is read only for rows that can print a barcode, either foot barcodes or the
    // edition-barcode head. It is upper-cased and stays empty when the parameter is absent. The
    // BarCode row never reads it.
    if (policy.foot != EscPosCheckPolicy::Foot::None || policy.head == EscPosCheckPolicy::Head::EditionBarcode) {
        QString v;
        if (getParamValue(QStringLiteral("QunoBarCode"), v)) s.barcode = v.toUpper();
    }
    const CheckSwitches sw = loadCheckSwitches();
    s.countItems = sw.countItems;
    s.noDiscountNote = sw.noDiscountNote;
    s.freeRemarkSwitch = sw.checkFreeRemark;
    s.now = Now();
    return s;
}

// Both commands go the row's own way: printer initialisation, then left alignment.
CheckPieces escPosCheckOpening(const EscPosCheckPolicy& policy) {
    CheckPieces out;
    out.command(policy.ownWay, [](EscPosWriter& w) { w.init(); });
    out.command(policy.ownWay, [](EscPosWriter& w) { w.align(Align::Left); });
    return out;
}

// Starts with an empty `out` and returns it after build().
CheckPieces buildEscPosCheck(const GuestCheck& check, const EscPosCheckPolicy& policy, const EscPosCheckSettings& settings, QStringList* notes) {
    Builder b{check, policy, settings, notes, {}};
    b.build();
    return b.out;
}

// Example: POS id "01" with check number "ABCDEF12-34" gives "01-1234-" followed by the FileDate
// text. When the date cannot be parsed, nothing follows the last '-'.
QString stationLine(const QString& posId, const QString& checkNo, const QString& fileDate) {
    // FileDate as the database driver gives its text.
    QDateTime at = QDateTime::fromString(fileDate.left(19), Qt::ISODate);
    for (const char* form : {"yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/MM/dd HH:mm"})
        if (!at.isValid()) at = QDateTime::fromString(fileDate.left(19).trimmed(), QLatin1String(form));
    return posId + QLatin1Char('-') + checkNo.mid(6).remove(QLatin1Char('-')) + QLatin1Char('-') +
           (at.isValid() ? at.toString(QStringLiteral("yyyyMMdd-HHmm")) : QString());
}

} // namespace qdx
