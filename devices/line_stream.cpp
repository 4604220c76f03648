/*
 * Runs one port slip and supplies the LineStream steps it writes with. runPortStream checks the
 * port and calls the read step before any channel exists. It then opens the port channel and,
 * inside writeWholeJob, builds a LineStream over it for the write step. Any exception is caught
 * and passed to record, which shows or logs it according to spec.errors.
 */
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
    // Not the trap: a failure is recorded by the stream's own rule, after
    // the channel was closed (a spooler job cancelled).
    try {
        // A read that answers false ends the run before makePortChannel is called, so the port is
        // never opened.
        if (read && !read()) return false;
        const std::unique_ptr<Channel> ch = makePortChannel(spec.port);
        return writeWholeJob(*ch, [&] {
            DoEvents();
            LineStream stream(*ch, spec.profile ? *spec.profile : PaperProfile::paper80());
            return write(stream);
        });
    } catch (const QdxError& e) {
        record(spec, e.error());
    } catch (const std::exception& e) {
        // Standard exceptions are recorded as invalid-argument errors carrying their what() text
        // in the local 8-bit encoding.
        record(spec, RunError{ErrInvalidArgument, QString::fromLocal8Bit(e.what())});
    }
    return false;
}

} // namespace qdx
