#include "devices/usb_drawer.h"

#include "core/log.h"

namespace qdx {
namespace {

// No controller library exists here: say so in the log and go on, as the
// callers examine no result.
class NoUsbDrawerController : public UsbDrawerController {
public:
    bool available() const override { return false; }
    void openUSB() override {}
    void drawerOpen(qint32 drawer) override {
        WriteLog(QStringLiteral("USBCR: 沒有USB錢櫃控制器, 錢櫃 %1 未開啟").arg(drawer));
    }
    void closeUSB() override {}
};

std::unique_ptr<UsbDrawerController>& slot() {
    static std::unique_ptr<UsbDrawerController> c = std::make_unique<NoUsbDrawerController>();
    return c;
}

} // namespace

UsbDrawerController& usbDrawerController() { return *slot(); }

std::unique_ptr<UsbDrawerController> setUsbDrawerController(std::unique_ptr<UsbDrawerController> controller) {
    if (!controller) controller = std::make_unique<NoUsbDrawerController>();
    return std::exchange(slot(), std::move(controller));
}

} // namespace qdx
