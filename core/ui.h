// The one door to the operator: message boxes, the beep, the mouse pointer and
// letting the window system run. Without a display (no DISPLAY or
// WAYLAND_DISPLAY, or QDX_HEADLESS=1) boxes write caption and text to
// standard error and answer at once; nothing waits and nothing of it reaches
// the log.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qdx {

// Box styles and answers, with the classic values so that stored callers and
// scripts keep their meaning.
enum MsgBoxStyle : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512,
};
enum MsgBoxAnswer : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

QString ProgramTitle();

class UiHost {
public:
    virtual ~UiHost() = default;
    virtual int messageBox(const QString& text, int style, const QString& caption) = 0;
    virtual void beep() {}
    virtual void setDefaultCursor() {}
    virtual void setBusyCursor() {}
    virtual void doEvents() {}
    virtual bool hasDisplay() const { return false; }
    // True when a box is written to standard error (the headless host).
    virtual bool boxesGoToStandardError() const { return false; }
    // A one-line entry; `hidden` shows no typed character (passwords).
    // Nothing when cancelled or when no one can answer.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& def,
                                            bool hidden) {
        (void)prompt; (void)title; (void)def; (void)hidden;
        return std::nullopt;
    }
};

// True when no window can be shown.
bool isHeadless();

// The host in use: the Qt host when a display exists, else the headless one,
// unless another host was installed.
UiHost& ui();
void setUiHost(std::unique_ptr<UiHost> host);
// The host of message boxes without a display, and the Qt one (QMessageBox,
// platform/qt_message_box.cpp); ui() starts with the one that fits.
std::unique_ptr<UiHost> makeHeadlessUiHost();
std::unique_ptr<UiHost> makeQtUiHost();

// The answer a headless box gives: the next scripted answer of QDX_ANSWER
// that fits the box's buttons, else OK for an OK-only box and the cautious
// answer (No, Cancel, Abort) for every box that asks something.
int headlessAnswer(int style);
// Next word of QDX_ANSWER ("Yes,No,OK,Cancel,..." consumed left to right), or
// empty when none is left. Shared by every headless dialog.
QString nextScriptedAnswer();
// Restarts the script (tests that change QDX_ANSWER).
void resetScriptedAnswers();

int MsgBox(const QString& text, int style = vbOKOnly, const QString& caption = QString());
// The input dialog. Headless it writes "title: prompt" to standard error and
// gives nothing (no one can type); a password is never taken from a script.
std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                const QString& def = QString(), bool hidden = false);
void Beep();
void DoEvents();
// "QDXPrintSlip: TEXT" on standard error, display or not: why a run ended
// where no box is shown and no file can be written.
void TellOnStandardError(const QString& text);

} // namespace qdx
