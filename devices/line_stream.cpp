#include "devices/line_stream.h"

#include "common/port_routines.h"
#include "core/log.h"
#include "core/ui.h"
#include "devices/channel_factory.h"

#include <memory>

namespace qdx {
namespace {

void record(const PortStreamSpec& spec, const RunError& err) {
    if (spec.errors == StreamErrors::Shown) ShowError(spec.errorName, err);
    else LogError(spec.errorName, err);
}

} // namespace

LineStream::LineStream(Channel& channel, const PaperProfile& profile) : w_(channel, profile) {}

LineStream& LineStream::reset() {
    w_.init();
    Delay(0.5);
    DoEvents();
    w_.align(Align::Left);
    return *this;
}

bool checkPortReady(const QString& port) {
    if (PortReady(port)) return true;
    MsgBox(QStringLiteral("連接埠無法使用:") + port, vbOKOnly);
    return false;
}

bool runPortStream(const PortStreamSpec& spec, const std::function<bool()>& read,
                   const std::function<bool(LineStream&)>& write) {
    if (spec.checkPort && !checkPortReady(spec.port)) return false;
    std::unique_ptr<Channel> ch;
    bool result = false;
    try {
        if (read && !read()) return false;
        ch = makePortChannel(spec.port);
        if (!ch->open()) {
            record(spec, ch->lastError());
            return false;
        }
        DoEvents();
        LineStream stream(*ch, spec.profile ? *spec.profile : PaperProfile::paper80());
        result = write(stream);
    } catch (const QdxError& e) {
        // Not the trap: the channel is closed and the failure recorded by the stream's own rule.
        if (ch) ch->close();
        record(spec, e.error());
        return false;
    } catch (const std::exception& e) {
        // Not the trap: the channel is closed and the failure recorded by the stream's own rule.
        if (ch) ch->close();
        record(spec, RunError{ErrInvalidArgument, QString::fromLocal8Bit(e.what())});
        return false;
    }
    if (ch->finish()) return result;
    record(spec, ch->lastError());
    return false;
}

} // namespace qdx
