/*
 * Reads one guest check from the database into a GuestCheck and can render it as Name=value lines.
 * readGuestCheck builds a Reader holding the layout policy, the edition of CustApp, the check
 * switches and an optional marker, then drives it in a fixed order: the check row, the pay label
 * and invoices, the lines query, the order id, the head lines, the item rows, the free list, the
 * totals and the tail lines. Every stage reads or fills the shared GuestCheck c and uses checkKey
 * from the first stage, so the order matters: makeTotals uses the sums that readLines and
 * readFreeList collect, and readLines compares against lastOrderPID and tableName set by
 * readOrderId. The marker receives a label before each stage, so a caller can tell how far a read
 * got.
 */
#include "slips/checks/check_content.h"
#include "slips/checks/check_reader.h"
#include "slips/checks/check_values.h"

#include "common/format.h"
#include "common/format_settings.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "platform/settings_store.h"

#include <QDate>

namespace qdx {
namespace {

using namespace check_values;

// A date column as the check prints it ("YYYY/MM/DD"); other texts as read.
QString dateText(const QString& v) {
    // Only the first ten characters are parsed as an ISO date, so a value with a time part still
    // converts; a value that does not parse is returned unchanged.
    const QDate d = QDate::fromString(v.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : v;
}

// Per-check reading state: layout, edition and marker are held by reference, c collects everything
// the stages produce, and switches is a copy taken once at construction.
struct Reader {
    const CheckLayoutPolicy& layout;
    const CheckEdition& edition;
    const std::function<void(const char*)>& marker;
    const CheckSwitches switches;
    GuestCheck c;
    QVariant checkKey;   // the check number as bound: trimmed, as its literal was

    // With no marker set, a step does nothing.
    void step(const char* m) const {
        if (marker) marker(m);
    }

    // Returns false when no check row matches; readGuestCheck then returns c untouched, so its
    // found flag stays as constructed.
    bool readCheckRow(const QString& checkNo) {
        step(".00F");
        // The key is kept in checkKey and reused by every later query of this check.
        checkKey = checkKeyOf(checkNo);
        CheckRecord r;
        if (!readCheckRecord(checkKey, r)) return false;
        step(".01");
        c.found = true;
        c.checkNo = r.checkNo;
        c.checkDate = r.checkDate;
        c.checkAmt = r.checkAmt;
        c.billTime = r.billTime;
        c.custNo = r.custNo;
        c.service = r.service;
        c.orderAmt = r.orderAmt;
        c.tax = r.tax;
        c.discount = r.discount;
        c.deductAmt = r.deductAmt;
        c.custTotal = r.custTotal;
        c.servID = r.servID;
        c.userID = r.userID;
        c.remark = r.remark;
        // The void mark is copied only when the layout reads it; otherwise delMark stays as
        // constructed, and that value is what isVoid sees in readHeadLines.
        if (layout.readVoidMark) c.delMark = r.delMark;
        c.vipNo = r.vipNo;
        c.cashAmt = r.cashAmt;
        // makeTotals prints payAmt 0 to 2 under the first three pay captions and payAmt 3 under
        // the fourth.
        for (int i = 0; i < 4; ++i) c.payAmt[i] = r.payAmt[i];
        c.payType = r.payType;
        c.fileDate = r.fileDate;
        c.miscAmt = r.miscAmt;
        return true;
    }

    void readLabelAndInvoices() {
        step(".01A");
        QString dscp;
        // The description is looked up only for a non-empty pay type; a failed lookup passes null,
        // which makes payLabelOf return the (複式) label.
        const bool described = !c.payType.isEmpty() && getCodeDscp(QStringLiteral("PayType"), c.payType, dscp);
        c.payLabel = payLabelOf(c.payType, c.checkAmt, c.cashAmt, described ? &dscp : nullptr);
        // Invoices are read only for a settled check whose layout asks for them; otherwise the
        // three invoice texts stay empty.
        if (!c.settled() || !layout.readInvoices) return;
        step(".01E");
        bool first = true;
        for (const InvoiceRecord& inv : readInvoices(checkKey)) {
            const QString& invNo = inv.invNo;
            const QString& cardType = inv.cardType;
            const QString& remark = inv.remark;
            // Only a remark beginning with C/N: gives a credit note, its last four characters;
            // other invoices add an empty part, so the slash-separated parts of all three texts
            // stay aligned.
            const QString creditNote = remark.startsWith(QLatin1String("C/N:")) ? remark.right(4) : QString();
            // The first invoice number is kept whole and each later one adds only its last four
            // characters: numbers AB12345678 and AB12345679 give AB12345678/5679. Card types and
            // credit notes are appended whole.
            if (first) {
                c.invoiceText = invNo;
                c.cardTypeText = cardType;
                c.creditNoteText = creditNote;
            } else {
                c.invoiceText += QLatin1Char('/') + invNo.right(4);
                c.cardTypeText += QLatin1Char('/') + cardType;
                c.creditNoteText += QLatin1Char('/') + creditNote;
            }
            first = false;
        }
        step(".01J");
        // A label beginning with (信用卡 gets the card types appended only under the InputCardType
        // flag; the card types are empty when invoices were not read above.
        if (c.payLabel.left(4) == QStringLiteral("(信用卡") && flagOn(InputCardType)) c.payLabel += c.cardTypeText;
    }

    QList<CheckLine> queryLines() {
        step(".02");
        step(c.grouped ? ".02A" : ".02D");
        // The query follows c.grouped, which readGuestCheck sets from PrintCheckSort before this
        // stage, and passes the layout's choice of table columns.
        return readCheckLines(checkKey, {.grouped = c.grouped, .tableColumns = layout.tableFromColumns});
    }

    void readOrderId(const QList<CheckLine>& lines) {
        step(".02E");
        // Table name and sequence are taken only when the layout reads them from columns;
        // otherwise tableName is derived from the order id below.
        const auto takeTable = [this](const QString& tblName, const QString& tblSeq) {
            if (!layout.tableFromColumns) return;
            c.tblName = tblName;
            c.tblSeq = tblSeq;
        };
        // With no lines, the order id comes from the check's first order row; if that is missing
        // too, orderPID stays empty.
        if (!lines.isEmpty()) {
            c.orderPID = lines.first().orderPID;
            takeTable(lines.first().tblName, lines.first().tblSeq);
        } else {
            step(".02F");
            CheckOrder order;
            const bool found = readFirstCheckOrder(checkKey, order);
            step(".02G");
            if (found) {
                c.orderPID = order.orderPID;
                takeTable(order.tblName, order.tblSeq);
            }
        }
        // lastOrderPID starts as the first order id, so readLines treats only a line of a
        // different order as a merge.
        c.lastOrderPID = c.orderPID;
        // Without table columns the table is the part of the order id before its first dash: T12-3
        // gives T12.
        c.tableName = layout.tableFromColumns ? c.tblName : tablePartOf(c.orderPID);
    }

    bool isDeposit(const QString& name) const {
        // When the edition lists deposits as items, no line is a deposit, so such lines follow the
        // deduction path in readLines.
        if (layout.editionDepositAsItem && edition.depositAsItem) return false;
        switch (layout.depositRule) {
        // NameBegins also matches a name with text after 訂金抵扣; NameEquals needs exactly that name.
        case DepositRule::NameBegins: return name.startsWith(QStringLiteral("訂金抵扣"));
        case DepositRule::NameEquals: return name == QStringLiteral("訂金抵扣");
        case DepositRule::None: break;
        }
        return false;
    }

    // The remarks of the order lines behind a grouped negative line; with
    // `deducts` each of those lines adds its own amount to the deduction sum.
    QString groupedRemark(const QString& pid, const QString& name, double price, bool deducts) {
        step(".17A");
        QString out;
        // Remarks are joined with no separator, in the order readLineRemarks returns them.
        for (const LineRemark& r : readLineRemarks(checkKey, pid, name, price)) {
            out += r.remark;
            if (deducts) c.deductSum += r.amt;
        }
        // A positive groupedRemarkCut truncates: with cut 10, a 14-character text keeps its first
        // 10; zero or less leaves it whole.
        if (layout.groupedRemarkCut > 0 && out.size() > layout.groupedRemarkCut) out = out.left(layout.groupedRemarkCut);
        return out;
    }

    void readLines(const QList<CheckLine>& lines, bool noSkip) {
        // A table whose name begins with one of these prefixes shows no service type on its lines.
        static const QStringList takeAway{QStringLiteral("外賣"), QStringLiteral("外帶"), QStringLiteral("外送")};
        // Set heads count only when the layout defers to the edition and the edition counts them.
        const bool setHeadsCount = layout.setHeads == SetHeadCount::ByEdition && edition.countSetHeads;
        for (const CheckLine& line : lines) {
            step(".10C");
            const QString& itemName = line.itemName;
            const QString& type = line.itemType;
            QString priceCap = line.priceCap;
            const double price = line.price;
            const double typeNo = line.typeNo;
            const double qty = line.qty;
            const double amt = line.amt;
            const QString& pid = line.orderPID;
            const QString& servType = line.servType;
            const QString& refKP = line.refKPType;

            step(".10D");
            // A name that already ends in ')' drops a price caption of 例 or 小, so nothing is
            // appended after the bracket.
            if (itemName.endsWith(QLatin1Char(')')) && (priceCap == QStringLiteral("例") || priceCap == QStringLiteral("小"))) priceCap.clear();
            QString shown = itemName;
            step(".10E");
            // The service type is bracketed after the name unless the table name starts with one
            // of the takeAway prefixes.
            if (!servType.isEmpty() && !takeAway.contains(c.tableName.left(2))) shown += QLatin1Char('[') + servType + QLatin1Char(']');
            // Type ND, or a type number of 100 or more, gets the layout's ND mark.
            if (type == QLatin1String("ND") || typeNo >= 100) shown += layout.ndMark;
            // A new order id between lines means a merged table: a merge row goes before this line
            // where the layout keeps merge rows, and lastOrderPID advances either way.
            if (pid != c.lastOrderPID) {
                if (layout.mergeRows)
                    c.rows.append({CheckItemRow::Merge, QStringLiteral(" .併單桌:") + pid + QLatin1Char('.'), QString(), QString()});
                c.lastOrderPID = pid;
            }
            step(".10F");
            // Zero-quantity lines stop here, after the order change is recorded, so they add no
            // row, count or sum.
            if (qty == 0) continue;
            // A name ending in '..' with zero amount is dropped unless noSkip holds.
            if (layout.skipDotDotLines && !noSkip && itemName.endsWith(QLatin1String("..")) && amt == 0) continue;

            step(".10G");
            // Set heads S1 and SN count only under setHeadsCount; set parts S2, S3 and SX always
            // count and get the prefix; add-ons A1, T1, AN and TN are wrapped and never counted.
            if (oneOf(type, {"S1", "SN"})) {
                step(".11");
                if (setHeadsCount) c.itemCount += qty;
            } else if (oneOf(type, {"S2", "S3", "SX"})) {
                step(".12");
                shown = layout.setPartPrefix + shown;
                c.itemCount += qty;
            } else if (oneOf(type, {"A1", "T1", "AN", "TN"})) {
                step(".13");
                shown = layout.addOnOpen + shown + layout.addOnClose;
            } else if (type == QLatin1String("NT")) {
                step(".14");
                c.itemCount += qty;
                // An NT line adds to the tax-free sum only where the layout keeps that sum.
                if (layout.taxFreeSum) c.taxFreeSum += amt;
            } else {
                step(".15");
                c.itemCount += qty;
            }

            // A negative price is a deposit, a deduction or a plain negative line; a deposit only
            // adds to depositSum and gets no row.
            if (price < 0) {
                step(".16");
                if (isDeposit(itemName)) {
                    c.depositSum += amt;
                    continue;
                }
                // A line named 支出 never deducts; any other deducts when its type is IA, NS, SN or
                // SX, or when it has no reference KP type and the layout does not limit deduction
                // to types.
                const bool deducts = itemName != QStringLiteral("支出") &&
                                     (oneOf(type, {"IA", "NS", "SN", "SX"}) || (refKP.isEmpty() && !layout.deductByTypeOnly));
                // With grouped per-row deduction, groupedRemark adds each remark row's amount
                // instead of the line amount being added here, so the sum is counted once.
                const bool perRow = c.grouped && layout.deductPerRemarkRow;
                if (deducts && !perRow) c.deductSum += amt;
                // The comma expression marks .18 only in plain mode, where the line's own remark
                // is used.
                const QString remark = c.grouped ? groupedRemark(pid, itemName, price, deducts && perRow) : (step(".18"), line.remark);
                // The wide edition lists no grouped negative line; its amount has counted.
                if (c.grouped && layout.wideHidesGroupedNegative && edition.wide) continue;
                if (!remark.isEmpty()) shown += QLatin1Char('[') + remark + QLatin1Char(']');
            } else {
                step(".19");
                // The prepaid sum takes lines whose name begins with 禮券 or whose reference KP type
                // is NI, unless the edition exempts it under this layout.
                const bool exempt = layout.editionPrepaidExemption && edition.noPrepaidSum;
                if (!exempt && (itemName.startsWith(QStringLiteral("禮券")) || refKP == QLatin1String("NI"))) c.prepaidSum += amt;
            }

            step(".20");
            // A zero-amount line with a price becomes a Free row showing its list value: 2 at
            // price 150 shows 300.
            if (layout.freeRowsApart && amt == 0 && price != 0) {
                const QString name = priceCap.isEmpty() ? itemName : itemName + QLatin1Char('-') + priceCap;
                c.rows.append({CheckItemRow::Free, name, plainNumber(qty), QStringLiteral("招待"), name, plainNumber(price * qty)});
                continue;
            }
            QString amountText = plainNumber(amt);
            // Otherwise a free line with a positive price prints 招待 instead of 0 and adds quantity
            // times price to freeSum: 3 at 40 adds 120.
            if (layout.treatFreeItems && edition.freeItemsAsTreat && price > 0 && amt == 0) {
                c.freeSum += qty * price;
                amountText = QStringLiteral("招待");
            }
            QString namePart = shown;
            const bool priceWord = layout.editionMarketPriceWord && edition.marketPriceWord;
            // A 時價 line shows its price in brackets, with the word only when the edition asks for
            // it: price 880 gives (880) or (時價880).
            if (priceCap == QStringLiteral("時價"))
                namePart += QLatin1Char('(') + (priceWord ? QStringLiteral("時價") : QString()) + plainNumber(price) + QLatin1Char(')');
            else if (!priceCap.isEmpty())
                namePart += QLatin1Char('-') + priceCap;
            c.rows.append({CheckItemRow::Item, namePart, plainNumber(qty), amountText});
        }
    }

    void readFreeList() {
        // The free list exists only in grouped mode; freeSum is reset, so what readLines added is
        // replaced by the list's own sum.
        if (!c.grouped || !layout.freeList) return;
        c.freeSum = 0;
        step(".22");
        const bool withRemark = layout.freeListRemarks && (switches.checkFreeRemark || edition.freeRemarks);
        // The layout's rule picks which edition flag decides summing; EditionChecks also sums when
        // free items print as treats, and any other rule never sums.
        const bool sumValue = layout.freeValue == FreeValueRule::ByEdition ? edition.sumFreeValue
                              : layout.freeValue == FreeValueRule::Narrow  ? edition.sumFreeValueNarrow
                              : layout.freeValue == FreeValueRule::EditionChecks
                                  ? edition.sumFreeValueEverywhere || (layout.treatFreeItems && edition.freeItemsAsTreat)
                                  : false;
        // At the store named by freeValueZeroStore every free line has value zero, so nothing is
        // shown or summed.
        const bool showValue = layout.freeValueZeroStore.isEmpty() || CurStoreID != layout.freeValueZeroStore;
        step(withRemark ? ".22A" : ".22B");
        for (const CheckLine& line : readFreeLines(checkKey, withRemark, layout.freeListMarkedOnly)) {
            step(".23");
            const double qty = line.qty;
            const double value = showValue ? line.price * qty : 0;
            // The value is summed before the zero-quantity check, but a zero quantity gives a zero
            // value anyway.
            if (sumValue) c.freeSum += value;
            step(".23A");
            QString remark = withRemark ? line.remark : QString();
            // A remark is cut at its first '*': 'no ice*2' keeps 'no ice'.
            if (layout.freeRemarkCutAtStar && remark.contains(QLatin1Char('*'))) remark = remark.left(remark.indexOf(QLatin1Char('*')));
            if (qty == 0) continue;
            QString name = line.itemName;
            const QString& priceCap = line.priceCap;
            if (!priceCap.isEmpty()) name += QLatin1Char('-') + priceCap;
            const QString itemName = name;
            // The bracketed value is added only when positive; itemName keeps the name without it.
            if (value > 0) name += QLatin1Char('(') + plainNumber(value) + QLatin1Char(')');
            c.freeRows.append({CheckItemRow::Free, name, plainNumber(qty), remark.isEmpty() ? QStringLiteral("招待") : remark, itemName,
                               plainNumber(value)});
        }
    }

    // The head's member lines; the member's balance feeds the totals.
    void readMember() {
        const bool lines = layout.guestLines != GuestLines::None;
        // Without a member number no member is read, and the guest line shows only a positive
        // guest count.
        if (c.vipNo.isEmpty()) {
            step(".09A");
            if (lines && c.custTotal > 0) c.guestLine = QStringLiteral("客數:") + plainNumber(c.custTotal);
            return;
        }
        step(".09C");
        MemberRecord member;
        const bool found = qdx::readMember(c.vipNo, member);
        step(".09G");
        // With a member number the guest line is set even when the member record is missing.
        if (lines) c.guestLine = QStringLiteral("客數:") + plainNumber(c.custTotal) + QStringLiteral(" (會員編號:") + c.vipNo + QLatin1Char(')');
        if (!found) return;
        step(".09D");
        c.memberFound = true;
        // balance is what makeTotals prints in its 餘額 rows.
        c.balance = member.bonusAmt;
        const QString points = plainNumber(member.points);
        if (!lines) return;
        step(".09J");
        const bool compact = layout.guestLines == GuestLines::Points;
        // A points line appears only when VIPPointRate is positive; the Points layout uses the
        // fixed caption, the others pointsCaption.
        if (VIPPointRate > 0) c.pointLines.append((compact ? QStringLiteral("點數: ") : layout.pointsCaption) + points);
        step(".09K");
        // The remaining-points line is added only for the S1 guest-line layout of an edition that
        // asks for it.
        if (edition.remainingPoints && layout.guestLines == GuestLines::S1) c.pointLines.append(QStringLiteral("剩餘點數: ") + points);
    }

    // The credit notes of the check's invoices, settled or not. The card
    // number is not printed on such a check (neither card nor signature line).
    void readCreditNotes() {
        step(".07");
        // The card number is kept off the check by clearing custNo, which the card line in
        // readHeadLines and the signature line in readTailLines both test.
        c.custNo.clear();
        for (const InvoiceRecord& inv : readInvoices(checkKey)) {
            if (!inv.remark.startsWith(QLatin1String("C/N:"))) continue;
            const QString note = inv.remark.mid(4);
            // A C/N: remark with nothing after it gives no line.
            if (note.isEmpty()) continue;
            // Notes are joined with CRLF: two notes give '[n1] b1', a CRLF, then '[n2] b2'.
            if (!c.creditNoteBlock.isEmpty()) c.creditNoteBlock += QStringLiteral("\r\n");
            c.creditNoteBlock += QLatin1Char('[') + note + QStringLiteral("] ") + inv.bNo;
        }
    }

    void readHeadLines() {
        // A void check shows its remark in brackets.
        if (c.isVoid()) c.voidLine = QLatin1Char('[') + c.remark + QLatin1Char(']');
        if (edition.orderRemarkLine) {
            step(".06D");
            CheckOrder order;
            const bool found = readFirstCheckOrder(checkKey, order);
            step(".06E");
            // Only a first-order remark beginning with PO is kept.
            if (found && order.remark.startsWith(QLatin1String("PO"))) c.orderRemark = order.remark;
        }
        // Both credit-note readers clear custNo, so they must run before the card line below.
        if (layout.creditNoteBlock) readCreditNotes();
        if (layout.editionInvoiceLines && edition.creditNoteLines) readCreditNoteLines();
        step(".08");
        if (!c.custNo.isEmpty())
            c.cardLine = QLatin1Char('[') + cardNumberText(c.custNo, c.payType, layout.cardMaskMinLength) + QLatin1Char(']');
        readMember();
    }

    // The narrow check of an edition that lists its invoices' credit notes:
    // no card number anywhere, one bracketed line per valid invoice.
    void readCreditNoteLines() {
        step(".07");
        c.custNo.clear();
        for (const InvoiceRecord& inv : readInvoices(checkKey)) {
            const QString& remark = inv.remark;
            // Every invoice gives a line, '[]' when its remark has no C/N: prefix, so there are as
            // many lines as invoices.
            c.creditNoteLines.append(QLatin1Char('[') + (remark.startsWith(QLatin1String("C/N:")) ? remark.mid(4) : QString()) + QLatin1Char(']'));
        }
    }

    // The item count of the database: every quantity of the check but those
    // of the "DO" and "NI" departments; a line without department counts.
    void countItemsInDatabase() {
        // Replaces, rather than adds to, the count that readLines collected.
        c.itemCount = readCountedQuantity(checkKey);
    }

    void addTotal(CheckTotalsRow::Kind kind, const QString& caption, const QString& amount, int border = 0, bool ruleAfter = false) {
        c.totals.append({kind, caption, amount, border, ruleAfter});
    }

    void makeTotals() {
        step(".30");
        const double ded = c.deductSum + c.depositSum;
        // Worked through: orderAmt 1000, prepaidSum 200, deductSum -100 and depositSum -50 give a
        // 800 and consumption 950.
        const double a = c.prepaidSum != 0 ? c.orderAmt - c.prepaidSum : c.orderAmt;
        const double consumption = ded != 0 ? a - c.deductSum - c.depositSum : a;
        // CustCheckType 4 adds a 餘額 row after a card deduction and on a 會員加值 table.
        const bool fourCard = CustCheckType == QLatin1String("4");
        step(".30A");
        if (c.prepaidSum != 0) addTotal(CheckTotalsRow::Prepaid, QStringLiteral("預代收:"), FormatAmt(c.prepaidSum));
        step(".30B");
        if (c.freeSum > 0) addTotal(CheckTotalsRow::Free, QStringLiteral("招待額:"), FormatAmt(c.freeSum), 0, layout.ruleAfterFreeRow);
        if (layout.consumptionRow) addTotal(CheckTotalsRow::Consumption, QStringLiteral("消費額:"), FormatAmt(consumption));
        if (c.service > 0) addTotal(CheckTotalsRow::Service, QStringLiteral("服務費:"), FormatAmt(c.service));
        // The subtotal row needs both the layout's row and the edition flag for its width; it has
        // border 2.
        if (layout.subtotalRow && (layout.narrowSubtotal ? edition.subtotalRowNarrow : edition.subtotalRow))
            addTotal(CheckTotalsRow::Subtotal, QStringLiteral("  小計:"), FormatAmt(c.orderAmt - c.deductSum - c.depositSum + c.service), 2);
        // The discount is printed negated under a caption built from the check remark.
        if (c.discount > 0)
            addTotal(CheckTotalsRow::Discount, discountCaption(c.remark, switches.noDiscountNote), QLatin1Char('-') + FormatAmt(c.discount));
        if (switches.printSalesTotal)
            addTotal(CheckTotalsRow::SalesTotal, QStringLiteral("  合計:"),
                     FormatAmt(c.orderAmt - c.discount - c.deductSum - c.depositSum + c.service), 2);
        if (c.deductSum != 0) addTotal(CheckTotalsRow::Deduct, QStringLiteral("抵扣額:"), FormatAmt(c.deductSum));
        if (c.depositSum != 0) addTotal(CheckTotalsRow::Deposit, QStringLiteral("訂金抵扣:"), FormatAmt(c.depositSum));
        if (c.tax > 0) addTotal(CheckTotalsRow::Tax, QString(), FormatAmt(c.tax));
        if (c.deductAmt != 0) {
            addTotal(CheckTotalsRow::CardDeduct, DeductCaption, QLatin1Char('-') + FormatAmt(c.deductAmt));
            if (fourCard) addTotal(CheckTotalsRow::Balance, QStringLiteral("餘額"), FormatAmt(c.balance));
        }
        if (c.tableName == QStringLiteral("會員加值") && fourCard) addTotal(CheckTotalsRow::Balance, QStringLiteral("餘額"), FormatAmt(c.balance));
        step(".31");
        // The check amount is kept apart from totals; guestCheckText always prints it last with
        // border 2.
        c.checkAmount = {CheckTotalsRow::CheckAmount, QStringLiteral("結帳額:"), FormatAmt(c.checkAmt), 2, false};

        // The narrower layouts count only a positive cash amount.
        const bool cash = layout.cashPositiveBreakdown ? c.cashAmt > 0 : c.cashAmt != 0;
        // The payment breakdown is built for pay type X, or for a non-empty pay type with cash
        // counted.
        if (c.payType == QLatin1String("X") || (cash && !c.payType.isEmpty())) {
            step(c.payType == QLatin1String("X") ? ".31B" : ".31C");
            QString* cap = c.payCaptions;
            // Fills the four pay captions in c.payCaptions that head payAmt 0 to 3.
            getMainPayType(cap[0], cap[1], cap[2], &cap[3]);
            const QString money = QStringLiteral("#,##0");
            QString t = QStringLiteral("(");
            // With '#,##0', cash 1500 and payAmt 0 of 300 give '(現金:1,500 ' then the first caption
            // and ':300 )'; every amount but payAmt 3 carries a trailing space.
            if (cash) t += QStringLiteral("現金:") + FormatNumber(c.cashAmt, money) + QLatin1Char(' ');
            for (int i = 0; i < 3; ++i)
                if (c.payAmt[i] > 0) t += cap[i] + QLatin1Char(':') + FormatNumber(c.payAmt[i], money) + QLatin1Char(' ');
            if (c.payAmt[3] > 0) t += cap[3] + QLatin1Char(':') + FormatNumber(c.payAmt[3], money);
            c.breakdown = t + QLatin1Char(')');
        }
    }

    void readTailLines() {
        step(".32D");
        // The signature line needs a card number and a label of (公司招待) or (複式).
        if (!c.custNo.isEmpty() && (c.payLabel == QStringLiteral("(公司招待)") || c.payLabel == QStringLiteral("(複式)")))
            c.signatureLine = QStringLiteral(" SIGN:[") + cardNumberText(c.custNo, c.payType, layout.cardMaskMinLength) + QStringLiteral("] ");
        const MovementRule mv = layout.movement;
        // S1 needs a member number and either a batch key or CustCheckType O; Plain needs a batch
        // key without UseNatecCard; any other rule needs only a batch key.
        const bool movementBlock = mv == MovementRule::S1    ? !c.vipNo.isEmpty() && (!BatchKey.isEmpty() || CustCheckType == QLatin1String("O"))
                                   : mv == MovementRule::Plain ? !BatchKey.isEmpty() && !flagOn(UseNatecCard)
                                                               : !BatchKey.isEmpty();
        if (movementBlock && (mv == MovementRule::Plain || mv == MovementRule::Batch)) {
            step(".34A");
            readPlainMovement();
        } else if (movementBlock) {
            step(".34A");
            QString kind, remark, note;
            double before = 0, after = 0;
            const QString card = QStringLiteral(" 會員卡號: ") + c.vipNo;
            // This read also takes a note, printed only when it is not blank.
            if (GetTxnLog_VCard(c.vipNo, c.checkNo, kind, before, after, remark, &note)) {
                c.movementFound = true;
                c.movementKind = kind;
                c.movementRemark = remark;
                c.movementBefore = before;
                c.movementAfter = after;
                const bool noteShown = !note.trimmed().isEmpty();
                static const QStringList valueKinds{QStringLiteral("抵扣"), QStringLiteral("加值"), QStringLiteral("抵扣沖正"), QStringLiteral("加值沖正")};
                static const QStringList pointKinds{QStringLiteral("加點"), QStringLiteral("扣點"), QStringLiteral("加點沖正"), QStringLiteral("扣點沖正")};
                if (valueKinds.contains(kind)) {
                    const QString old = QStringLiteral(" 上期餘額: ") + plainNumber(before), now = QStringLiteral(" 本期餘額: ") + plainNumber(after);
                    c.movementLines << card;
                    // valueBalanceOldFirst puts the previous balance line before the current one.
                    if (layout.valueBalanceOldFirst) c.movementLines << old << now;
                    else c.movementLines << now << old;
                    if (noteShown) c.movementLines << note;
                } else if (pointKinds.contains(kind) && mv == MovementRule::Compact) {
                    c.movementLines << card;
                    if (noteShown) c.movementLines << note;
                    c.movementLines << QStringLiteral(" 本期點數: ") + plainNumber(after) << QStringLiteral(" 上期點數: ") + plainNumber(before);
                } else if (pointKinds.contains(kind)) {
                    c.movementLines << card;
                    if (noteShown) c.movementLines << note;
                    c.movementLines << QStringLiteral(" 原點數: ") + plainNumber(before) << QStringLiteral(" 本次異動: ") + plainNumber(after - before)
                                    << QStringLiteral(" 新點數: ") + plainNumber(after);
                } else {
                    c.movementLines << card << QStringLiteral(" 交易備註: ") + remark;
                }
            } else {
                // No movement found leaves one line of member number and last order id.
                c.movementLines << QStringLiteral("VIP: ") + c.vipNo + QLatin1Char('/') + c.lastOrderPID;
            }
        }
        // Member record lines need the layout option, a member number and CustCheckType R.
        if (layout.memberRecordLines && !c.vipNo.isEmpty() && CustCheckType == QLatin1String("R")) {
            step(".35A");
            MemberRecord member;
            if (qdx::readMember(c.vipNo, member)) {
                step(".35B");
                c.memberLines << QStringLiteral(" 會員名稱: ") + member.custName << QStringLiteral(" 累積消費: ") + plainNumber(member.points)
                              << QStringLiteral(" (未含本次結帳金額)") << QStringLiteral(" 有效期限: ") + dateText(member.goodThru);
            }
        }
        // Vouchers need both the edition flag and the layout's consent.
        if (edition.vouchers && layout.editionVouchers) readVouchers();
    }

    // The card block of the narrower checks: no note; points after, then
    // before; the member number alone when no movement is found.
    void readPlainMovement() {
        QString kind, remark;
        double before = 0, after = 0;
        const QString card = QStringLiteral(" 會員卡號: ") + c.vipNo;
        static const QStringList valueKinds{QStringLiteral("抵扣"), QStringLiteral("加值"), QStringLiteral("抵扣沖正"), QStringLiteral("加值沖正")};
        static const QStringList pointKinds{QStringLiteral("加點"), QStringLiteral("扣點"), QStringLiteral("加點沖正"), QStringLiteral("扣點沖正")};
        // Unlike the movement block in readTailLines, the not-found line here has no order id.
        if (!GetTxnLog_VCard(c.vipNo, c.checkNo, kind, before, after, remark))
            c.movementLines << QStringLiteral("VIP: ") + c.vipNo;
        else if (valueKinds.contains(kind))
            c.movementLines << card << QStringLiteral(" 上期餘額: ") + plainNumber(before) << QStringLiteral(" 本期餘額: ") + plainNumber(after);
        else if (pointKinds.contains(kind))
            c.movementLines << card << QStringLiteral(" 本期點數: ") + plainNumber(after) << QStringLiteral(" 上期點數: ") + plainNumber(before);
        else
            c.movementLines << card << QStringLiteral(" 交易備註: ") + remark;
    }

    void readVouchers() {
        step(".35");
        const double count = readItemQuantity(checkKey, QStringLiteral("贈百元券"));
        // A check without the 贈百元券 item gets no voucher lines.
        if (count == 0) return;
        QString numbers;
        // Each number is preceded by a slash: 0012 and 0013 give '/0012/0013'.
        for (const QString& n : readVoucherNumbers(checkKey, c.checkDate)) numbers += QLatin1Char('/') + n;
        c.voucherLines << QStringLiteral(" 贈百元券: ") + plainNumber(count) + QStringLiteral("張") << QStringLiteral(" 券號: ") + numbers;
    }
};

} // namespace

QString payLabelOf(const QString& payType, double checkAmt, double cashAmt, const QString* description) {
    // With no pay type, a positive check amount reads (現收) and anything else (結帳).
    if (payType.isEmpty()) return checkAmt > 0 ? QStringLiteral("(現收)") : QStringLiteral("(結帳)");
    if (!description) return QStringLiteral("(複式)");
    return QLatin1Char('(') + *description + (cashAmt > 0 ? QStringLiteral("+現金)") : QStringLiteral(")"));
}

QString cardNumberText(const QString& custNo, const QString& payType, int maskFrom) {
    // A number of at least maskFrom characters, with a pay type, keeps only its last four: with
    // maskFrom 12, a 16-digit number ending 4321 prints XXXX-XXXX-XXXX-4321.
    if (!payType.isEmpty() && custNo.size() >= maskFrom) return QStringLiteral("XXXX-XXXX-XXXX-") + custNo.right(4);
    return custNo;
}

QString discountCaption(const QString& remark, bool noDiscountNote) {
    if (noDiscountNote || remark.isEmpty()) return QStringLiteral("折扣:");
    // A remark over three characters replaces the caption; a shorter one is appended: VIP gives
    // 折扣(VIP), STAFF gives (STAFF).
    if (remark.size() > 3) return QLatin1Char('(') + remark + QLatin1Char(')');
    return QStringLiteral("折扣(") + remark + QLatin1Char(')');
}

QString tablePartOf(const QString& orderPID) {
    const qsizetype dash = orderPID.indexOf(QLatin1Char('-'));
    // A dash at position 0 is not a separator, so -5 stays whole.
    return dash > 0 ? orderPID.left(dash) : orderPID;
}

GuestCheck readGuestCheck(const QString& checkNo, const CheckLayoutPolicy& layout, const std::function<void(const char*)>& marker) {
    requireConnection();   // no connection fails before the first step is marked
    // The layout and marker are the caller's; the edition is chosen by CustApp and the switches
    // are read once for the whole check.
    Reader r{layout, checkEdition(CustApp), marker, loadCheckSwitches(), {}, {}};
    if (!r.readCheckRow(checkNo)) return r.c;
    // Grouped mode is set after the row is found and before the lines query that depends on it.
    r.c.grouped = flagOn(PrintCheckSort);
    r.readLabelAndInvoices();
    const QList<CheckLine> lines = r.queryLines();
    r.readOrderId(lines);
    r.readHeadLines();

    r.step(".10");
    bool noSkip = false;
    // noSkip comes from PrintCheckNoSkip only where the layout reads it, and an edition keeping
    // '..' lines forces it on there.
    if (layout.readNoSkipParam) {
        QString v;
        if (getParamValue(QStringLiteral("PrintCheckNoSkip"), v)) noSkip = flagOnAnyCase(v);
        if (r.edition.keepDotDotLines) noSkip = true;
    }
    r.readLines(lines, noSkip);
    if (layout.footQuantity) {
        r.step(".21Q");
        // The foot quantity comes from a separate query, not from the rows read above.
        r.c.footQuantity = readPricedQuantity(r.checkKey);
    }
    r.step(".21");
    // A Database item count overrides the count readLines collected.
    if (layout.itemCount == ItemCountSource::Database) r.countItemsInDatabase();
    r.c.countItems = r.switches.countItems;
    r.readFreeList();
    r.makeTotals();
    r.readTailLines();
    return r.c;
}

// Renders the check as Name=value lines, repeating a name once per list entry, in the order a
// printed check shows them.
QString guestCheckText(const GuestCheck& c) {
    QStringList out;
    auto put = [&out](const QString& name, const QString& value) { out.append(name + QLatin1Char('=') + value); };
    auto putList = [&put](const QString& name, const QStringList& values) {
        for (const QString& v : values) put(name, v);
    };
    put(QStringLiteral("Found"), c.found ? QStringLiteral("True") : QStringLiteral("False"));
    // A missing check yields the single line Found=False.
    if (!c.found) return out.join(QLatin1Char('\n'));
    put(QStringLiteral("CheckNo"), c.checkNo);
    put(QStringLiteral("BillTime"), c.billTime);
    put(QStringLiteral("Mode"), c.grouped ? QStringLiteral("grouped") : QStringLiteral("plain"));
    put(QStringLiteral("PayLabel"), c.payLabel);
    put(QStringLiteral("InvoiceText"), c.invoiceText);
    put(QStringLiteral("CardTypeText"), c.cardTypeText);
    put(QStringLiteral("CreditNoteText"), c.creditNoteText);
    put(QStringLiteral("OrderPID"), c.orderPID);
    put(QStringLiteral("LastOrderPID"), c.lastOrderPID);
    put(QStringLiteral("TableName"), c.tableName);
    put(QStringLiteral("ServID"), c.servID);
    put(QStringLiteral("UserID"), c.userID);
    put(QStringLiteral("CustTotal"), plainNumber(c.custTotal));
    put(QStringLiteral("VIPNo"), c.vipNo);
    if (!c.voidLine.isEmpty()) put(QStringLiteral("Void"), c.voidLine);
    if (!c.orderRemark.isEmpty()) put(QStringLiteral("OrderRemark"), c.orderRemark);
    putList(QStringLiteral("CreditNote"), c.creditNoteLines);
    if (!c.cardLine.isEmpty()) put(QStringLiteral("Card"), c.cardLine);
    if (!c.guestLine.isEmpty()) put(QStringLiteral("Guests"), c.guestLine);
    putList(QStringLiteral("Points"), c.pointLines);
    // Rows keep their read order, merge rows among the items; free-list rows follow all of them.
    for (const CheckItemRow& r : c.rows) put(r.kind == CheckItemRow::Merge ? QStringLiteral("Merge") : QStringLiteral("Item"), r.text());
    for (const CheckItemRow& r : c.freeRows) put(QStringLiteral("Free"), r.text());
    put(QStringLiteral("ItemCount"), plainNumber(c.itemCount));
    put(QStringLiteral("DeductSum"), plainNumber(c.deductSum));
    put(QStringLiteral("DepositSum"), plainNumber(c.depositSum));
    put(QStringLiteral("PrepaidSum"), plainNumber(c.prepaidSum));
    put(QStringLiteral("TaxFreeSum"), plainNumber(c.taxFreeSum));
    put(QStringLiteral("FreeSum"), plainNumber(c.freeSum));
    for (const CheckTotalsRow& t : c.totals)
        put(QStringLiteral("Total"), t.text() + (t.border ? QStringLiteral(" border=%1").arg(t.border) : QString()));
    // The check amount is always the last Total line.
    put(QStringLiteral("Total"), c.checkAmount.text() + QStringLiteral(" border=2"));
    if (!c.breakdown.isEmpty()) put(QStringLiteral("Payments"), c.breakdown);
    if (!c.signatureLine.isEmpty()) put(QStringLiteral("Signature"), c.signatureLine);
    putList(QStringLiteral("Movement"), c.movementLines);
    putList(QStringLiteral("Member"), c.memberLines);
    putList(QStringLiteral("Voucher"), c.voucherLines);
    return out.join(QLatin1Char('\n'));
}

} // namespace qdx
