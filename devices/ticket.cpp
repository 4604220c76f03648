/*
 * Builds tickets as ordered steps and replays them on one road. esc runs ESC/POS writer commands
 * into a fresh block that becomes a Bytes step, while wait and draw add pause and drawing steps.
 * writeTicket, used by sendOn for ports and RAW jobs, writes each byte block, pauses on waits and
 * skips drawing. drawTicket replays every kind onto a PrintView. cp950Lines splits file bytes into
 * lines for such tickets.
 */
#include "devices/ticket.h"

#include "common/port_routines.h"
#include "devices/channel_factory.h"
#include "devices/passthrough.h"
#include "devices/qr_code.h"
#include "devices/raw_job.h"
#include "platform/print_view.h"

namespace qdx {

// Runs the commands at once into a new block using the profile the ticket points to, then stores
// the block as one step. Because the commands run before esc returns, the lambdas below may
// capture by reference.
Ticket& Ticket::esc(const std::function<void(EscPosWriter&)>& commands) {
    QByteArray block;
    EscPosWriter w(block, *profile_);
    commands(w);
    return bytes(block);
}

Ticket& Ticket::bytes(const QByteArray& block) {
    TicketStep s;
    s.bytes = block;
    steps_.append(std::move(s));
    return *this;
}

// Converts to CP950 here, then writes through the Cp950Bytes overload.
Ticket& Ticket::line(const QString& text, LineEnd end) { return line(toCp950(text), end); }

Ticket& Ticket::line(const Cp950Bytes& text, LineEnd end) {
    return esc([&](EscPosWriter& w) { w.line(text, end); });
}

Ticket& Ticket::text(const QString& text) {
    return esc([&](EscPosWriter& w) { w.text(text); });
}

Ticket& Ticket::qrApart(const QByteArray& data, int moduleSize) {
    // Example: 3 data bytes with module size 4 add 6 steps: size, store header, three one-byte
    // blocks and print. On a channel each step is a separate write.
    if (moduleSize > 0) esc([=](EscPosWriter& w) { w.qrModuleSize(moduleSize); });
    esc([&](EscPosWriter& w) { w.qrStore(data.size()); });
    for (char c : data) bytes(QByteArray(1, c));
    return esc([](EscPosWriter& w) { w.qrPrint(); });
}

Ticket& Ticket::wait(int ms) {
    TicketStep s;
    s.kind = TicketStep::Kind::Wait;
    s.waitMs = ms;
    steps_.append(std::move(s));
    return *this;
}

Ticket& Ticket::draw(std::function<void(PrintView&)> step) {
    TicketStep s;
    s.kind = TicketStep::Kind::Draw;
    s.draw = std::move(step);
    steps_.append(std::move(s));
    return *this;
}

Ticket& Ticket::paragraph(const QString& text) {
    // The text is captured by value because the step runs later, when the ticket is drawn.
    return draw([text](PrintView& v) { v.WriteLine(text); });
}

Ticket& Ticket::tableRow(const QString& format, const QString& body) {
    return draw([format, body](PrintView& v) { v.PrintTable(format, QString(), body, true); });
}

QByteArray Ticket::bytesOnly() const {
    QByteArray all;
    for (const TicketStep& s : steps_)
        if (s.kind == TicketStep::Kind::Bytes) all += s.bytes;
    return all;
}

bool writeTicket(Channel& channel, const Ticket& ticket, RunError& error) {
    for (const TicketStep& s : ticket.steps()) {
        switch (s.kind) {
        case TicketStep::Kind::Bytes:
            if (!channel.write(QByteArrayView(s.bytes))) {
                error = channel.lastError();
                return false;
            }
            break;
        // waitMs is turned into seconds for Delay, so 250 becomes 0.25.
        case TicketStep::Kind::Wait: Delay(s.waitMs / 1000.0); break;
        case TicketStep::Kind::Draw: break;   // nothing to draw on a byte road
        }
    }
    return true;
}

namespace {

bool sendOn(std::unique_ptr<Channel> channel, const Ticket& ticket, RunError& error, bool* opened) {
    // Cleared first, so every return before a successful open leaves it false.
    if (opened) *opened = false;
    if (!channel || !channel->open()) {
        // A null channel has no lastError to read, so it reports ErrDeviceUnavailable.
        error = channel ? channel->lastError() : RunError{ErrDeviceUnavailable, QStringLiteral("Device unavailable")};
        return false;
    }
    if (opened) *opened = true;
    if (!writeTicket(*channel, ticket, error)) {
        // writeTicket has already set error; the channel is closed without finish.
        channel->close();
        return false;
    }
    if (!channel->finish()) {
        error = channel->lastError();
        return false;
    }
    return true;
}

} // namespace

bool sendTicketToPort(const QString& port, const Ticket& ticket, RunError& error, bool* opened) {
    return sendOn(makePortChannel(port), ticket, error, opened);
}

bool sendTicketToJob(const QString& destination, const Ticket& ticket, RunError& error, bool* opened) {
    return sendOn(makeRawJobChannel(destination, kEscPrintJobName), ticket, error, opened);
}

QList<Cp950Bytes> cp950Lines(const QByteArray& bytes) {
    QList<Cp950Bytes> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') continue;
        // Example: "A\r\nB\rC\n" gives A, B, C, and "A\n\nB" gives A, an empty line, B.
        lines.append(Cp950Bytes::fromRaw(bytes.mid(start, i - start)));
        // CR followed by LF is one line end, so the LF is skipped.
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.append(Cp950Bytes::fromRaw(bytes.mid(start)));
    return lines;
}

void drawTicket(PrintView& view, const Ticket& ticket) {
    for (const TicketStep& s : ticket.steps()) {
        switch (s.kind) {
        // Byte blocks go to the view's device context through EscByte, and waits pause here as
        // well.
        case TicketStep::Kind::Bytes: EscByte(view.DeviceContext(), s.bytes); break;
        case TicketStep::Kind::Wait: Delay(s.waitMs / 1000.0); break;
        case TicketStep::Kind::Draw: s.draw(view); break;
        }
    }
}

} // namespace qdx
