/*
 * Prints a table's whole order from the dispatcher form. It checks the id, reads the OPrinter
 * setting of QLTorn's PARAM section and sets the global SlipRemark. It then calls PrintOrderS1 on
 * the default order print form with an empty order time, and it names a printer only when the
 * setting has one. Problems end up in MsgText and the log, either directly or through the trap.
 */
#include "slips/orders/order_list.h"

#include "slips/orders/dispatcher_form.h"
#include "slips/orders/print_form.h"
#include "common/globals.h"
#include "core/log.h"
#include "core/trap.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/orders/order_slip.h"

namespace qdx {

void PrintOrderList(QString& orderPID) {
    trappedLogged(QStringLiteral("fmQDXPrintSlip_PrintOrderList"), [&] {
        // The form is touched first so that its load event, which loads the default order print
        // form, has run before anything here.
        dispatcherForm();
        if (orderPID.isEmpty()) {
            MsgText = QStringLiteral("傳遞點餐桌次錯誤");
            WriteLog(MsgText);
            return;
        }
        // The id names the table and its sequence; without both it is no order.
        const QStringList parts = orderPID.split(QLatin1Char('-'));
        // "A1-3" splits into two parts, while a plain "A1" raises error 9, which the trap logs.
        if (parts.size() < 2) throw QdxError(9, QStringLiteral("Subscript out of range"));

        const QString printer = GetSetting(QStringLiteral("QLTorn"), QStringLiteral("PARAM"), QStringLiteral("OPrinter"));
        if (!printer.isEmpty()) {
            MsgText = QStringLiteral("QLTorn點單印表機:") + printer;
            WriteLog(MsgText);
        }
        OrderPrintForm& form = defaultOrderPrintForm();
        QString remark;
        // The SlipRemark parameter is used whenever it exists, even when empty. Only a missing
        // parameter falls back to CorpName.
        SlipRemark = getParamValue(QStringLiteral("SlipRemark"), remark) ? remark : CorpName;

        OrderSlipArgs args;
        args.orderPID = orderPID;
        args.orderTime = QStringLiteral("");
        // Without a printer, copy, date and printer stay nullopt. With one, copy and date are
        // passed as empty strings alongside the printer.
        if (printer.isEmpty()) {
            MsgText = QStringLiteral("Printer_OPrinter");
            WriteLog(MsgText);
            PrintOrderS1(form, args);
            MsgText = QStringLiteral("PrintOrderS1.");
            WriteLog(MsgText);
        } else {
            MsgText = QStringLiteral("Printer=>") + printer;
            WriteLog(MsgText);
            args.copy = QString();
            args.orderDate = QString();
            args.printer = printer;
            PrintOrderS1(form, args);
        }
    });
}

} // namespace qdx
