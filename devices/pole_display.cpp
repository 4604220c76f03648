/*
 * Builds and sends customer pole display updates. poleDisplaySteps turns a model, a routine and up
 * to three lines into DisplayStep values through the Steps builder. runSteps writes those steps in
 * order with their waits and event turns. DispCD sends to a channel that is already open, given
 * directly or found by port file number. CDshowstring checks the port, opens a channel of its own,
 * runs the steps and finishes the channel. Write failures are shown under the routine's procedure
 * name; an unready port in CDshowstring is only logged.
 */
#include "devices/pole_display.h"

#include "core/cp950.h"
#include "common/fixed_width.h"
#include "core/log.h"
#include "common/port_routines.h"
#include "core/ui.h"
#include "devices/channel_factory.h"
#include "devices/port_files.h"
#include "platform/settings_store.h"

namespace qdx {
namespace {

const QByteArray kEsc("\x1B", 1);
const QByteArray kCr("\r", 1);

// A field of `width` CP950 bytes; a Big5 character the cut would halve
// becomes a blank.
QByteArray field(const QString& text, int width, bool alignRight = false) {
    return toCp950(alignRight ? AlignRight(text, width) : AlignLeft(text, width)).raw();
}

// The first `count` characters (not bytes), no padding.
QByteArray firstChars(const QString& text, qsizetype count) { return toCp950(text.left(count)).raw(); }

QByteArray ansi(const QString& text) { return toCp950(text).raw(); }

// Consecutive bytes calls append to one open step; wait and letEventsRun close that step, so the
// next bytes start a new one. Example: bytes(A).wait(50).bytes(B).bytes(C) gives {A, 50 ms} then
// {B+C}.
class Steps {
public:
    Steps& bytes(const QByteArray& b) { current().bytes.append(b); return *this; }
    Steps& bytes(const char* b, qsizetype n) { return bytes(QByteArray(b, n)); }
    Steps& wait(int ms) { current().waitMs = ms; open_ = false; return *this; }
    Steps& letEventsRun() { current().letEventsRun = true; open_ = false; return *this; }
    QList<DisplayStep> take() { return std::move(steps_); }

private:
    DisplayStep& current() {
        if (!open_) { steps_.append(DisplayStep{}); open_ = true; }
        return steps_.last();
    }
    QList<DisplayStep> steps_;
    bool open_ = false;
};

// Any caption other than the four listed, including an empty one, gives the indicator '0'.
char led8nIndicator(const QString& caption) {
    if (caption == QStringLiteral("單價")) return '1';
    if (caption == QStringLiteral("總計")) return '2';
    if (caption == QStringLiteral("收款")) return '3';
    if (caption == QStringLiteral("找零")) return '4';
    return '0';
}

} // namespace

const QStringList& poleDisplayModels() {
    static const QStringList models{QStringLiteral("LED8N"), QStringLiteral("D110"), QStringLiteral("CD7110"),
                                    QStringLiteral("D300"), QStringLiteral("WD304"), QStringLiteral("Noritake"),
                                    QStringLiteral("CD8240"), QStringLiteral("PD7120"), QStringLiteral("PD7220")};
    return models;
}

QList<DisplayStep> poleDisplaySteps(const QString& model, DisplayRoutine routine, const QString& line1,
                                    const QString& line2, const QString& line3) {
    // disp selects the DispCD waits and widths; CDshowstring takes the other branch of each
    // choice.
    const bool disp = routine == DisplayRoutine::DispCD;
    Steps s;
    if (model == QLatin1String("LED8N")) {
        // LED8N sends line1 with no field padding and uses line2 only to choose the indicator
        // digit.
        s.bytes(kEsc + "QA" + ansi(line1) + kCr).bytes(kEsc + 's' + led8nIndicator(line2));
    } else if (model == QLatin1String("D110")) {
        s.bytes(kEsc + '@');
        if (disp) s.wait(50);
        s.bytes(field(line1, 20)).bytes(field(line2, 20));
    } else if (model == QLatin1String("CD7110")) {
        s.bytes(kEsc + '@');
        if (disp) s.wait(50);
        // CD7110 right-aligns its single 10-byte field only under DispCD.
        s.bytes(field(line1, 10, disp));
    } else if (model == QLatin1String("D300")) {
        s.bytes("\x0C", 1);
        if (disp) s.letEventsRun();
        else s.wait(50);
        s.bytes(field(line1, 20) + kCr).bytes(field(line2, 20) + kCr).bytes(field(line3, 30) + kCr);
    } else if (model == QLatin1String("WD304")) {
        s.bytes("\x0C", 1);
        if (!disp) s.wait(100);
        s.bytes(kEsc + "qA" + field(line1, 30) + kCr)
            .bytes(kEsc + "qB" + field(line2, 30) + kCr)
            .bytes(kEsc + "qC" + field(line3, 30) + kCr);
    } else if (model == QLatin1String("Noritake")) {
        s.bytes("\x0E", 1);
        if (!disp) s.wait(100);
        s.bytes(kEsc + "H" + QByteArray(1, '\0')).bytes(field(line1, 20)).bytes(field(line2, 20));
    } else if (model == QLatin1String("CD8240")) {
        s.bytes("\x0C", 1);
        if (disp) {
            s.bytes(kEsc + "QA" + field(line1, 15) + kCr)
                .bytes(kEsc + "QB" + field(line2, 15) + kCr)
                .bytes(kEsc + "uK" + field(line3, 40) + kCr);
        } else {
            s.wait(100);
            // Under CDshowstring the CD8240 sends the first 14 characters of each line, unpadded,
            // each followed by LF CR.
            for (const QString* line : {&line1, &line2, &line3}) s.bytes(firstChars(*line, 14) + "\n\r");
        }
    } else if (model == QLatin1String("PD7120")) {
        s.bytes("\x15\x12\x0E", 3).wait(disp ? 10 : 100);
        const int width = disp ? 18 : 20;
        s.bytes(field(line1, width)).bytes(field(line2, width));
    } else if (model == QLatin1String("PD7220")) {
        s.bytes("\x15", 1).wait(disp ? 10 : 100);
        // The cut counts characters, not bytes, so 18 Chinese characters become 36 bytes.
        s.bytes(firstChars(line1, 18)).bytes("\x01\x02\x01", 3);
        if (!disp) s.wait(100);
        s.bytes(firstChars(line2, 18));
    }
    // An unknown model matches no branch and yields an empty list, which runSteps writes as
    // nothing and reports as success.
    return s.take();
}

namespace {

bool runSteps(Channel& port, const QList<DisplayStep>& steps) {
    for (const DisplayStep& step : steps) {
        // Steps with empty bytes skip the write. The first failed write stops the run, so the
        // steps after it and their waits are never performed.
        if (!step.bytes.isEmpty() && !port.write(step.bytes)) return false;
        // waitMs is in milliseconds while Delay takes seconds, so 50 ms becomes 0.05.
        if (step.waitMs > 0) Delay(step.waitMs / 1000.0);
        if (step.letEventsRun) DoEvents();
    }
    return true;
}

} // namespace

bool DispCD(const QString& model, Channel* port, const QString& line1, const QString& line2, const QString& line3) {
    // A null or closed channel or an empty model returns false without showing any error.
    if (!port || !port->isOpen() || model.isEmpty()) return false;
    if (runSteps(*port, poleDisplaySteps(model, DisplayRoutine::DispCD, line1, line2, line3))) return true;
    ShowError(QStringLiteral("fdQDX6_DispCD"), port->lastError());
    return false;
}

bool DispCD(const QString& model, int fileNumber, const QString& line1, const QString& line2, const QString& line3) {
    if (fileNumber < 1 || model.isEmpty()) return false;
    Channel* port = portFile(fileNumber);
    if (!port) {
        ShowError(QStringLiteral("fdQDX6_DispCD"),
                  RunError{ErrBadFileName, QStringLiteral("Bad file name or number (%1)").arg(fileNumber)});
        return false;
    }
    return DispCD(model, port, line1, line2, line3);
}

bool CDshowstring(const QString& model, const QString& port, const QString& line1, const QString& line2,
                  const QString& line3) {
    if (model.isEmpty()) return false;
    // An unready port is logged, not shown, and nothing is opened.
    if (!PortReady(port)) {
        WriteLog(QStringLiteral("CD連接埠:") + port + QStringLiteral("無法開啟"));
        return false;
    }
    const QString procedure = QStringLiteral("fdQDX6_CDshowstring");
    std::unique_ptr<Channel> ch = makePortChannel(port);
    if (!ch->open()) {
        ShowError(procedure, ch->lastError());
        return false;
    }
    if (!runSteps(*ch, poleDisplaySteps(model, DisplayRoutine::CDshowstring, line1, line2, line3))) {
        // The write's error is captured before close, so the error shown is the one from the
        // failed write.
        const RunError err = ch->lastError();
        ch->close();
        ShowError(procedure, err);
        return false;
    }
    // A false finish is shown with the channel's last error.
    if (ch->finish()) return true;
    ShowError(procedure, ch->lastError());
    return false;
}

} // namespace qdx
