// The USB cash-drawer controller: open the controller, open one drawer by
// number, close. Linux has no such controller library, so the stand-in logs
// that none is available and returns; a real controller can be installed in
// its place. A step that fails throws QdxError.
#pragma once

#include <QtGlobal>
#include <memory>

namespace qdx {

class UsbDrawerController {
public:
    virtual ~UsbDrawerController() = default;
    // False for the stand-in: no drawer can be opened through it.
    virtual bool available() const { return true; }
    virtual void openUSB() = 0;
    virtual void drawerOpen(qint32 drawer) = 0;
    virtual void closeUSB() = 0;
};

UsbDrawerController& usbDrawerController();
// Installs a controller and returns the one it replaces; null restores the
// stand-in.
std::unique_ptr<UsbDrawerController> setUsbDrawerController(std::unique_ptr<UsbDrawerController> controller);

} // namespace qdx
