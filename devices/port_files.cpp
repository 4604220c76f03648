/*
 * Keeps channels that callers opened in one process-wide map from number to channel. OpenPortFile
 * builds and opens a channel, then passes it to adoptPortFile, which gives it the lowest number
 * not in use. portFile looks a number up, and ClosePortFile removes the entry and finishes the
 * channel, after which that number can be handed out again.
 */
#include "devices/port_files.h"

#include "core/log.h"
#include "devices/channel_factory.h"

#include <map>
#include <memory>

namespace qdx {
namespace {

struct PortTable {
    std::map<int, std::unique_ptr<Channel>> ports;
};

PortTable& table() {
    static PortTable t;
    return t;
}

} // namespace

int OpenPortFile(const QString& port) {
    std::unique_ptr<Channel> ch = makePortChannel(port);
    if (!ch->open()) {
        LogError(QStringLiteral("OpenPortFile"), ch->lastError());
        // Numbering starts at 1, so 0 never names an entry.
        return 0;
    }
    return adoptPortFile(std::move(ch));
}

int adoptPortFile(std::unique_ptr<Channel> opened) {
    PortTable& t = table();
    // With 1 and 3 in use the search stops at 2.
    int n = 1;
    while (t.ports.count(n)) ++n;   // the lowest free number, like a file number
    t.ports[n] = std::move(opened);
    return n;
}

Channel* portFile(int number) {
    PortTable& t = table();
    const auto it = t.ports.find(number);
    return it == t.ports.end() ? nullptr : it->second.get();
}

bool ClosePortFile(int number) {
    PortTable& t = table();
    const auto it = t.ports.find(number);
    if (it == t.ports.end()) return false;
    std::unique_ptr<Channel> ch = std::move(it->second);
    // The entry is removed before finish runs, so the number is free again even when finishing
    // fails.
    t.ports.erase(it);
    if (ch->finish()) return true;
    LogError(QStringLiteral("ClosePortFile"), ch->lastError());
    return false;
}

} // namespace qdx
