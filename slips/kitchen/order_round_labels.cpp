#include "slips/kitchen/order_round_labels.h"

#include "common/format.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/params.h"
#include "platform/print_view.h"
#include "platform/settings_store.h"
#include "slips/kitchen/drawn_labels.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_port.h"
#include "slips/kitchen/label_rows.h"

namespace qdx {
namespace {

const QString kProc = QStringLiteral("PrintLabel");

bool isSeparatorLine(const QString& name) { return name == QLatin1String("------") || name == QLatin1String("---"); }

// The round's lines with a quantity: the department rule, and the
// take-away rule of a dine-in order. Every outside value is bound.
struct RoundFilter {
    QString orderPID, orderTime;
    bool skipKitchen = false;
    bool takeAwayOnly = false;

    QString where(bool withTakeAway) const {
        QString sql = QStringLiteral(" From ORDERI Where OrderPID = ?   AND OPDate Is Null   AND OrderTime = ?   AND Qty > 0 ");
        if (skipKitchen) sql += QStringLiteral("   AND not ( RefKPType like 'K%' ) ");
        if (withTakeAway && takeAwayOnly) sql += QStringLiteral("   AND ServType IN ('外帶', '外賣', '外送') ");
        return sql;
    }
    QVariantList values() const { return {orderPID, orderTime}; }
};

double sumOf(const QString& sql, const QVariantList& values) {
    RecordSet rs = requireConnection().queryStatic(sql, values);
    return rs.eof() ? 0 : Val(rs.text(QStringLiteral("SumQty")));
}

struct LabelLine {
    QString name, type, remark, price, priceCap, refKPType;
    double qty = 0;
};

LabelLine readLine(const RecordSet& rs) {
    const auto t = [&rs](const char* n) { return rs.text(QString::fromLatin1(n)); };
    return {t("ItemName"), t("ItemType"), t("Remark"), t("Price"), t("PriceCap"), t("RefKPType"), Val(t("Qty"))};
}

// The add-on lines after an item, each "name[-remark][*qty] "; the record
// set is left on the first line after them.
QString foldAddOns(RecordSet& rs) {
    QString text;
    while (!rs.eof() && isLabelAddOnType(rs.text(QStringLiteral("ItemType")))) {
        const LabelLine a = readLine(rs);
        text += a.name;
        if (!a.remark.isEmpty()) text += QLatin1Char('-') + a.remark;
        if (a.qty > 1) text += QLatin1Char('*') + plainNumber(a.qty);
        text += QLatin1Char(' ');
        rs.moveNext();
    }
    return text;
}

} // namespace

bool printlabel(const QString& tblName, const QString& tblSeq, const QString& orderTime, const QString& labelPrintType) {
    LabelForm& form = labelForm();
    DoEvents();
    const QString orderPID = tblName + QLatin1Char('-') + tblSeq;

    const QString printer = GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("txtLabelPrinter"));
    if (printer.isEmpty()) {
        WriteLog(QStringLiteral("標籤印表機設錯, 無法列印:") + printer);
        return false;
    }
    if (!form.IsPrinterInstalled(printer)) {
        WriteLog(QStringLiteral("標籤印表機未安裝, 無法列印:") + printer);
        return false;
    }

    RoundFilter filter{orderPID.trimmed(), orderTime.trimmed()};
    filter.skipKitchen = GetSetting(QStringLiteral("QDX6"), QStringLiteral("LP"), QStringLiteral("chkLP_K")) == QLatin1String("Y");
    QString checkNo, headTable;
    double total = 0;
    RecordSet rs;
    try {
        RecordSet head = requireConnection().queryStatic(
            QStringLiteral(" SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = ?"), {filter.orderPID});
        if (head.eof()) {
            WriteLog(QStringLiteral("無法讀取點單主檔:") + orderPID);
            return false;
        }
        filter.takeAwayOnly = Val(head.text(QStringLiteral("AreaNo"))) < 90 && Val(head.text(QStringLiteral("TblNo"))) != 0;
        checkNo = head.text(QStringLiteral("CheckNo"));
        headTable = head.text(QStringLiteral("TblName"));

        total = sumOf(QStringLiteral(" SELECT Sum(Qty) as SumQty ") + filter.where(true) +
                          QStringLiteral("   AND COALESCE(ItemType, '') NOT IN ('A1', 'T1', 'PT') "),
                      filter.values()) +
                sumOf(QStringLiteral(" SELECT Count(ItemName) as SumQty ") + filter.where(false) + QStringLiteral("   AND ItemType = 'PT' "),
                      filter.values());
        rs = requireConnection().queryStatic(QStringLiteral(" SELECT *") + filter.where(true) + QStringLiteral("   ORDER BY ListNO"),
                                             filter.values());
    } catch (const QdxError& e) {
        // A failing query is a failure, never an empty round.
        LogError(kProc, e.error());
        return false;
    }
    if (rs.eof()) return true;

    const QString firstDept = rs.text(QStringLiteral("RefKPType"));
    QString dept;
    if (!getCodeDscp(QStringLiteral("KPTYPE"), firstDept, dept)) dept = firstDept;

    PrintView& pv = form.view();
    beginLabelDocument(pv, printer, QLatin1Char('.') + dept + QStringLiteral("標籤: "));
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontBold(false);

    const QString shortNo = checkNo.mid(7, 3);
    DrawnLabelArgs args;
    args.checkNo = shortNo.isEmpty() ? Format(QVariant(Val(tblSeq)), QStringLiteral("000")) : shortNo;
    args.totalCount = total;
    args.tblName = headTable;
    double printed = 0;
    while (!rs.eof()) {
        const LabelLine line = readLine(rs);
        rs.moveNext();
        if (isSeparatorLine(line.name)) continue;
        const QString addOns = foldAddOns(rs);

        args.count = line.qty;
        args.itemName = line.name;
        args.price = line.price;
        args.priceCap = line.priceCap;
        args.itemNote = addOns.isEmpty() ? line.remark : line.remark.isEmpty() ? addOns : line.remark + QLatin1Char('/') + addOns;
        args.printCount = printed;

        const bool setPart = line.type == QLatin1String("PT");
        if (labelPrintType == QLatin1String("WINP35")) {
            drawLabels(setPart ? QStringLiteral("WINP35_NSP") : QStringLiteral("WINP35"), form, args);
            printed += setPart ? 1 : line.qty;
        } else if (labelPrintType == QLatin1String("WINP40") || labelPrintType == QLatin1String("QLNP40")) {
            args.extra.clear();
            drawLabels(labelPrintType, form, args);
            printed += line.qty;
        }
    }
    if (!pv.EndDocument()) {
        LogError(kProc, RunError{ErrDeviceIO, QStringLiteral("the label printer refused the job: ") + printer});
        return false;
    }
    return true;
}

} // namespace qdx
