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

QChar charArg(const CallArgs& a, qsizetype i) {
    const QString s = a.str(i);
    if (s.size() != 1)
        throw QdxError(ErrInvalidArgument, QStringLiteral("Invalid procedure call or argument (argument %1 must be one character)").arg(i + 1));
    return s.at(0);
}

// A job or port number; one outside 32 bits names nothing.
qint32 handleArg(const CallArgs& a, qsizetype i) {
    const qint64 v = a.integer(i);
    return v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max() ? -1 : static_cast<qint32>(v);
}

// Runs a call; a refused argument becomes a message and no result.
CallFn refusalsToStderr(CallFn fn) {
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
    return refusalsToStderr([fn = std::move(fn)](CallArgs& a) -> CallResult { return bytesResult(fn(a)); });
}

// Documents that qdxcall keeps running between calls, by device context, so
// a script can send passthrough blocks: PassthroughBegin, Esc..., PassthroughEnd.
// Never destroyed: a document a script left running is simply dropped at
// exit, after the application object is gone.
std::map<qint64, std::unique_ptr<PrintView>>& heldViews() {
    static auto* views = new std::map<qint64, std::unique_ptr<PrintView>>;
    return *views;
}

qint64& lastHeldView() {
    static qint64 dc = 0;
    return dc;
}

// A device context argument; "-" names the document begun last.
qint64 dcArg(const CallArgs& a, qsizetype i) {
    return a.str(i) == QLatin1String("-") ? lastHeldView() : a.integer(i);
}

void reg(const char* name, const char* usage, std::function<QByteArray(CallArgs&)> fn) {
    registerCall(QString::fromLatin1(name), QString::fromLatin1(usage), builder(std::move(fn)));
}

} // namespace

QDX_REGISTER_CALLS {
    reg("TopLogoSetCmd", "kc1 kc2 a n", [](CallArgs& a) { return TopLogoSetCmd(a.whole(0), a.whole(1), charArg(a, 2), charArg(a, 3)); });
    reg("TopLogoOffCmd", "", [](CallArgs&) { return TopLogoOffCmd(); });
    reg("LogoClearCmd", "c", [](CallArgs& a) { return LogoClearCmd(charArg(a, 0)); });
    reg("TopLogoCmd", "kc1 kc2 a n", [](CallArgs& a) { return TopLogoCmd(a.whole(0), a.whole(1), charArg(a, 2), charArg(a, 3)); });
    reg("LogoExtCmd", "c1 c2 c3 c4 c5", [](CallArgs& a) {
        return LogoExtCmd(charArg(a, 0), charArg(a, 1), charArg(a, 2), charArg(a, 3), charArg(a, 4));
    });
    reg("LogoEnableCmd", "a n", [](CallArgs& a) { return LogoEnableCmd(charArg(a, 0), charArg(a, 1)); });
    reg("AutoStatusCmd", "n", [](CallArgs& a) { return AutoStatusCmd(a.whole(0)); });
    reg("CutCmd", "m n", [](CallArgs& a) { return CutCmd(a.whole(0), a.whole(1)); });
    reg("CutValCmd", "m n", [](CallArgs& a) { return CutValCmd(a.whole(0), a.whole(1)); });
    reg("PanelKeysCmd", "n", [](CallArgs& a) { return PanelKeysCmd(a.whole(0)); });
    reg("PageNVGraphicsCutCmd", "kc1 kc2 x y lineGap columnGap verticalOffset", [](CallArgs& a) {
        return PageNVGraphicsCutCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4), a.whole(5), a.whole(6));
    });
    reg("PageNVGraphicsCmd", "line column kc1 kc2 x y lineGap columnGap verticalOffset", [](CallArgs& a) {
        return PageNVGraphicsCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4), a.whole(5),
                                 a.whole(6), a.whole(7), a.whole(8));
    });
    reg("JoinBytes", "hexA hexB", [](CallArgs& a) { return JoinBytes(a.bytes(0), a.bytes(1)); });
    reg("PagePosCmd", "line column lineGap columnGap verticalOffset", [](CallArgs& a) {
        return PagePosCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4));
    });
    reg("NVDeleteRangeCmd", "kc1 kc2", [](CallArgs& a) { return NVDeleteRangeCmd(a.whole(0), a.whole(1)); });
    reg("PrinterIdCmd", "n", [](CallArgs& a) { return PrinterIdCmd(charArg(a, 0)); });
    reg("NVDeleteCmd", "kc1 kc2", [](CallArgs& a) { return NVDeleteCmd(a.whole(0), a.whole(1)); });
    reg("NVGraphicsCmd", "kc1 kc2 x y", [](CallArgs& a) { return NVGraphicsCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3)); });
    reg("VerticalPosCmd", "nL nH", [](CallArgs& a) { return VerticalPosCmd(a.whole(0), a.whole(1)); });
    reg("HorizontalPosCmd", "nL nH", [](CallArgs& a) { return HorizontalPosCmd(a.whole(0), a.whole(1)); });
    reg("AutoStatusAllCmd", "n", [](CallArgs& a) { return AutoStatusAllCmd(a.whole(0)); });
    reg("BarcodeCmd", "hriPosition hriFont height moduleWidth system text", [](CallArgs& a) {
        return BarcodeCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4), a.str(5));
    });
    reg("CancelByte", "", [](CallArgs&) { return CancelByte(); });
    reg("ClearBuffersCmd", "", [](CallArgs&) { return ClearBuffersCmd(); });
    reg("RealTimeRequestCmd", "n", [](CallArgs& a) { return RealTimeRequestCmd(a.whole(0)); });
    reg("RealTimeStatusCmd", "n", [](CallArgs& a) { return RealTimeStatusCmd(a.whole(0)); });
    reg("InitCmd", "", [](CallArgs&) { return InitCmd(); });
    reg("PageCell30BCmd", "line column", [](CallArgs& a) { return PageCell30BCmd(a.whole(0), a.whole(1)); });
    reg("PageCell26Cmd", "line column", [](CallArgs& a) { return PageCell26Cmd(a.whole(0), a.whole(1)); });
    reg("PageCell30Cmd", "line column", [](CallArgs& a) { return PageCell30Cmd(a.whole(0), a.whole(1)); });
    reg("PageModeCmd", "widthMm heightMm direction", [](CallArgs& a) { return PageModeCmd(a.whole(0), a.whole(1), a.whole(2)); });
    reg("PageModeCmd2", "widthMm heightMm direction", [](CallArgs& a) { return PageModeCmd2(a.whole(0), a.whole(1), a.whole(2)); });
    reg("PageTextCmd", "line column font bold height width underline text", [](CallArgs& a) {
        return PageTextCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3), a.whole(4), a.whole(5), a.whole(6), a.str(7));
    });
    reg("ProcessIdCmd", "d1 d2 d3 d4", [](CallArgs& a) { return ProcessIdCmd(a.whole(0), a.whole(1), a.whole(2), a.whole(3)); });
    reg("ProcessIdNumCmd", "number", [](CallArgs& a) { return ProcessIdNumCmd(a.integer(0)); });

    reg("QRCodeCmd", "model size level text", [](CallArgs& a) { return QRCodeCmd(a.whole(0), a.whole(1), a.whole(2), a.str(3)); });
    reg("QRCodeUTF8Cmd", "model size level text", [](CallArgs& a) {
        return QRCodeUTF8Cmd(a.whole(0), a.whole(1), a.whole(2), a.str(3));
    });
    reg("GEN_QRCode_UTF8", "model size level text", [](CallArgs& a) {
        return GEN_QRCode_UTF8(a.whole(0), a.whole(1), a.whole(2), a.str(3));
    });
    registerCall("URLEncode", "url", [](CallArgs& a) -> CallResult { return URLEncode(a.str(0)); });

    registerCall("EscP_Open", "printer", [](CallArgs& a) -> CallResult {
        qint32 handle = 0;
        const bool ok = EscP_Open(a.str(0), handle);
        a.setRef(QStringLiteral("handle"), QString::number(handle));
        return ok;
    });
    registerCall("EscP_Text", "handle text", [](CallArgs& a) -> CallResult {
        return EscP_Text(handleArg(a, 0), a.str(1));
    });
    registerCall("EscP_Bytes", "handle hex", [](CallArgs& a) -> CallResult {
        return EscP_Bytes(handleArg(a, 0), a.bytes(1));
    });
    registerCall("EscP_Close", "handle", [](CallArgs& a) -> CallResult { return EscP_Close(handleArg(a, 0)); });

    registerCall("PassthroughBegin", "printer", [](CallArgs& a) -> CallResult {
        auto view = std::make_unique<PrintView>();
        view->setDeviceName(a.str(0));
        view->setPreview(false);
        view->BeginDocument();
        const qint64 dc = view->DeviceContext();
        heldViews()[dc] = std::move(view);
        lastHeldView() = dc;
        return dc;
    });
    registerCall("PassthroughEnd", "deviceContext", [](CallArgs& a) -> CallResult {
        const auto it = heldViews().find(dcArg(a, 0));
        if (it == heldViews().end()) return false;
        std::unique_ptr<PrintView> view = std::move(it->second);
        heldViews().erase(it);
        const bool ok = view->EndDocument();
        if (!ok) std::fprintf(stderr, "error %d: %s\n", view->Error(), view->ErrorText().toUtf8().constData());
        return ok;
    });
    registerCall("EscText", "deviceContext text", [](CallArgs& a) -> CallResult { EscText(dcArg(a, 0), a.str(1)); return {}; });
    registerCall("EscTextLF", "deviceContext text", [](CallArgs& a) -> CallResult { EscTextLF(dcArg(a, 0), a.str(1)); return {}; });
    registerCall("EscByte", "deviceContext hex", [](CallArgs& a) -> CallResult { EscByte(dcArg(a, 0), a.bytes(1)); return {}; });
    registerCall("EscByte2", "deviceContext hex", [](CallArgs& a) -> CallResult { EscByte2(dcArg(a, 0), a.bytes(1)); return {}; });
    registerCall("Esc_QRCode", "deviceContext qrText lines", [](CallArgs& a) -> CallResult {
        Esc_QRCode(dcArg(a, 0), a.str(1), a.str(2));
        return {};
    });
    registerCall("PassthroughBlock", "hex", builder([](CallArgs& a) { return passthroughBlock(a.bytes(0)); }));

    registerCall("OpenCashDrawer", "kind target", [](CallArgs& a) -> CallResult { return OpenCashDrawer(a.str(0), a.str(1)); });
    registerCall("OPENCASHDRAWER_WINDRV", "printer", [](CallArgs& a) -> CallResult { return OPENCASHDRAWER_WINDRV(a.str(0)); });
    registerCall("SendDRAWERCommand", "printer", [](CallArgs& a) -> CallResult { return SendDRAWERCommand(a.str(0)); });
    registerCall("OpenUSBdrawer", "drawer", refusalsToStderr([](CallArgs& a) -> CallResult { return OpenUSBdrawer(a.whole(0)); }));
    registerCall("OpenCDPortDrawer", "port", [](CallArgs& a) -> CallResult { return OpenCDPortDrawer(a.str(0)); });
    registerCall("OpenDrawer", "controlCode", [](CallArgs& a) -> CallResult { OpenDrawer(a.str(0)); return {}; });

    registerCall("OpenPortFile", "port", [](CallArgs& a) -> CallResult { return qint64(OpenPortFile(a.str(0))); });
    registerCall("ClosePortFile", "number", [](CallArgs& a) -> CallResult { return ClosePortFile(handleArg(a, 0)); });
    registerCall("DispCD", "model fileNumber line1 [line2] [line3]", [](CallArgs& a) -> CallResult {
        return DispCD(a.str(0), handleArg(a, 1), a.str(2), a.str(3), a.str(4));
    });
    registerCall("CDshowstring", "model port line1 [line2] [line3]", [](CallArgs& a) -> CallResult {
        return CDshowstring(a.str(0), a.str(1), a.str(2), a.str(3), a.str(4));
    });
    registerCall("LoadCustomerDisplaySetting", "", [](CallArgs& a) -> CallResult {
        const CustomerDisplaySetting s = loadCustomerDisplaySetting();
        a.setRef(QStringLiteral("CDtype"), s.type);
        a.setRef(QStringLiteral("CDport"), s.port);
        return {};
    });
}

} // namespace qdx
