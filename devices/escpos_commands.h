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

// The one byte of a value that must lie in 0..255 (Overflow otherwise).
unsigned char commandByte(qint64 value, const char* what);
// The CP950 byte of a one-byte character (Overflow for a double-byte one).
unsigned char characterByte(QChar c, const char* what);

} // namespace qdx
