// Tickets: short receipt slips built as a list of steps and sent along one
// road. A step is a block of printer bytes (made with the ESC/POS writer), a
// wait, or something the printing control draws (a paragraph, a table row,
// a change of its settings). What differs between two tickets is the steps,
// never the code that sends them.
//
// Roads:
//   a port word or file (ports.ini)             sendTicketToPort
//   one RAW job on a CUPS destination           sendTicketToJob
//   a running document of the printing control  drawTicket (bytes go as
//                                               passthrough blocks)
// On a channel every byte block is one write; a failed open or write stops
// the ticket and is reported to the caller, which files it under its own
// error name.
#pragma once

#include "core/run_error.h"
#include "devices/escpos_writer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace qdx {

class PrintView;

struct TicketStep {
    enum class Kind { Bytes, Wait, Draw };
    Kind kind = Kind::Bytes;
    QByteArray bytes;                       // Bytes
    int waitMs = 0;                         // Wait
    std::function<void(PrintView&)> draw;   // Draw
};

class Ticket {
public:
    explicit Ticket(const PaperProfile& profile = PaperProfile::paper80()) : profile_(&profile) {}

    // One block written by the writer's commands.
    Ticket& esc(const std::function<void(EscPosWriter&)>& commands);
    Ticket& bytes(const QByteArray& block);
    Ticket& init() { return esc([](EscPosWriter& w) { w.init(); }); }
    Ticket& align(Align a) { return esc([a](EscPosWriter& w) { w.align(a); }); }
    // Text and its line end (CR LF or LF) in one block.
    Ticket& line(const QString& text, LineEnd end = LineEnd::CrLf);
    Ticket& line(const Cp950Bytes& text, LineEnd end = LineEnd::CrLf);
    // A bare line end.
    Ticket& crlf() { return line(QString(), LineEnd::CrLf); }
    Ticket& lf() { return line(QString(), LineEnd::Lf); }
    Ticket& text(const QString& text);
    Ticket& rule(int count, LineEnd end = LineEnd::CrLf) { return line(QString(count, QLatin1Char('-')), end); }
    Ticket& nvGraphic(int kc1, int kc2) { return esc([=](EscPosWriter& w) { w.nvGraphic(kc1, kc2); }); }
    Ticket& feed(int lines) { return esc([=](EscPosWriter& w) { w.feed(lines); }); }
    Ticket& escCut() { return esc([](EscPosWriter& w) { w.cut(CutForm::EscI); }); }
    Ticket& feedAndCut(int n = 0) { return esc([=](EscPosWriter& w) { w.feedAndCut(n); }); }
    // A QR sequence from a builder, one block.
    Ticket& qr(const QByteArray& sequence) { return bytes(sequence); }
    // A QR code sent apart: the module size when given (> 0), the store
    // header, each data byte in a block of its own, the print command.
    Ticket& qrApart(const QByteArray& data, int moduleSize = 0);
    // A pause of the sender (Delay; a benchmark puts its own sleeper in).
    Ticket& wait(int ms);
    // Drawn by the printing control (the document road only).
    Ticket& draw(std::function<void(PrintView&)> step);
    Ticket& paragraph(const QString& text);
    Ticket& tableRow(const QString& format, const QString& body);

    const QList<TicketStep>& steps() const { return steps_; }
    // Every byte of the ticket in order (waits and drawn steps left out).
    QByteArray bytesOnly() const;

private:
    const PaperProfile* profile_;
    QList<TicketStep> steps_;
};

// Opens the channel of the port word, writes the ticket and closes it. False
// with `error` set when the port could not be opened or a write failed.
// `opened` (when given) tells a failed open from a failed write.
bool sendTicketToPort(const QString& port, const Ticket& ticket, RunError& error, bool* opened = nullptr);
// One RAW job "Esc Print Job" on the destination; a job whose write failed
// is cancelled.
bool sendTicketToJob(const QString& destination, const Ticket& ticket, RunError& error, bool* opened = nullptr);
// Writes the ticket to an open channel (for a caller that writes more, or
// stops half way on purpose).
bool writeTicket(Channel& channel, const Ticket& ticket, RunError& error);
// Into the running document of `view`: byte blocks as passthrough blocks,
// drawn steps on the control. The caller begins and ends the document.
void drawTicket(PrintView& view, const Ticket& ticket);

// Lines of a CP950 text file's bytes, cut at CR LF, CR or LF (bytes that
// never occur inside a Big5 character); a last line end adds no line.
QList<Cp950Bytes> cp950Lines(const QByteArray& bytes);

} // namespace qdx
