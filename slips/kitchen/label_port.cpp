#include "slips/kitchen/label_port.h"

#include "common/format.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "devices/cash_drawer.h"
#include "platform/print_view.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_rows.h"

namespace qdx {
namespace {

const QString kProc = QStringLiteral("PrintKPort");
const QString kTakeAwayTerm = QStringLiteral("   AND ServType in ( '外帶', '外賣', '外送') ");

// The round's lines of a port other than "^" names, with an extra term.
QString roundLinesSql(const QString& select, const QString& extra) {
    return select + QStringLiteral(" From ORDERI WHERE OrderPID = ?   AND OPDate Is Null   AND OrderTime = ?   AND KPort = ?   AND ") +
           sqlLeft(QStringLiteral("ItemName"), 1) + QStringLiteral(" <> '^'") + extra;
}

QVariantList roundValues(const QString& orderPID, const QString& orderTime, const QString& kport) {
    return {orderPID.trimmed(), orderTime.trimmed(), kport.trimmed()};
}

// The open order header, or an empty set.
RecordSet openHeader(const QString& orderPID) {
    return requireConnection().queryStatic(QStringLiteral(" SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = ?"),
                                           {orderPID.trimmed()});
}

double numberOf(const QString& sql, const QVariantList& values) {
    RecordSet rs = requireConnection().queryStatic(sql, values);
    return rs.eof() ? 0 : Val(rs.text(QStringLiteral("SumQty")));
}

// Ends the document; a refused job is recorded and gives False.
bool endLabelDocument(PrintView& pv, const QString& proc) {
    const int errorsBefore = pv.errorsInDocument();
    const bool printed = pv.EndDocument() && pv.errorsInDocument() == errorsBefore;
    if (!printed) LogError(proc, RunError{pv.Error() ? pv.Error() : ErrDeviceIO, pv.ErrorText()});
    return printed;
}

// The add-ons folded into an item's label: text and amount.
struct FoldedAddOns {
    QString text;
    double amount = 0;
    int count = 0;
};

FoldedAddOns foldAddOns(RecordSet& rs) {
    FoldedAddOns f;
    int steps = 0;
    for (;;) {
        rs.moveNext();
        ++steps;
        if (rs.eof() || !isLabelAddOnType(rs.text(QStringLiteral("ItemType")))) break;
        const double qty = Val(rs.text(QStringLiteral("Qty")));
        const double price = Val(rs.text(QStringLiteral("Price")));
        const QString remark = rs.text(QStringLiteral("Remark"));
        f.text += rs.text(QStringLiteral("ItemName"));
        if (!remark.isEmpty()) f.text += QLatin1Char('-') + remark;
        if (qty > 1) f.text += QLatin1Char('*') + plainNumber(qty);
        f.text += QLatin1Char(' ');
        if (price != 0) f.amount += qty * price;
        ++f.count;
    }
    for (int i = 0; i < steps; ++i) rs.movePrevious();
    return f;
}

bool isSeparator(const QString& name) { return name == QLatin1String("------") || name == QLatin1String("---"); }

// A line's strip number: a new one, drawn and written into KSMark, or
// "補" + its old mark, logged as a reprint. A NULL mark counts as none.
QString lineStripNumber(RecordSet& rs, const QString& kport) {
    const QString mark = rs.text(QStringLiteral("KSMark"));
    const qint64 rno = truncToInt64(Val(rs.text(QStringLiteral("RNo"))));
    if (mark.isEmpty()) {
        const QString sno = kitchenNoText(takeKitchenNumber(KitchenSeries::LabelStrip, kport));
        try {
            markStripLine(rno, sno);
        } catch (const QdxError& e) {
            LogError(kProc, e.error());
        }
        return sno;
    }
    logStripReprint(rs.text(QStringLiteral("OrderPID")), rs.text(QStringLiteral("ItemName")), rno);
    return stripReprintText(mark);
}

} // namespace

RecordSet labelRoundLines(const QString& orderPID, const QString& orderTime, const QString& kport, bool takeAwayOnly) {
    return requireConnection().queryStatic(
        roundLinesSql(QStringLiteral(" SELECT *"), QStringLiteral("   AND Qty > 0") + (takeAwayOnly ? kTakeAwayTerm : QString()) +
                                                       QStringLiteral("   ORDER BY ListNO")),
        roundValues(orderPID, orderTime, kport));
}

void beginLabelDocument(PrintView& pv, const QString& printer, const QString& jobName, bool preview) {
    pv.setDeviceName(printer);
    pv.setPreview(preview);
    pv.setJobName(jobName);
    pv.setMarginLeft(0);
    pv.setMarginRight(0);
    pv.setMarginTop(0);
    pv.setMarginBottom(0);
    pv.BeginDocument();
}

RecordSet labelStampLines(const QString& orderPID, const QString& orderTime, const QString& kport) {
    const QString order = CustApp == QStringLiteral("硯嵐") ? QStringLiteral("   ORDER BY PriceCap, ItemCode, Remark")
                                                             : QStringLiteral("   ORDER BY ListNO");
    return requireConnection().queryStatic(roundLinesSql(QStringLiteral(" SELECT * "), order), roundValues(orderPID, orderTime, kport));
}

bool LabelPrintKPort(const LabelPortArgs& a) {
    // 1-2. The form, then the bell before any check.
    LabelForm& form = labelForm();
    DoEvents();
    if (kitchenRegistryValue(QStringLiteral("chkNoBell")) != QLatin1String("Y")) OPENCASHDRAWER_WINDRV(a.printer);

    // 3. The open order header and the joined tables.
    QString areaNo, custTotal, hRemark;
    bool haveHeader = false;
    try {
        RecordSet h = openHeader(a.orderPID);
        if (!h.eof()) {
            haveHeader = true;
            areaNo = h.text(QStringLiteral("AreaNo"));
            custTotal = h.text(QStringLiteral("CustTotal"));
            hRemark = h.text(QStringLiteral("Remark"));
            const QString tblName = h.text(QStringLiteral("TblName"));
            try {
                hRemark += joinedTablesSuffix(hRemark, tblName);
            } catch (const QdxError& e) {
                LogError(kProc, e.error());
            }
        }
    } catch (const QdxError& e) {
        LogError(kProc, e.error());
    }
    if (!haveHeader) {
        kitchenLog(QStringLiteral("無法讀取點單主檔:") + a.orderPID);
        return false;
    }

    // 4. Take-away mode: a dine-in order below area 90 labels only its
    // take-away lines.
    const QString head = a.orderPID.left(2);
    const bool takeAwayOnly = form.PrintLabelTakeOut == QLatin1String("Y") && !head.isEmpty() &&
                              head != QStringLiteral("外賣") && head != QStringLiteral("外帶") && head != QStringLiteral("外送") &&
                              Val(areaNo) < 90;
    const QString extra = takeAwayOnly ? kTakeAwayTerm : QString();
    const QVariantList values = roundValues(a.orderPID, a.orderTime, a.kport);

    // 5. Labels of the round: units of the items, one per set part.
    double total = 0;
    try {
        const QString type = QStringLiteral("COALESCE(ItemType, '')");
        total = numberOf(roundLinesSql(QStringLiteral(" SELECT Sum(Qty) as SumQty "),
                                       QStringLiteral("   AND Qty > 0   AND ") + type + QStringLiteral(" NOT IN ('A1', 'T1', 'PT')") + extra),
                         values) +
                numberOf(roundLinesSql(QStringLiteral(" SELECT Count(ItemName) as SumQty "),
                                       QStringLiteral("   AND Qty > 0   AND ") + type + QStringLiteral(" = 'PT'") + extra),
                         values);
    } catch (const QdxError& e) {
        LogError(kProc, e.error());
    }

    // 6. The lines; a failing query is not "no lines".
    RecordSet rs;
    try {
        rs = labelRoundLines(a.orderPID, a.orderTime, a.kport, takeAwayOnly);
    } catch (const QdxError& e) {
        LogError(kProc, e.error());
        return false;
    }
    if (rs.eof()) return true;

    // 7. The department and the round's old list mark.
    QString dept;
    const QString refKPType = rs.text(QStringLiteral("RefKPType"));
    if (!getCodeDscp(QStringLiteral("KPTYPE"), refKPType, dept)) dept = refKPType;
    const QString oldMark = rs.text(QStringLiteral("KPMark"));

    // 8. The list number: the round's own mark wins over the caller's.
    if (!oldMark.isEmpty()) form.KPortSlipNo = listNumberOfMark(oldMark);
    else if (!a.kpMark.isEmpty()) form.KPortSlipNo = listNumberOfMark(a.kpMark);
    else form.KPortSlipNo = takeKitchenNumber(KitchenSeries::LabelList, a.kport);

    // 9. The printer.
    if (a.printer.isEmpty()) {
        kitchenLog(QStringLiteral("標籤印表機設錯, 無法列印:") + a.printer);
        return false;
    }
    if (!form.IsPrinterInstalled(a.printer)) {
        kitchenLog(QStringLiteral("標籤印表機未安裝, 無法列印:") + a.printer);
        return false;
    }

    // 10. One document, a page per label.
    PrintView& pv = form.view();
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontBold(false);
    beginLabelDocument(pv, a.printer, QLatin1Char('.') + dept + QStringLiteral("標籤: "), a.preview);

    // 11. Line by line.
    const LabelRowPolicy* row = labelRowForPortType(a.kportType);
    LabelRowArgs args;
    args.custTotal = custTotal;
    args.kpName = a.kport;
    args.totalQty = total;
    args.kportType = a.kportType;
    args.hRemark = hRemark;
    int labels = 0;
    while (!rs.eof()) {
        if (isSeparator(rs.text(QStringLiteral("ItemName")))) {
            rs.moveNext();
            continue;
        }
        args.printSNo = lineStripNumber(rs, a.kport);
        const double qty = Val(rs.text(QStringLiteral("Qty")));
        const bool byUnit = qty > 1 && rs.text(QStringLiteral("ItemType")) != QLatin1String("PT");
        const FoldedAddOns addOns = foldAddOns(rs);
        args.a1t1 = addOns.text;
        args.a1Amt = addOns.amount;
        const qint64 units = byUnit ? truncToInt64(qty) : 1;
        for (qint64 u = 1; u <= units; ++u) {
            if (labels > 0) pv.NewPage();
            ++labels;
            args.splitCount = byUnit ? double(u) : 0;
            args.printQty = labels;
            if (row) drawLabelRow(*row, form, rs, args);
        }
        for (int i = 0; i <= addOns.count; ++i) rs.moveNext();
    }

    // 12.
    return endLabelDocument(pv, kProc);
}

QString GetA1items(RecordSet& rs, const QString& printSNo) {
    int steps = 0;
    try {
        return collectAddOns(rs, printSNo, steps);
    } catch (const QdxError& e) {
        LogError(QStringLiteral("GetA1items"), e.error());
        return QString();
    }
}

bool PrintP35(const QString& orderPID, const QString& orderTime, const QString& kport, const QString& printer) {
    const QString proc = QStringLiteral("PrintP35");
    // 1-3.
    LabelForm& form = labelForm();
    PrintView& pv = form.view();
    pv.setPreview(false);
    if (printer.isEmpty()) {
        kitchenLog(QStringLiteral("標籤印表機設定錯誤, 無法列印:") + printer);
        return false;
    }
    if (!form.IsPrinterInstalled(printer)) {
        kitchenLog(QStringLiteral("標籤印表機尚未安裝, 無法列印:") + printer);
        return false;
    }
    pv.setDeviceName(printer);
    DoEvents();

    // 4. The open order.
    bool haveHeader = false;
    try {
        haveHeader = !openHeader(orderPID).eof();
    } catch (const QdxError& e) {
        LogError(proc, e.error());
    }
    if (!haveHeader) {
        WriteAPLog(programId(), proc, QStringLiteral("無法讀取點單主檔:") + orderPID);
        return false;
    }

    // 5. Every line of the round and port, any quantity.
    RecordSet rs;
    try {
        rs = labelStampLines(orderPID, orderTime, kport);
    } catch (const QdxError& e) {
        LogError(proc, e.error());
        return false;
    }
    if (rs.eof()) return true;

    // 6-7. The job, and the stamps.
    beginLabelDocument(pv, printer,
                       QStringLiteral(".出菜單號: ") + kitchenNoText(form.KPortSlipNo) + QStringLiteral(" ->") + orderPID);
    while (!rs.eof()) {
        const QString mark = rs.text(QStringLiteral("KSMark"));
        const qint64 rno = truncToInt64(Val(rs.text(QStringLiteral("RNo"))));
        QString sno = QStringLiteral("0909");
        try {
            if (mark.isEmpty()) {
                markAddOnLine(rno, sno);
            } else {
                sno = QStringLiteral("補印");
                WriteAPLog(QStringLiteral("ZERIzerAdo"), QStringLiteral("補印標籤"),
                           rs.text(QStringLiteral("OrderPID")) + QLatin1Char(':') + rs.text(QStringLiteral("ItemName")) +
                               QLatin1Char('(') + QString::number(rno) + QLatin1Char(')'));
            }
        } catch (const QdxError& e) {
            LogError(proc, e.error());
        }
        GetA1items(rs, sno);
        rs.moveNext();
    }
    // 8.
    return endLabelDocument(pv, proc);
}

} // namespace qdx
