/*
 * Opens a pseudo-terminal master, grants and unlocks it, then keeps its slave open in raw mode,
 * with output processing put back on when asked. The destructor closes both descriptors. drain()
 * reads the master until read returns nothing.
 */
#include "support/test_pty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qdxtest {

TestPty::TestPty(Options options) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | (options.nonBlockingMaster ? O_NONBLOCK : 0));
    // Any failure here leaves keep at -1, so ok() reports false.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = QString::fromLatin1(::ptsname(master));
    keep = ::open(slave.toLatin1().constData(), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(keep, &tio);
    ::cfmakeraw(&tio);
    if (options.outputProcessing) tio.c_oflag |= OPOST | ONLCR;
    ::tcsetattr(keep, TCSANOW, &tio);
}

TestPty::~TestPty() {
    if (keep >= 0) ::close(keep);
    if (master >= 0) ::close(master);
}

QByteArray TestPty::drain() const {
    QByteArray got;
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) got.append(buf, n);
    return got;
}

} // namespace qdxtest
