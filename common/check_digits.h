// Number checks and number words: amounts in Chinese capital digits, the
// Taiwan unified business number, a number against a mask, and the kind of
// a card number.
#pragma once

#include <QString>
#include <QVariant>

namespace qdx {

// The digits of a number in Chinese capital digits, left-filled with "零" to
// eight characters ("25" -> 零零零零零零貳伍); a point or sign adds nothing.
// "" when not numeric; a number text longer than eight characters is a
// failure (error box, "").
QString Num2Cstr8(const QVariant& value);

// True for a valid 8-digit Taiwan unified business number (統一編號).
bool CheckBNO(const QString& value);

// 0 when the number text fits the mask (no more places before or after the
// point than the mask has, each "," of the mask taking one place), 1
// otherwise; `formatted` receives the number formatted with the mask.
int IdCkNum(const QString& text, const QString& mask, QString& formatted);

// "VISA", "Master", "AE", "Diners", "JCB", "銀聯卡" or "" by prefix and length.
QString getCreditCardType(const QString& cardNo);

} // namespace qdx
