// The printer's bell inside a drawn document: text in the printer font
// "control" is not drawn; each "C" of it rings the receipt printer's buzzer
// when the document goes to the printer as ESC/POS bytes. A PDF job draws
// nothing for it, and the trace dump shows the text item as written.
#pragma once

#include <QByteArray>
#include <QString>

namespace qdx {

// True for the printer's control font (the name compared without case).
bool isPrinterControlFont(const QString& fontName);

// The buzzer command: BEL (07) unless the per-user setting [KP] BellCommand
// of QDX6 gives other bytes as hex pairs ("1B 42 02 02"); a setting that is
// not hex pairs keeps BEL.
QByteArray printerBellCommand();

// The bytes that control-font text sends: the bell command once per "C".
QByteArray controlFontBytes(const QString& text);

} // namespace qdx
