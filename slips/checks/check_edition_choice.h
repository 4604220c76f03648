// The edition choice in front of PrintCheckS1's own 80-mm check (CustApp):
//   QUNO  the payment barcodes of the parameter QunoBarCode on screen first
//         (none when it is empty); left without printing: False. Then
//         PrintCheckQunoS when QunoPrintS is "Y", else PrintCheckVSPDC.
//         A check without a row shows no screen: False, nothing printed.
//   UZ    PrintCheck_UZ
//   VQ    PrintCheck_VQ, with the preview switch
//   other nothing: the 80-mm check.
// The reprint mark is handed on ("" when missing). A failure reading the
// QUNO parameters or the check amount writes and shows the error record
// "frmTM88II_PrintCheckS1" and gives False.
#pragma once

#include <QString>

#include <optional>

namespace qdx {

class OrderPrintForm;

// The result of the layout the check was handed to; nothing when the
// entry draws its own check.
std::optional<bool> handOverToEditionLayout(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                                            const QString& changeMsg, const QString& rePrintFlag);

// The screen's barcode size from QunoBarCodeFontSize: the value's leading
// number; 25 when missing, below 7 or above 50.
double qunoBarCodeFontSize(const QString& value);

} // namespace qdx
