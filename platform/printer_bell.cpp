/*
 * Gives the bytes for text in the printer's control font: no bytes without a "C"; otherwise the
 * buzzer command read from user settings, or BEL when that setting is not whole hex pairs,
 * repeated once per "C".
 */
#include "platform/printer_bell.h"

#include "platform/settings_store.h"

#include <QRegularExpression>

namespace qdx {

bool isPrinterControlFont(const QString& fontName) { return fontName.compare(QLatin1String("control"), Qt::CaseInsensitive) == 0; }

QByteArray printerBellCommand() {
    static const QByteArray kBel("\x07", 1);
    QString hex = GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("BellCommand")).trimmed();
    hex.remove(QLatin1Char(' '));
    static const QRegularExpression pairs(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    if (!pairs.match(hex).hasMatch()) return kBel;
    return QByteArray::fromHex(hex.toLatin1());
}

QByteArray controlFontBytes(const QString& text) {
    // Only upper-case "C" counts, so "Cc" rings once. Text with none returns before the setting is
    // read.
    const qsizetype rings = text.count(QLatin1Char('C'));
    if (rings == 0) return {};
    const QByteArray bell = printerBellCommand();
    return bell.repeated(rings);
}

} // namespace qdx
