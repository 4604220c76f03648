// ESC/POS command builders: pure functions that lay out the bytes of one
// command (or a short fixed run of commands) and know nothing of printers,
// jobs or settings. Each returns a new array exactly as long as the command.
//
// Numbers that go into one byte must lie in 0..255 and two-byte numbers
// (written low byte first) in 0..65535; a value out of range throws QdxError
// (Overflow) and no bytes are returned, never a truncated byte. "Character"
// arguments are single characters that are one byte in CP950 (ASCII).
// Text arguments are converted to CP950.
#pragma once

#include "core/run_error.h"

#include <QByteArray>
#include <QChar>
#include <QString>

namespace qdx {

// Logo (FS ( E) commands.
QByteArray TopLogoSetCmd(int kc1, int kc2, QChar a, QChar n);
QByteArray TopLogoOffCmd();
QByteArray LogoClearCmd(QChar c);
QByteArray TopLogoCmd(int kc1, int kc2, QChar a, QChar n);
QByteArray LogoExtCmd(QChar c1, QChar c2, QChar c3, QChar c4, QChar c5);
QByteArray LogoEnableCmd(QChar a, QChar n);

QByteArray AutoStatusCmd(int n);
// 1D 56 m for the cut modes 0, 1, 48, 49 (n not sent); 1D 56 m n otherwise.
QByteArray CutCmd(int m, int n);
QByteArray CutValCmd(int m, int n);
QByteArray PanelKeysCmd(int n);

// Page-mode positions and stored (NV) graphics.
QByteArray PageNVGraphicsCutCmd(int kc1, int kc2, int x, int y, int lineGap, int columnGap, int verticalOffset);
QByteArray PageNVGraphicsCmd(int line, int column, int kc1, int kc2, int x, int y, int lineGap, int columnGap,
                             int verticalOffset);
QByteArray JoinBytes(const QByteArray& a, const QByteArray& b);
QByteArray PagePosCmd(int line, int column, int lineGap, int columnGap, int verticalOffset);
QByteArray NVDeleteRangeCmd(int kc1, int kc2);
QByteArray PrinterIdCmd(QChar n);
QByteArray NVDeleteCmd(int kc1, int kc2);
QByteArray NVGraphicsCmd(int kc1, int kc2, int x, int y);
QByteArray VerticalPosCmd(int nL, int nH);
QByteArray HorizontalPosCmd(int nL, int nH);
QByteArray AutoStatusAllCmd(int n);
// HRI position, HRI font, height, module width, symbology, data (at most
// 255 bytes).
QByteArray BarcodeCmd(int a, int b, int c, int d, int e, const QString& data);
QByteArray CancelByte();
QByteArray ClearBuffersCmd();
QByteArray RealTimeRequestCmd(int n);
QByteArray RealTimeStatusCmd(int n);
QByteArray InitCmd();
QByteArray PageCell30BCmd(int line, int column);
QByteArray PageCell26Cmd(int line, int column);
QByteArray PageCell30Cmd(int line, int column);
// Width and height in millimetres (8 dots each), print direction.
QByteArray PageModeCmd(int widthMm, int heightMm, int direction);
QByteArray PageModeCmd2(int widthMm, int heightMm, int direction);
QByteArray PageTextCmd(int line, int column, int font, int bold, int height, int width, int underline,
                       const QString& text);
QByteArray ProcessIdCmd(int d1, int d2, int d3, int d4);
QByteArray ProcessIdNumCmd(qint64 number);

// Commands of the text slips. Each returns the bytes of one command; the
// ESC/POS writer (devices/escpos_writer.h) composes them.
QByteArray AlignCmd(int n);                 // ESC a n: 0 left, 1 centre, 2 right
QByteArray BoldCmd(bool on);                // ESC E n
QByteArray UnderlineCmd(int n);             // ESC - n: 0 off, 1 thin, 2 thick
QByteArray ReverseCmd(bool on);             // GS B n: white on black
QByteArray PrintModeCmd(int n);             // ESC ! n: size and emphasis of one-byte characters
QByteArray KanjiModeCmd(int n);             // FS ! n: the same for two-byte characters
QByteArray CharacterScaleCmd(int width, int height);   // GS ! n, each 1..8 times
QByteArray LineSpacingCmd(int dots);        // ESC 3 n
QByteArray DefaultLineSpacingCmd();         // ESC 2
QByteArray RightSpacingCmd(int dots);       // ESC SP n: right of one-byte characters
QByteArray KanjiSpacingCmd(int left, int right);   // FS S l r: around two-byte characters
QByteArray FeedLinesCmd(int n);             // ESC d n: print and feed n lines
QByteArray EscCutCmd();                     // ESC i followed by 01: the cut as these printers take it
QByteArray LabelCutCmd();                   // ESC i alone: the cut of the label printers
QByteArray LabelFeedCmd();                  // FS ( L fn 66 "0": feed the label to its print position
QByteArray CodeTableCmd(int n);             // ESC t n: the one-byte character table
QByteArray KanjiOnCmd();                    // FS &: double-byte (Big5) text on
QByteArray KanjiOffCmd();                   // FS .
QByteArray PrintColourCmd(int n);           // ESC r n: 0 black, 1 red
QByteArray DrawerPulseCmd(int pin = 0x30, int onTime = 50, int offTime = 250);   // ESC p m t1 t2
QByteArray StoredImageCmd(int n, int mode); // FS p n m: print stored (NV) image n
QByteArray BarcodeHeightCmd(int dots);      // GS h n
QByteArray BarcodeWidthCmd(int n);          // GS w n: module width
QByteArray HriPositionCmd(int n);           // GS H n: readable text 0 none, 1 above, 2 below, 3 both
QByteArray HriFontCmd(int n);               // GS f n
// GS k m: systems 0..6 take the data ended by a zero byte, systems 65 and
// above a length byte first (at most 255 data bytes).
QByteArray BarcodeDataCmd(int system, QByteArrayView data);
// Single bytes that drawer interfaces on a port understand.
QByteArray BellByte();                      // BEL 07 (STAR drawers)
QByteArray DrawerPortByte();                // ETB 17 (drawer interfaces on a port)

// The one byte of a value that must lie in 0..255 (Overflow otherwise).
unsigned char commandByte(qint64 value, const char* what);
// The CP950 byte of a one-byte character (Overflow for a double-byte one).
unsigned char characterByte(QChar c, const char* what);

} // namespace qdx
