// The ESC/POS writer: named commands and CP950 text lines for one slip,
// written to a sink in printing order. A sink is a Channel (a port, a
// socket, a file, a CUPS raw job, the passthrough blocks of a running
// document) or a byte buffer.
//
// On a channel every command and every line is one write, made at once, so
// a device sees the slip as it is built and a passthrough document gets one
// block per command or line. A write that fails throws QdxError with the
// channel's error; the caller's error road takes it from there.
//
// Text is converted to CP950 once, as it comes in; fields and lines are
// built from the bytes, so a Big5 character is never split (a half at a cut
// becomes a blank).
#pragma once

#include "core/cp950.h"
#include "core/escpos_raster.h"
#include "common/fixed_width.h"
#include "devices/paper_profile.h"

#include <QByteArray>
#include <QString>

namespace qdx {

class Channel;

enum class Align { Left = 0, Centre = 1, Right = 2 };

// One text line of fixed-width fields, in CP950 bytes.
class ColumnLine {
public:
    ColumnLine() { bytes_.reserve(64); }

    ColumnLine& left(const QString& value, int width) { return field(value, width, FieldAlign::Left); }
    ColumnLine& left(const Cp950Bytes& value, int width) { return field(value, width, FieldAlign::Left); }
    ColumnLine& right(const QString& value, int width) { return field(value, width, FieldAlign::Right); }
    ColumnLine& right(const Cp950Bytes& value, int width) { return field(value, width, FieldAlign::Right); }
    ColumnLine& centre(const QString& value, int width) { return field(value, width, FieldAlign::Centre); }
    ColumnLine& centre(const Cp950Bytes& value, int width) { return field(value, width, FieldAlign::Centre); }
    // A whole number, right-aligned in its plain decimal form.
    ColumnLine& right(qint64 number, int width);
    // Text with no width of its own.
    ColumnLine& text(const QString& value) { bytes_.append(toCp950(value).raw()); return *this; }
    ColumnLine& text(const Cp950Bytes& value) { bytes_.append(value.raw()); return *this; }
    ColumnLine& blanks(int count) { if (count > 0) bytes_.append(count, ' '); return *this; }

    // Bytes so far (the line's width).
    qsizetype width() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }
    Cp950Bytes take() { return Cp950Bytes::fromRaw(std::move(bytes_)); }

private:
    ColumnLine& field(const QString& value, int width, FieldAlign a) { return field(toCp950(value), width, a); }
    ColumnLine& field(const Cp950Bytes& value, int width, FieldAlign a) {
        appendField(bytes_, value.view(), width, a);
        return *this;
    }
    QByteArray bytes_;
};

// The text path of every ESC/POS layout: each C0 control byte (00-1F) and
// DEL (7F) becomes a blank, in place, from `from` up to `to` (the end when
// negative). None of them is ever
// part of a Big5 character (lead bytes are 81-FE, second bytes 40-7E and
// A1-FE), so a character is never touched and a width stays as it was.
void blankControlBytes(QByteArray& bytes, qsizetype from = 0, qsizetype to = -1);
Cp950Bytes escPosText(const QString& text);
Cp950Bytes escPosText(const Cp950Bytes& text);

class EscPosWriter {
public:
    // Into a byte buffer (appended to).
    explicit EscPosWriter(QByteArray& buffer, const PaperProfile& profile = PaperProfile::paper80());
    // To an open channel.
    explicit EscPosWriter(Channel& channel, const PaperProfile& profile = PaperProfile::paper80());

    const PaperProfile& profile() const { return *profile_; }

    // Commands.
    EscPosWriter& init();                         // ESC @
    EscPosWriter& align(Align a);                 // ESC a n
    EscPosWriter& bold(bool on);                  // ESC E n
    EscPosWriter& underline(int n);               // ESC - n
    EscPosWriter& reverse(bool on);               // GS B n
    // ESC ! then FS !, two writes: one-byte and two-byte characters alike.
    EscPosWriter& size(CharSize s);
    EscPosWriter& printMode(int n);               // ESC ! n alone
    EscPosWriter& kanjiMode(int n);               // FS ! n alone
    EscPosWriter& characterScale(int width, int height);   // GS ! n
    EscPosWriter& lineSpacing(int dots);          // ESC 3 n
    EscPosWriter& defaultLineSpacing();           // ESC 2
    EscPosWriter& rightSpacing(int dots);         // ESC SP n
    EscPosWriter& kanjiSpacing(int left, int right);   // FS S l r
    EscPosWriter& feed(int lines);                // ESC d n
    // The profile's cut; nothing when it names none.
    EscPosWriter& cut();
    EscPosWriter& cut(CutForm form);
    EscPosWriter& codeTable(int n);               // ESC t n
    EscPosWriter& doubleByteText(bool on);        // FS & / FS .
    EscPosWriter& red(bool on);                   // ESC r 1 / ESC r 0
    EscPosWriter& drawerPulse();                  // ESC p 0 50 250
    // A buzzer on the drawer socket: the drawer pulse.
    EscPosWriter& bell();
    EscPosWriter& storedImage(int n, int mode);   // FS p n m
    // A one-bit picture as GS v 0 raster slices, one write. A picture wider
    // than the profile's raster width is refused (QdxError): the printer
    // would drop what lies past its print edge.
    EscPosWriter& raster(const RasterBits& picture);
    EscPosWriter& position(int dots);             // ESC $ n: absolute horizontal position
    // A stored (NV) graphic by its two key codes at a scale (GS ( L fn 69).
    EscPosWriter& nvGraphic(int kc1, int kc2, int scaleX = 1, int scaleY = 1);
    // Feed to the cutting position plus n and cut (GS V 66 n).
    EscPosWriter& feedAndCut(int n);
    // Label printers: feed the label to its print position (FS ( L).
    EscPosWriter& labelFeed();

    // Barcodes: bar height, module width, readable text position and font,
    // then the data (GS k; see BarcodeDataCmd).
    EscPosWriter& barcodeHeight(int dots);
    EscPosWriter& barcodeWidth(int n);
    EscPosWriter& hriPosition(int n);
    EscPosWriter& hriFont(int n);
    EscPosWriter& barcode(int system, const Cp950Bytes& data);
    // The whole barcode of BarcodeCmd in one write.
    EscPosWriter& barcode(int hriPos, int hriFont, int height, int width, int system, const QString& data);

    // QR code, the whole sequence in one write, data as given.
    EscPosWriter& qr(int model, int size, int level, const QByteArray& data);
    // The single steps, for layouts that send the data apart.
    EscPosWriter& qrModuleSize(int size);
    EscPosWriter& qrStore(qsizetype count);       // the store header for `count` data bytes
    EscPosWriter& qrPrint();

    // Text. Every text and line goes out through escPosText(): a control
    // byte in a name or a remark prints as a blank and never reaches the
    // printer as a command; commands come only from the named ones above
    // and from raw().
    EscPosWriter& text(const QString& t) { return text(toCp950(t)); }
    EscPosWriter& text(const Cp950Bytes& t) { return putText(t.view()); }
    // The text and the profile's line end in one write.
    EscPosWriter& line(const QString& t) { return line(toCp950(t)); }
    EscPosWriter& line(const Cp950Bytes& t) { return line(t.view(), profile_->lineEndBytes()); }
    EscPosWriter& line(const ColumnLine& l) { return line(QByteArrayView(l.bytes()), profile_->lineEndBytes()); }
    // With a line end of its own (a layout that mixes the two).
    EscPosWriter& line(const Cp950Bytes& t, LineEnd end);
    // The line end alone (an empty line).
    EscPosWriter& newLine() { return put(profile_->lineEndBytes()); }
    // A line of `count` copies of one character (a rule).
    EscPosWriter& rule(int count, char c = '-');

    // Bytes as they are, one write (a builder's result, a layout's own
    // command bytes).
    EscPosWriter& raw(QByteArrayView bytes) { return put(bytes); }
    // A line of bytes as they are and its line end, one write: the lines of
    // a slip file or a shop's template file, which may carry the printer
    // commands their author put there.
    EscPosWriter& rawLine(QByteArrayView bytes) { return line(bytes, profile_->lineEndBytes(), false); }
    EscPosWriter& rawLine(QByteArrayView bytes, LineEnd end);

private:
    EscPosWriter& line(QByteArrayView t, QByteArrayView end, bool asText = true);
    EscPosWriter& put(QByteArrayView bytes);
    EscPosWriter& putText(QByteArrayView bytes);

    QByteArray* buffer_ = nullptr;
    Channel* channel_ = nullptr;
    const PaperProfile* profile_;
    QByteArray scratch_;   // joins a line and its end for one channel write
};

} // namespace qdx
