/*
 * Holds the module's waits and its serial-port routines. Delay turns seconds into whole
 * milliseconds and sleeps them itself, or passes them to the hook set by setDelaySleeper when one
 * is in place. PortReady and the two COM reset routines map a port word through resolvePort.
 * setSerial opens the mapped device, sets the speed and 8 data bits with no parity and one stop
 * bit through termios, and closes it again at once, so no handle is kept. A wrong port word is
 * reported in a message box; a failed reset is written to the log.
 */
#include "common/port_routines.h"

#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "platform/port_channel.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qdx {
namespace {

// Maps a bit rate to its termios constant. Any rate not in this list gives 0, which setSerial
// takes as a refusal, so 14400 fails rather than picking a nearby speed.
speed_t speedConstant(long bps) {
    switch (bps) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
    }
}

// Applies speed and 8N1 to the device a COM word maps to.
bool setSerial(const QString& port, long bps) {
    // An unmapped port word fails. A target of any kind other than a device needs no line settings
    // and counts as success before the speed is even checked.
    const auto target = resolvePort(port);
    if (!target) return false;
    if (target->kind != PortTarget::Kind::Device) return true;
    const speed_t sp = speedConstant(bps);
    if (sp == 0) return false;
    // O_NOCTTY keeps the port from becoming this process's controlling terminal, and O_NONBLOCK
    // keeps open from waiting on the modem lines.
    const int fd = ::open(QFile::encodeName(target->path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios tio{};
    bool ok = ::tcgetattr(fd, &tio) == 0;
    if (ok) {
        cfsetispeed(&tio, sp);
        cfsetospeed(&tio, sp);
        // Clears the size, parity and two-stop bits before CS8 is set, giving 8N1. CLOCAL ignores
        // the modem control lines and CREAD enables the receiver.
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        ok = ::tcsetattr(fd, TCSANOW, &tio) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

namespace {
// Process-wide hook; while it is null, Delay sleeps the calling thread itself.
DelaySleeper delaySleeper = nullptr;
} // namespace

DelaySleeper setDelaySleeper(DelaySleeper sleeper) {
    const DelaySleeper old = delaySleeper;
    delaySleeper = sleeper;
    return old;
}

void Delay(double seconds) {
    // Truncated, not rounded: 0.0015 s gives 1 ms, and anything below 0.001 s, including zero or a
    // negative value, returns without sleeping.
    const qint64 ms = truncToInt64(seconds * 1000.0);
    if (ms <= 0) return;
    if (delaySleeper) delaySleeper(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool PortReady(const QString& name) {
    // Only the first three letters decide, so LPT1, com3 or COMX all go on to the probe; any other
    // name returns True without a check.
    const QString head = name.left(3).toUpper();
    if (head != QLatin1String("LPT") && head != QLatin1String("COM")) return true;
    // A port standing for a CUPS queue: the spooler answers when the job
    // is opened.
    if (const auto target = resolvePort(name); target && target->kind == PortTarget::Kind::CupsQueue) return true;
    PortChannel ch(name.toUpper());
    ch.setKeepFileContents(true);
    // A port that a job holds is there: the job after this check waits for it.
    ch.setProbeOnly(true);
    // The answer is whether the probe open succeeded; the channel is closed straight after in
    // either case.
    const bool ok = ch.open();
    ch.close();
    return ok;
}

bool ResetComPort(const QString& port, const QString& speed) {
    // Case-sensitive, unlike PortReady: "com1" is refused here with a message box.
    if (!port.startsWith(QLatin1String("COM"))) {
        MsgText = QStringLiteral("(ResetComPort)只能重設COM通訊埠");
        MsgBox(MsgText, vbExclamation);
        return false;
    }
    // A speed that is not numeric, including an empty one, falls back to 9600; a numeric speed
    // outside the supported list makes setSerial fail.
    const long bps = IsNumeric(speed) ? static_cast<long>(Val(speed)) : 9600;
    if (setSerial(port, bps)) return true;
    MsgText = QStringLiteral("(ResetComPort)重設通訊埠失敗:") + port;
    WriteLog(MsgText);
    return false;
}

bool ResetComRTS(const QString& port) {
    static const QStringList allowed{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                                     QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6")};
    // Exact match, so COM7 or a lower-case name is refused with a box.
    if (!allowed.contains(port)) {
        MsgText = QStringLiteral("(ResetComRTS)只能重設COM1-COM6通訊埠");
        MsgBox(MsgText, vbExclamation);
        return false;
    }
    if (setSerial(port, 9600)) return true;
    MsgText = QStringLiteral("(ResetComRTS)重設COM通訊埠失敗");
    WriteLog(MsgText);
    return false;
}

} // namespace qdx
