// qdxcall registrations of the packing slips and the short slips of the
// order print form. The grid of the Q7 delivery slips is given as a
// tab-separated UTF-8 file: row 0 the headings, then one order line a row.
#include "common/files.h"
#include "core/calls.h"
#include "core/grid.h"
#include "core/lean/text_lines.h"
#include "core/run_error.h"
#include "data/db_call.h"
#include "slips/orders/packing_slip.h"
#include "slips/orders/print_form.h"
#include "slips/orders/short_slips.h"

namespace qdx {
namespace {

// Under FORM.NAME and, as no other form holds a procedure of that name,
// under NAME; on the shared connection.
void registerSlipCall(const char* name, const char* usage, ArgLimit most, const CallFn& fn) {
    registerDbCall(QStringLiteral("frmTM88II.") + QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
    registerDbCall(QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
}

// Reads a tab-separated grid file into `grid`, one grid row a line. Only a
// regular file within the readers' limit is read: a FIFO would hold the
// call, /dev/zero would never end. A missing file is the call's error; one
// that is there but cannot be read gets an error record of `procedure`,
// naming the file, too.
void loadGridFile(const QString& path, Grid& grid, const QString& procedure) {
    const QByteArray bytes =
        readNamedFileOrThrow(path, procedure, QdxError(ErrFileNotFound, QStringLiteral("Grid file not found: ") + path));
    QList<QStringList> rows;
    int columns = 11;
    forEachTextLine(std::string_view(bytes.constData(), size_t(bytes.size())), [&](const TextLine& line) {
        rows.append(QString::fromUtf8(line.text.data(), qsizetype(line.text.size())).split(QLatin1Char('\t')));
        columns = qMax(columns, int(rows.last().size()));
    });
    grid.SetColumnCount(columns);
    grid.SetRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) grid.SetCellText(r, c, rows.at(r).at(c));
}

} // namespace

QDX_REGISTER_CALLS {
    registerSlipCall("PrintPack", "pvTblName pvTblSeq pvOrderTime pvPreview [pvPrinter]", 5, [](CallArgs& a) -> CallResult {
        PackSlipArgs p;
        p.tblName = a.str(0);
        p.tblSeq = a.str(1);
        p.orderTime = a.str(2);
        p.preview = a.flag(3);
        if (a.has(4)) p.printer = a.str(4);
        return PrintPack(defaultOrderPrintForm(), p);
    });
    using GridSlip = void (*)(OrderPrintForm&, const QString&, const QString&, const QString&, const QString&, const Grid&);
    const std::pair<const char*, GridSlip> gridSlips[] = {{"PrintPackMimo", &PrintPackMimo},
                                                          {"PrintPackMimo_58mm", &PrintPackMimo_58mm}};
    for (const auto& [name, fn] : gridSlips) {
        registerSlipCall(name, "pvWaitNo pvTblName pvPrinter pvCustNo gridFile", 5, [name = name, fn = fn](CallArgs& a) -> CallResult {
            Grid grid;
            loadGridFile(a.str(4), grid, QStringLiteral("frmTM88II_") + QLatin1String(name));
            fn(defaultOrderPrintForm(), a.str(0), a.str(1), a.str(2), a.str(3), grid);
            return std::monostate{};
        });
    }
    registerSlipCall("PrintToGo", "pvTblName pvTblSeq pvOrderTime [pvPreview]", 4, [](CallArgs& a) -> CallResult {
        return PrintToGo(defaultOrderPrintForm(), a.str(0), a.str(1), a.str(2), a.flag(3));
    });
    registerSlipCall("PrintSeatNote", "pvTblName pvTblSeq pvOrderTime pvVIPNo pvVIPName pvCustMark", 6, [](CallArgs& a) -> CallResult {
        return PrintSeatNote(defaultOrderPrintForm(), a.str(0), a.str(1), a.str(2), a.str(3), a.str(4), a.str(5));
    });
    registerSlipCall("PrintCallNo", "pvCPrinter pvCheckNo", 2, [](CallArgs& a) -> CallResult {
        return PrintCallNo(defaultOrderPrintForm(), a.str(0), a.str(1));
    });
}

} // namespace qdx
