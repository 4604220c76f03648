// qdxcall registrations of the ESC/POS builders, QR commands, raw jobs,
// cash drawer and pole display. A builder refusing an argument prints its
// error on standard error and no bytes.
#include "common/customer_display.h"
#include "core/calls.h"
#include "devices/cash_drawer.h"
#include "devices/escpos_commands.h"
#include "devices/passthrough.h"
#include "devices/pole_display.h"
#include "devices/port_files.h"
#include "devices/qr_code.h"
#include "devices/raw_job.h"
#include "platform/passthrough_channel.h"
#include "platform/print_view.h"

#include <cstdio>
#include <limits>
#include <map>
#include <memory>

namespace qdx {
namespace {

// Accepts exactly one character; empty or longer text is refused with ErrInvalidArgument, and the
// message counts from 1, so index 2 is reported as argument 3.
QChar charArg(const CallArgs& a, qsizetype i) {
    const QString s = a.str(i);
    if (s.size() != 1)
        throw QdxError(ErrInvalidArgument, QStringLiteral("Invalid procedure call or argument (argument %1 must be one character)").arg(i + 1));
    return s.at(0);
}

// A job or port number; one outside 32 bits names nothing.
qint32 handleArg(const CallArgs& a, qsizetype i) {
    // Example: 4294967296 is above qint32's 2147483647 and becomes -1 rather than a narrowed
    // value.
    const qint64 v = a.integer(i);
    return v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max() ? -1 : static_cast<qint32>(v);
}

// Runs a call; a refused argument becomes a message and no result.
CallFn refusalsToStderr(CallFn fn) {
    // Only QdxError is caught: the refusal prints "error <number>: <description>" and the call
    // answers with an empty CallResult, while any other exception still leaves the call.
    return [fn = std::move(fn)](CallArgs& a) -> CallResult {
        try {
            return fn(a);
        } catch (const QdxError& e) {
            // Not the trap: the refusal is qdxcall's own message on standard error, no error record.
            std::fprintf(stderr, "error %d: %s\n", e.number(), e.description().toUtf8().constData());
            return {};
        }
    };
}

// Runs a builder of bytes, its refusals as above.
CallFn builder(std::function<QByteArray(CallArgs&)> fn) {
    // bytesResult wraps the built bytes as the call's result; a refusal never reaches it.
    return refusalsToStderr([fn = std::move(fn)](CallArgs& a) -> CallResult { return bytesResult(fn(a)); });
}

// Documents that qdxcall keeps running between calls, by device context, so
// a script can send passthrough blocks: PassthroughBegin, Esc..., PassthroughEnd.
// Never destroyed: a document a script left running is simply dropped at
// exit, after the application object is gone.
std::map<qint64, std::unique_ptr<PrintView>>& heldViews() {
    // Keyed by the device context each document reports at PassthroughBegin; PassthroughEnd takes
    // its entry out, and the Esc calls receive the context through dcArg.
    static auto* views = new std::map<qint64, std::unique_ptr<PrintView>>;
    return *views;
}

qint64& lastHeldView() {
    // This is 0 until a PassthroughBegin runs, and it still holds an ended document's context, so
    // a later "-" finds nothing and PassthroughEnd answers false.
    static qint64 dc = 0;
    return dc;
}

// A device context argument; "-" names the document begun last.
qint64 dcArg(const CallArgs& a, qsizetype i) {
    // Any other text is read as an integer, so a script can pass the number PassthroughBegin
    // returned.
    return a.str(i) == QLatin1String("-") ? lastHeldView() : a.integer(i);
}

void reg(const char* name, const char* usage, ArgLimit most, std::function<QByteArray(CallArgs&)> fn) {
    // Every call registered through reg is a byte builder that prints its refusals. Calls
    // registered directly, like EscP_Text, are not wrapped unless refusalsToStderr is given, as it
    // is for OpenUSBdrawer.
    registerCall(QString::fromLatin1(name), QString::fromLatin1(usage), most, builder(std::move(fn)));
}

} // namespace

// Each usage string names the arguments in order, and the number after it is the most arguments
// the call takes.
QDX_REGISTER_CALLS {
    reg("TopLogoSetCmd", "kc1 kc2 a n", 4, [](CallArgs& a) { return TopLogoSetCmd(a.whole(0), a.whole(1), charArg(a, 2), charArg(a, 3)); });
    reg("TopLogoOffCmd", "", 0, [](CallArgs&) { return TopLogoOffCmd(); });
    reg("LogoClearCmd", "c", 1, [](CallArgs& a) { return LogoClearCmd(charArg(a, 0)); });
    reg("TopLogoCmd", "kc1 kc2 a n", 4, [](CallArgs& a) { return TopLogoCmd(a.whole(0), a.whole(1), charArg(a, 2), charArg(a, 3)); });
    reg("LogoExtCmd", "c1 c2 c3 c4 c5", 5, [](CallArgs& a) {
        // Each of the five arguments must be exactly one character.
        return LogoExtCmd(charArg(a, 0), charArg(a, 1), charArg(a, 2), charArg(a, 3), charArg(a, 4));
    });
    reg("LogoEnableCmd", "a n", 2, [](CallArgs& a) { return LogoEnableCmd(charArg(a, 0), charArg(a, 1)); });
    reg("AutoStatusCmd", "n", 1, [](CallArgs& a) { return AutoStatusCmd(a.whole(0)); });
    reg("CutCmd", "m n", 2, [](CallArgs& a) { return CutCmd(a.whole(0), a.whole(1)); });
    reg("CutValCmd", "m n", 2, [](CallArgs& a) { return CutValCmd(a.whole(0), a.whole(1)); });
    reg("PanelKeysCmd", "n", 1, [](CallArgs& a) { return PanelKeysCmd(a.whole(0)); });
    reg("PageNVGraphicsCutCmd", "kc1 kc2 x y lineGap columnGap verticalOffset", 7, [](CallArgs& a) {
        // Seven whole numbers are passed in usage order: key codes, x, y, the two gaps and the
        // offset.
        return PageNVGraphicsCutCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4), a.whole(5), a.whole(6));
    });
    reg("PageNVGraphicsCmd", "line column kc1 kc2 x y lineGap columnGap verticalOffset", 9, [](CallArgs& a) {
        // The line and column come first, then the same seven numbers as PageNVGraphicsCutCmd.
        return PageNVGraphicsCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4), a.whole(5),
                                 a.whole(6), a.whole(7), a.whole(8));
    });
    reg("JoinBytes", "hexA hexB", 2, [](CallArgs& a) { return JoinBytes(a.bytes(0), a.bytes(1)); });
    reg("PagePosCmd", "line column lineGap columnGap verticalOffset", 5, [](CallArgs& a) {
        return PagePosCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4));
    });
    reg("NVDeleteRangeCmd", "kc1 kc2", 2, [](CallArgs& a) { return NVDeleteRangeCmd(a.whole(0), a.whole(1)); });
    reg("PrinterIdCmd", "n", 1, [](CallArgs& a) { return PrinterIdCmd(charArg(a, 0)); });
    reg("NVDeleteCmd", "kc1 kc2", 2, [](CallArgs& a) { return NVDeleteCmd(a.whole(0), a.whole(1)); });
    reg("NVGraphicsCmd", "kc1 kc2 x y", 4, [](CallArgs& a) { return NVGraphicsCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3)); });
    reg("VerticalPosCmd", "nL nH", 2, [](CallArgs& a) { return VerticalPosCmd(a.whole(0), a.whole(1)); });
    reg("HorizontalPosCmd", "nL nH", 2, [](CallArgs& a) { return HorizontalPosCmd(a.whole(0), a.whole(1)); });
    reg("AutoStatusAllCmd", "n", 1, [](CallArgs& a) { return AutoStatusAllCmd(a.whole(0)); });
    reg("BarcodeCmd", "hriPosition hriFont height moduleWidth system text", 6, [](CallArgs& a) {
        // Only the last argument, the barcode text, stays text; the other five are whole numbers.
        return BarcodeCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4), a.str(5));
    });
    reg("CancelByte", "", 0, [](CallArgs&) { return CancelByte(); });
    reg("ClearBuffersCmd", "", 0, [](CallArgs&) { return ClearBuffersCmd(); });
    reg("RealTimeRequestCmd", "n", 1, [](CallArgs& a) { return RealTimeRequestCmd(a.whole(0)); });
    reg("RealTimeStatusCmd", "n", 1, [](CallArgs& a) { return RealTimeStatusCmd(a.whole(0)); });
    reg("InitCmd", "", 0, [](CallArgs&) { return InitCmd(); });
    reg("PageCell30BCmd", "line column", 2, [](CallArgs& a) { return PageCell30BCmd(a.whole(0), a.whole(1)); });
    reg("PageCell26Cmd", "line column", 2, [](CallArgs& a) { return PageCell26Cmd(a.whole(0), a.whole(1)); });
    reg("PageCell30Cmd", "line column", 2, [](CallArgs& a) { return PageCell30Cmd(a.whole(0), a.whole(1)); });
    reg("PageModeCmd", "widthMm heightMm direction", 3, [](CallArgs& a) { return PageModeCmd(a.whole(0), a.whole(1), a.whole(2)); });
    reg("PageModeCmd2", "widthMm heightMm direction", 3, [](CallArgs& a) { return PageModeCmd2(a.whole(0), a.whole(1), a.whole(2)); });
    reg("PageTextCmd", "line column font bold height width underline text", 8, [](CallArgs& a) {
        // Seven whole numbers for position and style come first, then the text as the eighth
        // argument.
        return PageTextCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4), a.whole(5), a.whole(6), a.str(7));
    });
    reg("ProcessIdCmd", "d1 d2 d3 d4", 4, [](CallArgs& a) { return ProcessIdCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3)); });
    reg("ProcessIdNumCmd", "number", 1, [](CallArgs& a) { return ProcessIdNumCmd(a.integer(0)); });

    reg("QRCodeCmd", "model size level text", 4, [](CallArgs& a) { return QRCodeCmd(a.whole(0), a.whole(1), a.whole(2), a.str(3)); });
    reg("QRCodeUTF8Cmd", "model size level text", 4, [](CallArgs& a) {
        // Same argument list as QRCodeCmd; the text goes to QRCodeUTF8Cmd instead.
        return QRCodeUTF8Cmd(a.whole(0), a.whole(1), a.whole(2), a.str(3));
    });
    reg("GEN_QRCode_UTF8", "model size level text", 4, [](CallArgs& a) {
        // A third QR entry with the same arguments, passed to GEN_QRCode_UTF8.
        return GEN_QRCode_UTF8(a.whole(0), a.whole(1), a.whole(2), a.str(3));
    });
    registerCall("URLEncode", "url", 1, [](CallArgs& a) -> CallResult { return URLEncode(a.str(0)); });

    registerCall("EscP_Open", "printer", 1, [](CallArgs& a) -> CallResult {
        // 0 is what the script gets back if EscP_Open leaves the handle untouched.
        qint32 handle = 0;
        const bool ok = EscP_Open(a.str(0), handle);
        // The handle is set as the reference "handle" even when opening failed; the result is
        // EscP_Open's answer.
        a.setRef(QStringLiteral("handle"), QString::number(handle));
        return ok;
    });
    registerCall("EscP_Text", "handle text", 2, [](CallArgs& a) -> CallResult {
        // An out-of-range handle reaches EscP_Text as -1.
        return EscP_Text(handleArg(a, 0), a.str(1));
    });
    registerCall("EscP_Bytes", "handle hex", 2, [](CallArgs& a) -> CallResult {
        // The hex text becomes bytes through CallArgs::bytes before EscP_Bytes gets them.
        return EscP_Bytes(handleArg(a, 0), a.bytes(1));
    });
    registerCall("EscP_Close", "handle", 1, [](CallArgs& a) -> CallResult { return EscP_Close(handleArg(a, 0)); });

    registerCall("PassthroughBegin", "printer", 1, [](CallArgs& a) -> CallResult {
        auto view = std::make_unique<PrintView>();
        // The view goes to the named printer without a preview, and its document is begun before
        // the device context is read.
        view->setDeviceName(a.str(0));
        view->setPreview(false);
        view->BeginDocument();
        const qint64 dc = view->DeviceContext();
        // A view already held under the same context is replaced and destroyed here.
        heldViews()[dc] = std::move(view);
        lastHeldView() = dc;
        // The context is the result that later Esc calls and PassthroughEnd take, or "-" for this
        // newest one.
        return dc;
    });
    registerCall("PassthroughEnd", "deviceContext", 1, [](CallArgs& a) -> CallResult {
        const auto it = heldViews().find(dcArg(a, 0));
        // An unknown or already ended context answers false and prints nothing.
        if (it == heldViews().end()) return false;
        std::unique_ptr<PrintView> view = std::move(it->second);
        // The entry leaves the map before EndDocument, so it is gone whatever EndDocument answers,
        // and the view is destroyed on return.
        heldViews().erase(it);
        const bool ok = view->EndDocument();
        // A failed end is printed in the same "error <number>: <text>" form as a refused argument.
        if (!ok) std::fprintf(stderr, "error %d: %s\n", view->Error(), view->ErrorText().toUtf8().constData());
        return ok;
    });
    registerCall("EscText", "deviceContext text", 2, [](CallArgs& a) -> CallResult { EscText(dcArg(a, 0), a.str(1)); return {}; });
    registerCall("EscTextLF", "deviceContext text", 2, [](CallArgs& a) -> CallResult { EscTextLF(dcArg(a, 0), a.str(1)); return {}; });
    registerCall("EscByte", "deviceContext hex", 2, [](CallArgs& a) -> CallResult { EscByte(dcArg(a, 0), a.bytes(1)); return {}; });
    registerCall("EscByte2", "deviceContext hex", 2, [](CallArgs& a) -> CallResult { EscByte2(dcArg(a, 0), a.bytes(1)); return {}; });
    registerCall("Esc_QRCode", "deviceContext qrText lines", 3, [](CallArgs& a) -> CallResult {
        // Like the other Esc calls it returns no result; the lines argument is passed on as text.
        Esc_QRCode(dcArg(a, 0), a.str(1), a.str(2));
        return {};
    });
    registerCall("PassthroughBlock", "hex", 1, builder([](CallArgs& a) { return passthroughBlock(a.bytes(0)); }));

    registerCall("OpenCashDrawer", "kind target", 2, [](CallArgs& a) -> CallResult { return OpenCashDrawer(a.str(0), a.str(1)); });
    registerCall("OPENCASHDRAWER_WINDRV", "printer", 1, [](CallArgs& a) -> CallResult { return OPENCASHDRAWER_WINDRV(a.str(0)); });
    registerCall("SendDRAWERCommand", "printer", 1, [](CallArgs& a) -> CallResult { return SendDRAWERCommand(a.str(0)); });
    registerCall("OpenUSBdrawer", "drawer", 1, refusalsToStderr([](CallArgs& a) -> CallResult { return OpenUSBdrawer(a.whole(0)); }));
    registerCall("OpenCDPortDrawer", "port", 1, [](CallArgs& a) -> CallResult { return OpenCDPortDrawer(a.str(0)); });
    registerCall("OpenDrawer", "controlCode", 1, [](CallArgs& a) -> CallResult { OpenDrawer(a.str(0)); return {}; });

    registerCall("OpenPortFile", "port", 1, [](CallArgs& a) -> CallResult { return qint64(OpenPortFile(a.str(0))); });
    registerCall("ClosePortFile", "number", 1, [](CallArgs& a) -> CallResult { return ClosePortFile(handleArg(a, 0)); });
    registerCall("DispCD", "model fileNumber line1 [line2] [line3]", 5, [](CallArgs& a) -> CallResult {
        // The model and the lines pass as text, and the file number goes through handleArg, so an
        // out-of-range number arrives as -1.
        return DispCD(a.str(0), handleArg(a, 1), a.str(2), a.str(3), a.str(4));
    });
    registerCall("CDshowstring", "model port line1 [line2] [line3]", 5, [](CallArgs& a) -> CallResult {
        // Same shape as DispCD, but the port is named as text instead of a number.
        return CDshowstring(a.str(0), a.str(1), a.str(2), a.str(3), a.str(4));
    });
    registerCall("LoadCustomerDisplaySetting", "", 0, [](CallArgs& a) -> CallResult {
        // Takes no argument; the loaded type and port go back as the references CDtype and CDport,
        // and the call returns no value.
        const CustomerDisplaySetting s = loadCustomerDisplaySetting();
        a.setRef(QStringLiteral("CDtype"), s.type);
        a.setRef(QStringLiteral("CDport"), s.port);
        return {};
    });
}

} // namespace qdx
