/*
 * Rush slips for hurried lines. PrintKPFire first parses the comma list of line numbers and
 * refuses a bad list before reading anything. It then reads the lines and gives each a port, an
 * add-on row "補單" taking "P" plus its department. routeLine picks that port's printer and keeps
 * one row per port in the dispatcher grid fgKPort, which is cleared to its fixed rows first.
 * Strip-only EPSONTM ports get their red strips during routing and no slip. Each grid row with a
 * printer then gets one PrintFire slip, and only after that are the lines marked rushed.
 */
#include "slips/kitchen/kitchen_rush.h"

#include "common/format.h"
#include "core/trap.h"
#include "core/flag.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "core/val.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/kitchen_round_reader.h"
#include "slips/kitchen/kitchen_strips.h"
#include "slips/orders/dispatcher_form.h"

#include <QStringList>

namespace qdx {
namespace {

const QString kFireProc = QStringLiteral("fmQDXPrintSlip_PrintKPFire");
const QString kSlipProc = QStringLiteral("fmQDXPrintSlip_PrintFire");
const QString kSeparator = QStringLiteral("------");

// The printer of a fixed port ("PK" kitchen, "PB" bar) from the per-user
// store: empty when its type or both its switches are empty; a serial or
// parallel port name prints on "CPrinter".
QString fixedPortPrinter(const QString& port) {
    // Any port other than "PK" reads the "B" keys; routeLine calls this only for "PK" and "PB".
    const QString p = port == QLatin1String("PK") ? QStringLiteral("K") : QStringLiteral("B");
    QString printer = kitchenRegistryValue(p + QStringLiteral("Printer"));
    if (kitchenRegistryValue(p + QStringLiteral("PrinterType")).isEmpty()) printer.clear();
    if (kitchenRegistryValue(p + QStringLiteral("PrintList")).isEmpty() &&
        kitchenRegistryValue(p + QStringLiteral("PrintItem")).isEmpty())
        printer.clear();
    // A printer named like "COM1" or "LPT2" is a serial or parallel port, so it prints on
    // "CPrinter".
    const QString head = printer.left(3);
    if (head == QLatin1String("COM") || head == QLatin1String("LPT")) printer = QStringLiteral("CPrinter");
    return printer;
}

// A red strip for a line of a strip-only port, on that port's printer.
void rushStrip(qint64 rno, const QString& printer) {
    RecordSet line = openLineByRNo(rno);
    KitchenSlipForm& form = kitchenSlipForm();
    if (form.IsPrinterInstalled(printer)) {
        form.view().setDeviceName(printer);
        // Without an open line with that number, nothing prints; the strip is captioned "補單" with
        // split 0, customer total "0" and port name "[FIRE]".
        if (!line.eof()) PrintKPortRed(line, StripArgs{QStringLiteral("補單"), 0, QStringLiteral("0"), QStringLiteral("[FIRE]")});
    } else {
        kitchenLog(QStringLiteral("出單機:") + printer + QStringLiteral("未安裝"));
    }
}

// The port's printer, or empty when the port gets no rush slip (no printer,
// or a strip-only port whose lines got their strips here).
QString routeLine(const QString& port, qint64 rno) {
    QString printer;
    if (port == QLatin1String("PK") || port == QLatin1String("PB")) printer = fixedPortPrinter(port);
    // A fixed port whose stored printer is empty still falls through to the kitchen port table.
    if (!printer.isEmpty()) return printer;
    const KitchenPortRow kp = kitchenPortRow(port);
    printer = kp.kportType.isEmpty() ? QString() : kp.kportName;
    // The port prints items but no list on an EPSONTM, so its line gets a red strip here. The
    // empty return keeps a rush slip off this port.
    if (kp.printList.isEmpty() && !printer.isEmpty() && flagOn(kp.printItem) && kp.kportType == QLatin1String("EPSONTM")) {
        rushStrip(rno, printer);
        printer.clear();
    }
    return printer;
}

// Moves down `before`, draws a rule from 50 to 3600 past the left margin, then moves down `after`.
void rule(PrintView& pv, double before, double after) {
    pv.setCurrentY(pv.CurrentY() + before);
    pv.DrawLine(pv.MarginLeft() + 50, pv.CurrentY(), pv.MarginLeft() + 3600, pv.CurrentY());
    pv.setCurrentY(pv.CurrentY() + after);
}

// The rush slip of one port, drawn red on the kitchen form's control. A
// failing slip is recorded and thrown away whole.
void PrintFire(const QString& port, const QString& orderId, const QString& psRNo, const QList<qint64>& rnos,
               const QString& printer) {
    kitchenLog(QStringLiteral("PrintFire:") + port + QLatin1Char('/') + orderId + QLatin1Char('/') + psRNo + QLatin1Char('/') + printer);
    KitchenSlipForm& form = kitchenSlipForm();
    if (!form.IsPrinterInstalled(printer)) {
        MsgText = QStringLiteral("出單機未安裝");
        WriteLog(QStringLiteral("PrintFire:") + MsgText);
        return;
    }
    PrintView& pv = form.view();
    try {
        // The lines are read before the document opens, so a failing query leaves no document for
        // the catch to kill.
        const QList<RushItem> items = rushItemsOnPort(rnos, port);
        pv.setDeviceName(printer);
        pv.setJobName(QStringLiteral("催菜單"));
        pv.BeginDocument();
        pv.setFontName(QStringLiteral("Arial"));
        pv.setFontBold(false);
        // Colour 255 with the red driver font draws the slip's text red; colour 0 before the final
        // text sets it back.
        pv.setTextColor(255);
        pv.setFontName(kRedDriverFont);
        pv.setFontSize(14);
        pv.WriteLine(QStringLiteral("<< ") + QStringLiteral(" >>"));
        pv.setLineSpacing(110);
        pv.setSpacingValue(50);
        pv.setFontName(QStringLiteral("新細明體"));
        pv.WriteLine(QStringLiteral(" 桌 號: ") + orderId);
        pv.WriteLine(QStringLiteral(" 人 員: QK"));
        pv.setFontSize(12);
        pv.WriteLine(QStringLiteral(" 時 間: ") + FormatDate(Now(), QStringLiteral("MM/DD  hh:mm:ss")));
        rule(pv, 100, 100);
        pv.setFontSize(16);
        for (const RushItem& item : items)
            pv.WriteLine(QStringLiteral("  ** ") + item.itemName + QStringLiteral(" X ") + plainNumber(Val(item.qty)) +
                         QStringLiteral("  ") + item.remark);
        rule(pv, 50, 300);
        pv.WriteLine(QStringLiteral("      ...<< ") + orderId + QStringLiteral(" >>..."));
        pv.setTextColor(0);
        pv.setFontName(kBellDriverFont);
        pv.WriteText(QStringLiteral("C"));
        // Only errors raised by this document count. EndDocument failing or adding errors reports
        // pv.Error(), or ErrDeviceIO when that is zero.
        const int errorsBefore = pv.errorsInDocument();
        if (!pv.EndDocument() || pv.errorsInDocument() != errorsBefore)
            ShowError(kSlipProc, RunError{pv.Error() ? pv.Error() : ErrDeviceIO, pv.ErrorText()});
    } catch (const QdxError& e) {
        // The open document is discarded before the record.
        if (pv.isDocumentOpen()) pv.KillDocument();
        ShowError(kSlipProc, e.error());
    }
}

} // namespace

std::optional<QList<qint64>> rnoList(const QString& psRNo) {
    QList<qint64> rnos;
    // " 12, 15" gives [12, 15]. An empty list, an empty element ("12,,15"), a non-ASCII digit or a
    // number past qint64 gives nullopt.
    for (const QString& part : psRNo.split(QLatin1Char(','))) {
        const QString t = part.trimmed();
        bool ok = !t.isEmpty();
        for (qsizetype i = 0; ok && i < t.size(); ++i) ok = t[i].isDigit() && t[i].unicode() < 128;
        const qint64 n = ok ? t.toLongLong(&ok) : 0;
        if (!ok) return std::nullopt;
        rnos << n;
    }
    return rnos;
}

void PrintKPFire(const QString& psRNo) {
    DispatcherForm& dispatcher = dispatcherForm();
    Grid& work = dispatcher.fgKPort;
    // Clearing to the fixed rows drops the ports of an earlier call.
    work.SetRowCount(work.FixedRowCount());
    DoEvents();
    const std::optional<QList<qint64>> rnos = rnoList(psRNo);
    if (!rnos) {
        ShowError(kFireProc, RunError{ErrInvalidArgument, QStringLiteral("not a list of line numbers: ") + psRNo});
        DoEvents();
        return;
    }
    trapped(kFireProc, [&] {
        QString orderId;
        for (const RushLine& line : rushLines(*rnos)) {
            // The order id comes from the first line read, even when that line is a separator.
            if (orderId.isEmpty()) orderId = line.orderPID;
            if (line.itemName == kSeparator) continue;
            QString port = line.kport;
            // An add-on row for department "K1" is routed as port "PK1".
            if (port == QStringLiteral("補單")) port = QStringLiteral("P") + line.refKPType;
            // routeLine runs for every line, so strip-only ports print a strip per line. Only the
            // first line's printer is kept for a port already in the grid.
            const QString printer = routeLine(port, line.rno);
            if (work.FindRow(port, 0, 0) < 1) work.AddRow(port + QLatin1Char('\t') + printer);
        }
        kitchenSlipForm();
        for (int row = 1; row < work.RowCount(); ++row) {
            const QString port = work.CellText(row, 0);
            const QString printer = work.CellText(row, 1);
            kitchenLog(QStringLiteral("KPortPrinter:") + printer);
            // Ports without a printer get no slip.
            if (!printer.isEmpty()) PrintFire(port, orderId, psRNo, *rnos, printer);
        }
        // PrintFire records its own failures, so only a failing read or route skips the rush mark.
        markRushed(*rnos);
    });
    DoEvents();
}

} // namespace qdx
