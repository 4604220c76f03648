/*
 * Builds the byte arrays of single ESC/POS commands and a few fixed runs of them from plain
 * arguments, and keeps no state between calls. Each one-byte value passes through commandByte and
 * each character through characterByte, so an argument out of range throws Overflow before any
 * array is returned. The anonymous helpers put literal bytes into an array, append little-endian
 * words, wrap an FS ( E body with its two-byte length, and lay out page-mode cell positions. The
 * composite builders (top logo, page graphics, page text) join simpler builders in a fixed order.
 */
#include "devices/escpos_commands.h"

#include "core/cp950.h"

#include <initializer_list>

namespace qdx {

// Both ends are inclusive: 255 gives the byte FF, while 256 or -1 throws with the `what` label and
// the value in the message.
unsigned char commandByte(qint64 value, const char* what) {
    if (value < 0 || value > 255)
        throw QdxError(ErrOverflow, QStringLiteral("Overflow (%1 = %2 does not fit in one byte)").arg(QLatin1String(what)).arg(value));
    return static_cast<unsigned char>(value);
}

unsigned char characterByte(QChar c, const char* what) {
    // ASCII skips the CP950 conversion and maps straight to its code.
    if (c.unicode() < 0x80) return static_cast<unsigned char>(c.unicode());
    const Cp950Bytes b = toCp950(QString(c));
    // A character must convert to exactly one CP950 byte; a double-byte Big5 character throws, and
    // so does a lone surrogate half, whatever its conversion gave.
    if (b.size() != 1 || c.isSurrogate())
        throw QdxError(ErrOverflow, QStringLiteral("Overflow (%1 is not a one-byte character)").arg(QLatin1String(what)));
    return b.at(0);
}

namespace {

// Reserves the list's size first, so building the array takes one allocation.
QByteArray bytes(std::initializer_list<unsigned char> list) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (unsigned char c : list) out.append(static_cast<char>(c));
    return out;
}

// A value of 0..65535 as low byte, high byte.
void appendWord(QByteArray& out, qint64 value, const char* what) {
    if (value < 0 || value > 0xFFFF)
        throw QdxError(ErrOverflow, QStringLiteral("Overflow (%1 = %2 does not fit in two bytes)").arg(QLatin1String(what)).arg(value));
    // Low byte first: 300 is written as 2C then 01.
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

// An FS ( E frame is 1C 28 45, a two-byte body length, then the body; the six-byte body of
// LogoClearCmd gives the length 06 00 and an 11-byte command.
QByteArray fsParenE(std::initializer_list<unsigned char> body) {
    QByteArray out = bytes({0x1C, 0x28, 0x45});
    appendWord(out, static_cast<qint64>(body.size()), "length");
    for (unsigned char c : body) out.append(static_cast<char>(c));
    return out;
}

// Horizontal (ESC $) comes before vertical (GS $), with x = (column - 1) * 12 dots; column 1 is x
// 0, and column 0 gives -12 and throws.
QByteArray pageCell(int column, qint64 y) {
    QByteArray out = bytes({0x1B, 0x24});
    appendWord(out, (static_cast<qint64>(column) - 1) * 12, "column position");
    out.append(bytes({0x1D, 0x24}));
    appendWord(out, y, "line position");
    return out;
}

} // namespace

// Three frames in this order: select the keyed logo, set the extension bytes all to '1', then the
// enable frame with '0', '0'.
QByteArray TopLogoSetCmd(int kc1, int kc2, QChar a, QChar n) {
    QByteArray out = TopLogoCmd(kc1, kc2, a, n);
    out += LogoExtCmd(u'1', u'1', u'1', u'1', u'1');
    out += LogoEnableCmd(u'0', u'0');
    return out;
}

// Clears with '0' first, then sends the same enable frame with '0', '0'.
QByteArray TopLogoOffCmd() { return LogoClearCmd(u'0') + LogoEnableCmd(u'0', u'0'); }

QByteArray LogoClearCmd(QChar c) { return fsParenE({0x3C, 0x02, characterByte(c, "c"), 'C', 'L', 'R'}); }

QByteArray TopLogoCmd(int kc1, int kc2, QChar a, QChar n) {
    return fsParenE({0x3E, 0x02, commandByte(kc1, "kc1"), commandByte(kc2, "kc2"), characterByte(a, "a"),
                     characterByte(n, "n")});
}

QByteArray LogoExtCmd(QChar c1, QChar c2, QChar c3, QChar c4, QChar c5) {
    return fsParenE({0x40, 0x02, 0x30, characterByte(c1, "c1"), 0x40, characterByte(c2, "c2"), 0x41,
                     characterByte(c3, "c3"), 0x42, characterByte(c4, "c4"), 0x43, characterByte(c5, "c5")});
}

QByteArray LogoEnableCmd(QChar a, QChar n) {
    return fsParenE({0x41, 0x02, characterByte(a, "a"), characterByte(n, "n")});
}

QByteArray AutoStatusCmd(int n) { return bytes({0x1D, 0x61, commandByte(n, "n")}); }

QByteArray CutCmd(int m, int n) {
    const unsigned char mode = commandByte(m, "m");
    // The mode is checked before this test, so m = 300 throws even though n would not be sent; n
    // is range-checked only when it is appended, as for m = 66.
    if (m == 0 || m == 1 || m == 48 || m == 49) return bytes({0x1D, 0x56, mode});
    return bytes({0x1D, 0x56, mode, commandByte(n, "n")});
}

QByteArray CutValCmd(int m, int n) { return CutCmd(m, n); }

QByteArray PanelKeysCmd(int n) { return bytes({0x1B, 0x63, 0x35, commandByte(n, "n")}); }

QByteArray PageNVGraphicsCutCmd(int kc1, int kc2, int x, int y, int lineGap, int columnGap, int verticalOffset) {
    return PageNVGraphicsCmd(0, 0, kc1, kc2, x, y, lineGap, columnGap, verticalOffset) + bytes({0x1D, 0x56, 0x31});
}

QByteArray PageNVGraphicsCmd(int line, int column, int kc1, int kc2, int x, int y, int lineGap, int columnGap,
                             int verticalOffset) {
    return PagePosCmd(line, column, lineGap, columnGap, verticalOffset) + NVGraphicsCmd(kc1, kc2, x, y);
}

QByteArray JoinBytes(const QByteArray& a, const QByteArray& b) { return a + b; }

QByteArray PagePosCmd(int line, int column, int lineGap, int columnGap, int verticalOffset) {
    // The line gap is clamped to 0..24 dots: -5 becomes 0 and 40 becomes 24.
    const qint64 gap = lineGap < 0 ? 0 : (lineGap > 24 ? 24 : lineGap);
    qint64 y = verticalOffset + (gap + 24) * (static_cast<qint64>(line) + 1);
    // For example line -1 with offset 0 gives y = 0, which becomes 0 + (gap + 24) * 5.
    if (y <= 0) y = verticalOffset + (gap + 24) * 5;   // taken as line 4
    // Column 3 with column gap 0 gives x = 36; unlike pageCell there is no minus one, so column 0
    // is x 0.
    const qint64 x = static_cast<qint64>(column) * (static_cast<qint64>(columnGap) + 12);
    // Vertical (GS $) is written before horizontal (ESC $), the reverse of pageCell.
    QByteArray out = bytes({0x1D, 0x24});
    appendWord(out, y, "vertical position");
    out.append(bytes({0x1B, 0x24}));
    appendWord(out, x, "horizontal position");
    return out;
}

QByteArray NVDeleteRangeCmd(int kc1, int kc2) {
    // Key codes live in 32..126: the first key is pulled into that range
    // when either key falls outside it (the low bound checked first).
    int first = kc1;
    // Only the first key is replaced; kc2 passes through unchanged, so (40, 200) sends 126 and
    // 200, and a kc2 above 255 still throws in NVDeleteCmd.
    if (kc1 < 32 || kc2 < 32) first = 32;
    else if (kc1 > 126 || kc2 > 126) first = 126;
    return NVDeleteCmd(first, kc2);
}

QByteArray PrinterIdCmd(QChar n) { return bytes({0x1D, 0x49, characterByte(n, "n")}); }

QByteArray NVDeleteCmd(int kc1, int kc2) {
    // The two-byte length 04 00 counts the four bytes after it: 30, 42 and the two keys.
    return bytes({0x1D, 0x28, 0x4C, 0x04, 0x00, 0x30, 0x42, commandByte(kc1, "kc1"), commandByte(kc2, "kc2")});
}

QByteArray NVGraphicsCmd(int kc1, int kc2, int x, int y) {
    // The length 06 00 counts 30, 45, the two keys and the two scale bytes.
    return bytes({0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45, commandByte(kc1, "kc1"), commandByte(kc2, "kc2"),
                  commandByte(x, "x"), commandByte(y, "y")});
}

// nL and nH are the low and high bytes of the position, each checked separately.
QByteArray VerticalPosCmd(int nL, int nH) { return bytes({0x1D, 0x24, commandByte(nL, "nL"), commandByte(nH, "nH")}); }
QByteArray HorizontalPosCmd(int nL, int nH) { return bytes({0x1B, 0x24, commandByte(nL, "nL"), commandByte(nH, "nH")}); }

// The product must fit in one byte, so n runs from 0 to 17: 17 gives 255 and 18 gives 270, which
// throws.
QByteArray AutoStatusAllCmd(int n) { return bytes({0x1D, 0x61, commandByte(static_cast<qint64>(n) * 15, "n x 15")}); }

QByteArray BarcodeCmd(int a, int b, int c, int d, int e, const QString& data) {
    // Converting first lets the length byte count bytes, not characters: a Big5 character counts
    // 2, and more than 255 bytes throws.
    const Cp950Bytes text = toCp950(data);
    // Five settings commands in the order HRI position, HRI font, height, module width, then GS k
    // with the symbology and the data length.
    QByteArray out = bytes({0x1D, 0x48, commandByte(a, "a"), 0x1D, 0x66, commandByte(b, "b"), 0x1D, 0x68,
                            commandByte(c, "c"), 0x1D, 0x77, commandByte(d, "d"), 0x1D, 0x6B, commandByte(e, "e"),
                            commandByte(text.size(), "data length")});
    out.append(text.raw());
    return out;
}

QByteArray CancelByte() { return bytes({0x18}); }

QByteArray ClearBuffersCmd() { return bytes({0x10, 0x14, 0x08, 0x01, 0x03, 0x14, 0x01, 0x06, 0x02, 0x08}); }

QByteArray RealTimeRequestCmd(int n) { return bytes({0x10, 0x05, commandByte(n, "n")}); }
QByteArray RealTimeStatusCmd(int n) { return bytes({0x10, 0x04, commandByte(n, "n")}); }

QByteArray InitCmd() { return bytes({0x1B, 0x40}); }

QByteArray PageCell30BCmd(int line, int column) { return pageCell(column, static_cast<qint64>(line) * 30 + 34); }
QByteArray PageCell26Cmd(int line, int column) { return pageCell(column, static_cast<qint64>(line) * 26); }
QByteArray PageCell30Cmd(int line, int column) { return pageCell(column, static_cast<qint64>(line) * 30 - 14); }

QByteArray PageModeCmd(int widthMm, int heightMm, int direction) {
    // Starts with ESC @, so settings made before this command do not carry into the page.
    QByteArray out = bytes({0x1B, 0x40, 0x1B, 0x4C, 0x1D, 0x50, 0x00, 0xCB, 0x1B, 0x57, 0x00, 0x00, 0x00, 0x00});
    // Millimetres times 8 dots: 80 mm is 640, written 80 02; widths above 8191 mm no longer fit
    // two bytes and throw.
    appendWord(out, static_cast<qint64>(widthMm) * 8, "print area width");
    appendWord(out, static_cast<qint64>(heightMm) * 8, "print area height");
    out.append(bytes({0x1B, 0x54, commandByte(direction, "direction")}));
    return out;
}

QByteArray PageModeCmd2(int widthMm, int heightMm, int direction) { return PageModeCmd(widthMm, heightMm, direction); }

QByteArray PageTextCmd(int line, int column, int font, int bold, int height, int width, int underline,
                       const QString& text) {
    QByteArray out = bytes({0x1D, 0x24});
    // The line position is line * 30 with no offset, unlike PageCell30Cmd.
    appendWord(out, static_cast<qint64>(line) * 30, "line position");
    out.append(bytes({0x1B, 0x24}));
    appendWord(out, (static_cast<qint64>(column) - 1) * 12, "column position");
    // The size byte is height + width * 16 and is computed before the branch, so an overflowing
    // size throws on both paths: width 1, height 1 gives 17.
    const unsigned char size = commandByte(static_cast<qint64>(height) + static_cast<qint64>(width) * 16, "character size");
    // When both scales are 0 or 1 the bits also go into ESC ! and FS !: font 0, bold 1, height 1,
    // width 1, underline 0 give ESC ! 56 and FS ! 12; otherwise ESC E and ESC - are sent with the
    // raw bold and underline values, then GS !.
    if (width < 2 && height < 2) {
        out.append(bytes({0x1D, 0x21, size, 0x1B, 0x21,
                          commandByte(static_cast<qint64>(font) + bold * 8LL + height * 16LL + width * 32LL + underline * 128LL, "print mode"),
                          0x1C, 0x21, commandByte(underline * 128LL + width * 4LL + height * 8LL, "kanji mode")}));
    } else {
        out.append(bytes({0x1B, 0x45, commandByte(bold, "bold"), 0x1B, 0x2D, commandByte(underline, "underline"),
                          0x1D, 0x21, size}));
    }
    // The text is appended after CP950 conversion with its control bytes left as they are.
    out.append(toCp950(text).raw());
    return out;
}

QByteArray AlignCmd(int n) { return bytes({0x1B, 0x61, commandByte(n, "alignment")}); }
QByteArray BoldCmd(bool on) { return bytes({0x1B, 0x45, static_cast<unsigned char>(on ? 1 : 0)}); }
QByteArray UnderlineCmd(int n) { return bytes({0x1B, 0x2D, commandByte(n, "underline")}); }
QByteArray ReverseCmd(bool on) { return bytes({0x1D, 0x42, static_cast<unsigned char>(on ? 1 : 0)}); }
QByteArray PrintModeCmd(int n) { return bytes({0x1B, 0x21, commandByte(n, "print mode")}); }
QByteArray KanjiModeCmd(int n) { return bytes({0x1C, 0x21, commandByte(n, "kanji mode")}); }

QByteArray CharacterScaleCmd(int width, int height) {
    if (width < 1 || width > 8 || height < 1 || height > 8)
        throw QdxError(ErrOverflow, QStringLiteral("Overflow (character scale %1 x %2; each 1 to 8)").arg(width).arg(height));
    // Width in the high nibble and height in the low one, each minus one: width 2, height 3 gives
    // 12 hex.
    return bytes({0x1D, 0x21, static_cast<unsigned char>((width - 1) << 4 | (height - 1))});
}

QByteArray LineSpacingCmd(int dots) { return bytes({0x1B, 0x33, commandByte(dots, "line spacing")}); }
QByteArray DefaultLineSpacingCmd() { return bytes({0x1B, 0x32}); }
QByteArray RightSpacingCmd(int dots) { return bytes({0x1B, 0x20, commandByte(dots, "right spacing")}); }
QByteArray KanjiSpacingCmd(int left, int right) {
    return bytes({0x1C, 0x53, commandByte(left, "left spacing"), commandByte(right, "right spacing")});
}
QByteArray FeedLinesCmd(int n) { return bytes({0x1B, 0x64, commandByte(n, "lines")}); }
QByteArray EscCutCmd() { return bytes({0x1B, 0x69, 0x01}); }
QByteArray LabelCutCmd() { return bytes({0x1B, 0x69}); }
QByteArray LabelFeedCmd() { return bytes({0x1C, 0x28, 0x4C, 0x02, 0x00, 0x42, 0x30}); }
QByteArray CodeTableCmd(int n) { return bytes({0x1B, 0x74, commandByte(n, "code table")}); }
QByteArray KanjiOnCmd() { return bytes({0x1C, 0x26}); }
QByteArray KanjiOffCmd() { return bytes({0x1C, 0x2E}); }
QByteArray PrintColourCmd(int n) { return bytes({0x1B, 0x72, commandByte(n, "colour")}); }

QByteArray DrawerPulseCmd(int pin, int onTime, int offTime) {
    return bytes({0x1B, 0x70, commandByte(pin, "pin"), commandByte(onTime, "on time"), commandByte(offTime, "off time")});
}

QByteArray StoredImageCmd(int n, int mode) { return bytes({0x1C, 0x70, commandByte(n, "image"), commandByte(mode, "mode")}); }
QByteArray BarcodeHeightCmd(int dots) { return bytes({0x1D, 0x68, commandByte(dots, "bar height")}); }
QByteArray BarcodeWidthCmd(int n) { return bytes({0x1D, 0x77, commandByte(n, "module width")}); }
QByteArray HriPositionCmd(int n) { return bytes({0x1D, 0x48, commandByte(n, "HRI position")}); }
QByteArray HriFontCmd(int n) { return bytes({0x1D, 0x66, commandByte(n, "HRI font")}); }

QByteArray BarcodeDataCmd(int system, QByteArrayView data) {
    const unsigned char m = commandByte(system, "barcode system");
    QByteArray out = bytes({0x1D, 0x6B, m});
    // Systems 0..6 take the zero-terminated form; every system above 6 takes the length-prefixed
    // form.
    if (m <= 6) {
        // The data end at a zero byte, so they may hold none.
        if (data.contains('\0'))
            throw QdxError(ErrInvalidArgument, QStringLiteral("Invalid procedure call or argument (a zero byte in barcode data)"));
        out.append(data).append('\0');
    } else {
        // More than 255 data bytes throws before anything follows the length byte.
        out.append(static_cast<char>(commandByte(data.size(), "data length"))).append(data);
    }
    return out;
}

QByteArray BellByte() { return bytes({0x07}); }
QByteArray DrawerPortByte() { return bytes({0x17}); }

QByteArray ProcessIdCmd(int d1, int d2, int d3, int d4) {
    return bytes({0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, commandByte(d1, "d1"), commandByte(d2, "d2"),
                  commandByte(d3, "d3"), commandByte(d4, "d4")});
}

QByteArray ProcessIdNumCmd(qint64 number) {
    // Pads with three zeros and keeps the last three characters: 7 becomes "007", and 1234 becomes
    // "234".
    const QByteArray digits = (QByteArrayLiteral("000") + QByteArray::number(number)).right(3);
    // The length 06 00 counts 30, 30, 20 and the three digit characters.
    return bytes({0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, 0x20}) + digits;
}

} // namespace qdx
