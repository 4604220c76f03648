// The line-stream engine of the text slips that go straight to a receipt
// printer on a port (or the file or socket ports.ini puts in its place):
// every command and every CP950 text line + CR LF is its own write, made at
// once, so the printer starts while the slip is still being built.
//
// runPortStream() owns the channel's whole life: the port check, the read
// of what the slip needs (before the port is opened, so a slip that has
// nothing to print leaves the port and its file alone), the open, the
// slip's own steps, and the close on every way out. The slips themselves
// are short lists of steps over LineStream.
#pragma once

#include "devices/escpos_writer.h"

#include <QString>

#include <functional>

namespace qdx {

class Channel;

// Line spacings of these slips, in dots (ESC 3 n).
struct Spacing {
    static constexpr int Rule = 20;          // around rules and column heads
    static constexpr int Body = 70;
    static constexpr int KitchenItems = 80;
    static constexpr int Items = 85;
    static constexpr int End = 100;
};

class LineStream {
public:
    LineStream(Channel& channel, const PaperProfile& profile);

    EscPosWriter& writer() { return w_; }
    const PaperProfile& profile() const { return w_.profile(); }

    // 1B 40, half a second for the printer to take it, 1B 61 00.
    LineStream& reset();
    // Size switches: ESC ! and FS ! (1B 21 30 / 1C 21 0C double, 1B 21 20 /
    // 1C 21 04 double width, 1B 21 00 / 1C 21 00 normal).
    LineStream& size(CharSize s) { w_.size(s); return *this; }
    LineStream& normal() { return size(CharSize::Normal); }
    LineStream& spacing(int dots) { w_.lineSpacing(dots); return *this; }
    LineStream& line(const QString& text) { w_.line(text); return *this; }
    LineStream& line(const Cp950Bytes& text) { w_.line(text); return *this; }
    LineStream& line(const ColumnLine& text) { w_.line(text); return *this; }
    LineStream& empty() { w_.newLine(); return *this; }
    LineStream& rule(int columns) { w_.rule(columns); return *this; }
    // The profile's ruling of a family (42 paper, 39 order slip, 34 meal list).
    LineStream& rule(Ruling r) { return rule(profile().ruledColumns(r)); }
    // Feed `lines` (1B 64 n) and cut.
    LineStream& feedAndCut(int lines) { w_.feed(lines); w_.cut(); return *this; }

private:
    EscPosWriter w_;
};

// How a slip's failures are recorded.
enum class StreamErrors { Logged, Shown };

struct PortStreamSpec {
    QString port;
    QString errorName;                   // the error record's procedure name
    bool checkPort = true;               // PortReady first, with the port box
    StreamErrors errors = StreamErrors::Logged;
    const PaperProfile* profile = nullptr;   // the 80-mm paper when null
};

// PortReady, and when the port is not ready the box "連接埠無法使用:" + port.
bool checkPortReady(const QString& port);

// Runs one slip. `read` gathers what the slip prints and answers False when
// there is nothing to print (it shows its own box); `write` writes the
// slip and answers its result (a slip may be written whole and still
// answer False, when some part of it could not be printed). A port that is not ready shows
// "連接埠無法使用:" + port and answers False with nothing opened. A port that
// cannot be opened, a failed write, a database failure or a close that
// loses bytes is recorded under the slip's error name and answers False;
// the channel is closed on every way out.
bool runPortStream(const PortStreamSpec& spec, const std::function<bool()>& read,
                   const std::function<bool(LineStream&)>& write);

} // namespace qdx
