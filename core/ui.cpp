/*
 * Every call to the operator (MsgBox, InputBox, Beep, DoEvents) goes through one UiHost kept in a
 * function-local slot, which ui() fills on its first call and keeps until setUiHost replaces it.
 * Without a display it installs the headless host; otherwise it asks the windows plugin for the Qt
 * host and falls back to the headless one, with a line on standard error, when the plugin gives
 * none. A headless box answers through headlessAnswer, which reads QDX_ANSWER once into a shared
 * cursor that resetScriptedAnswers restarts.
 */
#include "core/ui.h"

#include "core/windows.h"

#include <cstdio>

namespace qdx {
namespace {

// Caption and text go out as one UTF-8 line, flushed at once so the line is out even if the
// process ends right after.
void writeErrLine(const QString& caption, const QString& text) {
    const QByteArray line = (caption + QStringLiteral(": ") + text).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

class HeadlessUi : public UiHost {
public:
    int messageBox(const QString& text, int style, const QString& caption) override {
        const int answer = headlessAnswer(style);
        writeErrLine(caption, text);
        return answer;
    }
    bool boxesGoToStandardError() const override { return true; }
};

// A function-local static is built on its first call, so ui() and setUiHost find the slot ready
// whatever order the static objects are made in.
std::unique_ptr<UiHost>& hostSlot() {
    static std::unique_ptr<UiHost> host;
    return host;
}

struct Script {
    QStringList words;
    qsizetype next = 0;
    bool loaded = false;
};
Script& script() { static Script s; return s; }

// The word is trimmed and compared in upper case, so "yes", " Y " and "YES" all give vbYes; an
// empty or unknown word gives 0, which headlessAnswer reads as no scripted answer.
int answerFromWord(const QString& w) {
    const QString u = w.trimmed().toUpper();
    if (u == QLatin1String("OK")) return vbOK;
    if (u == QLatin1String("CANCEL")) return vbCancel;
    if (u == QLatin1String("ABORT")) return vbAbort;
    if (u == QLatin1String("RETRY")) return vbRetry;
    if (u == QLatin1String("IGNORE")) return vbIgnore;
    if (u == QLatin1String("YES") || u == QLatin1String("Y")) return vbYes;
    if (u == QLatin1String("NO") || u == QLatin1String("N")) return vbNo;
    return 0;
}

// A button group outside 0 to 5 fits no answer, so headlessAnswer ignores the script word for it
// and returns vbNo.
bool fits(int buttons, int answer) {
    switch (buttons) {
    case vbOKOnly: return answer == vbOK;
    case vbOKCancel: return answer == vbOK || answer == vbCancel;
    case vbAbortRetryIgnore: return answer == vbAbort || answer == vbRetry || answer == vbIgnore;
    case vbYesNoCancel: return answer == vbYes || answer == vbNo || answer == vbCancel;
    case vbYesNo: return answer == vbYes || answer == vbNo;
    case vbRetryCancel: return answer == vbRetry || answer == vbCancel;
    default: return false;
    }
}

} // namespace

std::unique_ptr<UiHost> makeHeadlessUiHost() { return std::make_unique<HeadlessUi>(); }

QString ProgramTitle() { return QStringLiteral("QDXPrintSlip"); }

bool isHeadless() {
    if (qEnvironmentVariable("QDX_HEADLESS") == QLatin1String("1")) return true;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The Qt message boxes live in the windows plugin, loaded when a display is
// there to show them: the serial road never maps Qt Gui unless it has
// something to show, and never the database.
std::unique_ptr<UiHost> loadQtUiHost() {
    QString why;
    if (Windows* w = windows(&why))
        if (auto host = w->makeUiHost()) return host;
    writeErrLine(ProgramTitle(), QStringLiteral("no windows (") + why + QLatin1Char(')'));
    return makeHeadlessUiHost();
}

UiHost& ui() {
    auto& h = hostSlot();
    // The host is chosen only once; a later change of DISPLAY or QDX_HEADLESS has no effect unless
    // setUiHost installs another host.
    if (!h) h = isHeadless() ? makeHeadlessUiHost() : loadQtUiHost();
    return *h;
}

void setUiHost(std::unique_ptr<UiHost> host) { hostSlot() = std::move(host); }

QString nextScriptedAnswer() {
    Script& s = script();
    if (!s.loaded) {
        // QDX_ANSWER is read only on first use; empty entries are dropped, so "Yes,,No" gives two
        // words.
        s.words = qEnvironmentVariable("QDX_ANSWER").split(QLatin1Char(','), Qt::SkipEmptyParts);
        s.loaded = true;
    }
    if (s.next >= s.words.size()) return {};
    return s.words.at(s.next++).trimmed();
}

void resetScriptedAnswers() { script() = Script{}; }

int headlessAnswer(int style) {
    // The low three bits hold the button group; icon and default-button bits are dropped, e.g.
    // vbYesNo | vbQuestion = 36 gives 4. An OK-only box returns before reading the script, so it
    // uses up no word.
    const int buttons = style & 7;
    if (buttons == vbOKOnly) return vbOK;
    const int scripted = answerFromWord(nextScriptedAnswer());
    // A word that does not fit is still used up: with QDX_ANSWER="OK", a Yes/No box takes the
    // word, gets vbNo, and the next box reads the following word.
    if (scripted && fits(buttons, scripted)) return scripted;
    switch (buttons) {
    case vbOKCancel:
    case vbRetryCancel: return vbCancel;
    case vbAbortRetryIgnore: return vbAbort;
    default: return vbNo;
    }
}

int MsgBox(const QString& text, int style, const QString& caption) {
    return ui().messageBox(text, style, caption.isEmpty() ? ProgramTitle() : caption);
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& def, bool hidden) {
    const QString caption = title.isEmpty() ? ProgramTitle() : title;
    // The prompt is echoed only when no host can show it; the headless host then returns nothing
    // from inputBox.
    if (isHeadless() && !ui().hasDisplay()) writeErrLine(caption, prompt);
    return ui().inputBox(prompt, caption, def, hidden);
}

void Beep() { ui().beep(); }

void TellOnStandardError(const QString& text) { writeErrLine(ProgramTitle(), text); }
void DoEvents() { ui().doEvents(); }

} // namespace qdx
