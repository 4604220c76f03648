// Promotion tickets, vouchers and coupons of the order print form. Each
// gives True when it printed; a missing template, a printer not set or a
// voucher number not drawn give False.
#pragma once

#include <QString>

namespace qdx {

// QR ticket as a RAW job on the receipt printer, then the template DAT/<type>.TXT drawn.
bool Print_PromoTK(const QString& psType);
// One document: stored logo, type, QR code (when PromoQRCode is set), template text, lower logo.
bool Print_WAF_Promo(const QString& psType);
bool Print_TK_VUL(const QString& psType);
// Template lines as table rows, date, check, store and remark rows.
bool Print_PromoTK_2Z7Q(const QString& psType, const QString& pvCheckNo, const QString& pvRemarkL1 = QString());
// Drawn goods voucher numbered "TK"/"D100KEF".
bool Print_TK_D100KEF(const QString& pvPrinter, const QString& pvPOHead, const QString& pvCheckNo);
// Drink voucher on a port, numbered per business day.
bool Print_TK_TORVAN(const QString& pvPort);
// Coupon with a CODE39 product code on a port.
bool Print_Promo_ZX(const QString& pvPrintPort);

} // namespace qdx
