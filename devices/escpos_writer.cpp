/*
 * Writes one slip's commands and text to a sink chosen at construction, either a byte buffer it
 * appends to or a Channel it writes to. Every output goes through put, or through the private line
 * for buffered lines, so each call is one append or one channel write, and a failed write throws
 * QdxError with the channel's error. Text passes through blankControlBytes, so control bytes print
 * as blanks, while raw and rawLine leave bytes as given. Command methods wrap the builders of
 * escpos_commands; cut and raster also read the PaperProfile, and line ends come from the profile
 * unless a LineEnd is given. ColumnLine's numeric field is also built here.
 */
#include "devices/escpos_writer.h"

#include "devices/escpos_commands.h"
#include "devices/qr_code.h"
#include "platform/channel.h"

#include <cstring>

namespace qdx {
namespace {

// C0 controls 00..1F and DEL 7F; bytes 80 and above count as text.
constexpr bool isControlByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

} // namespace

ColumnLine& ColumnLine::right(qint64 number, int width) {
    // A 64-bit value has at most 19 digits plus a sign, so 24 bytes are enough.
    char digits[24];
    int n = 0;
    const bool negative = number < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest qint64,
    // whose magnitude has no signed form.
    quint64 v = negative ? 0 - static_cast<quint64>(number) : static_cast<quint64>(number);
    // The do-while writes at least one digit, so 0 gives "0"; digits come out lowest first, and
    // the sign goes last.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) digits[n++] = '-';
    char text[24];
    // Reversing puts the sign first: -42 is collected as "24-" and becomes "-42".
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    appendField(bytes_, QByteArrayView(text, n), width, FieldAlign::Right);
    return *this;
}

void blankControlBytes(QByteArray& bytes, qsizetype from, qsizetype to) {
    // Only written when there is something to blank: a shared buffer stays shared.
    const qsizetype n = to < 0 ? bytes.size() : qMin(to, bytes.size());
    const char* p = bytes.constData();
    qsizetype i = from;
    while (i < n && !isControlByte(p[i])) ++i;
    if (i == n) return;
    // Writing starts at the first control byte found, and data() may copy a shared array only from
    // this point on.
    char* w = bytes.data();
    for (; i < n; ++i)
        if (isControlByte(w[i])) w[i] = ' ';
}

Cp950Bytes escPosText(const Cp950Bytes& text) {
    // A copy of the bytes is blanked, so the argument's bytes stay unchanged.
    QByteArray bytes = text.raw();
    blankControlBytes(bytes);
    return Cp950Bytes::fromRaw(std::move(bytes));
}

Cp950Bytes escPosText(const QString& text) { return escPosText(toCp950(text)); }

// Exactly one of buffer_ and channel_ is set; put tests buffer_ first.
EscPosWriter::EscPosWriter(QByteArray& buffer, const PaperProfile& profile) : buffer_(&buffer), profile_(&profile) {}

EscPosWriter::EscPosWriter(Channel& channel, const PaperProfile& profile) : channel_(&channel), profile_(&profile) {}

EscPosWriter& EscPosWriter::put(QByteArrayView bytes) {
    if (buffer_) {
        buffer_->append(bytes);
    } else if (!channel_->write(bytes)) {
        // The channel's error number and description are passed on unchanged in the thrown error.
        const RunError& e = channel_->lastError();
        throw QdxError(e.number, e.description);
    }
    return *this;
}

EscPosWriter& EscPosWriter::putText(QByteArrayView bytes) {
    // scratch_ is reused so its capacity persists between calls, and the caller's bytes are never
    // modified.
    scratch_.clear();
    scratch_.append(bytes);
    blankControlBytes(scratch_);
    return put(scratch_);
}

EscPosWriter& EscPosWriter::line(QByteArrayView t, QByteArrayView end, bool asText) {
    if (buffer_) {
        // One growth for the text and its end.
        const qsizetype at = buffer_->size();
        buffer_->resize(at + t.size() + end.size());
        char* p = buffer_->data() + at;
        if (!t.isEmpty()) std::memcpy(p, t.data(), static_cast<size_t>(t.size()));
        std::memcpy(p + t.size(), end.data(), static_cast<size_t>(end.size()));
        // Only the text range is blanked; the line end bytes are controls themselves and would
        // otherwise become blanks.
        if (asText) blankControlBytes(*buffer_, at, at + t.size());
        return *this;
    }
    scratch_.clear();
    scratch_.append(t);
    // Blanked before the end is appended, for the same reason as the buffer path.
    if (asText) blankControlBytes(scratch_);
    scratch_.append(end);
    return put(scratch_);
}

namespace {
// CrLf gives two bytes; every other value gives LF alone.
QByteArrayView lineEndBytes(LineEnd end) { return end == LineEnd::CrLf ? QByteArrayView("\r\n", 2) : QByteArrayView("\n", 1); }
} // namespace

EscPosWriter& EscPosWriter::line(const Cp950Bytes& t, LineEnd end) { return line(t.view(), lineEndBytes(end)); }
// Passes false, so the line keeps any command bytes it carries.
EscPosWriter& EscPosWriter::rawLine(QByteArrayView bytes, LineEnd end) { return line(bytes, lineEndBytes(end), false); }

EscPosWriter& EscPosWriter::rule(int count, char c) {
    // A negative count gives an empty rule, that is the line end alone.
    QByteArray bytes(qMax(count, 0), c);
    return line(QByteArrayView(bytes), profile_->lineEndBytes());
}

EscPosWriter& EscPosWriter::init() { return put(InitCmd()); }
EscPosWriter& EscPosWriter::align(Align a) { return put(AlignCmd(static_cast<int>(a))); }
EscPosWriter& EscPosWriter::bold(bool on) { return put(BoldCmd(on)); }
EscPosWriter& EscPosWriter::underline(int n) { return put(UnderlineCmd(n)); }
EscPosWriter& EscPosWriter::reverse(bool on) { return put(ReverseCmd(on)); }

EscPosWriter& EscPosWriter::size(CharSize s) {
    // ESC ! bits: 0x10 double height, 0x20 double width; FS ! bits: 0x08
    // double height, 0x04 double width.
    static constexpr int kOneByte[] = {0x00, 0x20, 0x10, 0x30};
    static constexpr int kTwoByte[] = {0x00, 0x04, 0x08, 0x0C};
    // The CharSize value indexes both four-entry tables, so it must lie in 0..3; index 3 gives ESC
    // ! 30 and FS ! 0C, double in both directions.
    const auto i = static_cast<size_t>(s);
    printMode(kOneByte[i]);
    return kanjiMode(kTwoByte[i]);
}

EscPosWriter& EscPosWriter::printMode(int n) { return put(PrintModeCmd(n)); }
EscPosWriter& EscPosWriter::kanjiMode(int n) { return put(KanjiModeCmd(n)); }
EscPosWriter& EscPosWriter::characterScale(int width, int height) { return put(CharacterScaleCmd(width, height)); }
EscPosWriter& EscPosWriter::lineSpacing(int dots) { return put(LineSpacingCmd(dots)); }
EscPosWriter& EscPosWriter::defaultLineSpacing() { return put(DefaultLineSpacingCmd()); }
EscPosWriter& EscPosWriter::rightSpacing(int dots) { return put(RightSpacingCmd(dots)); }
EscPosWriter& EscPosWriter::kanjiSpacing(int left, int right) { return put(KanjiSpacingCmd(left, right)); }
EscPosWriter& EscPosWriter::feed(int lines) { return put(FeedLinesCmd(lines)); }

EscPosWriter& EscPosWriter::cut() { return cut(profile_->cutForm()); }

EscPosWriter& EscPosWriter::cut(CutForm form) {
    switch (form) {
    case CutForm::None: return *this;
    case CutForm::EscI: return put(EscCutCmd());
    // Mode 1 is one of the modes without n, so this sends 1D 56 01; the full cut below sends 1D 56
    // 00.
    case CutForm::PartialGsV: return put(CutCmd(1, 0));
    case CutForm::FullGsV: return put(CutCmd(0, 0));
    case CutForm::LabelEscI: return put(LabelCutCmd());
    }
    // Reached only by a value outside the listed forms, which writes nothing.
    return *this;
}

EscPosWriter& EscPosWriter::codeTable(int n) { return put(CodeTableCmd(n)); }
EscPosWriter& EscPosWriter::doubleByteText(bool on) { return put(on ? KanjiOnCmd() : KanjiOffCmd()); }
EscPosWriter& EscPosWriter::red(bool on) { return put(PrintColourCmd(on ? 1 : 0)); }
EscPosWriter& EscPosWriter::drawerPulse() { return put(DrawerPulseCmd()); }
EscPosWriter& EscPosWriter::bell() { return drawerPulse(); }
EscPosWriter& EscPosWriter::storedImage(int n, int mode) { return put(StoredImageCmd(n, mode)); }

EscPosWriter& EscPosWriter::raster(const RasterBits& picture) {
    // A raster width of 0 or less in the profile skips the check.
    if (profile_->rasterDots() > 0 && picture.widthDots() > profile_->rasterDots())
        throw QdxError(ErrInvalidArgument, QStringLiteral("A raster image of %1 dots is wider than the %2 dots of paper %3")
                                               .arg(picture.widthDots())
                                               .arg(profile_->rasterDots())
                                               .arg(profile_->name()));
    return put(escPosRasterImage(picture));
}

EscPosWriter& EscPosWriter::nvGraphic(int kc1, int kc2, int scaleX, int scaleY) {
    return put(NVGraphicsCmd(kc1, kc2, scaleX, scaleY));
}

// Mode 66 is not a no-n mode, so n goes out as a fourth byte and must fit in 0..255.
EscPosWriter& EscPosWriter::feedAndCut(int n) { return put(CutCmd(66, n)); }
EscPosWriter& EscPosWriter::labelFeed() { return put(LabelFeedCmd()); }

EscPosWriter& EscPosWriter::position(int dots) {
    if (dots < 0 || dots > 0xFFFF)
        throw QdxError(ErrOverflow, QStringLiteral("Overflow (print position %1 does not fit in two bytes)").arg(dots));
    // Checked here because HorizontalPosCmd takes the two bytes apart: 300 dots becomes 2C and 01.
    return put(HorizontalPosCmd(dots & 0xFF, dots >> 8));
}

EscPosWriter& EscPosWriter::barcodeHeight(int dots) { return put(BarcodeHeightCmd(dots)); }
EscPosWriter& EscPosWriter::barcodeWidth(int n) { return put(BarcodeWidthCmd(n)); }
EscPosWriter& EscPosWriter::hriPosition(int n) { return put(HriPositionCmd(n)); }
EscPosWriter& EscPosWriter::hriFont(int n) { return put(HriFontCmd(n)); }
// The bytes go out as given; for systems 0..6 a zero byte in them throws in BarcodeDataCmd.
EscPosWriter& EscPosWriter::barcode(int system, const Cp950Bytes& data) { return put(BarcodeDataCmd(system, data.view())); }

EscPosWriter& EscPosWriter::barcode(int hriPos, int hriFont, int height, int width, int system, const QString& data) {
    return put(BarcodeCmd(hriPos, hriFont, height, width, system, data));
}

EscPosWriter& EscPosWriter::qr(int model, int size, int level, const QByteArray& data) {
    return put(qrSequence(model, size, level, data));
}

EscPosWriter& EscPosWriter::qrModuleSize(int size) { return put(qrModuleSizeCmd(size)); }
EscPosWriter& EscPosWriter::qrStore(qsizetype count) { return put(qrStoreHeader(count)); }
EscPosWriter& EscPosWriter::qrPrint() { return put(qrPrintCmd()); }

} // namespace qdx
