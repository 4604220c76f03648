// The registry behind qdxcall: every public procedure of the library can be
// run by name with text arguments. Each module registers its own procedures
// in a file of its own with QDX_REGISTER_CALLS. Loading a library only queues
// its registration functions (a pointer each); they run, in load order, the
// first time the registry is read (a lookup, a list, a new registration), so
// a program that never looks a procedure up, such as the slip printer, pays
// nothing for them.
#pragma once

#include "core/cp950.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace qdx {

// A procedure's result: nothing, a text, a flag, a number, or bytes.
struct CallBytes { QByteArray bytes; };
using CallResult = std::variant<std::monostate, QString, bool, qint64, double, CallBytes>;

// The arguments of one call. It notes which it was asked for: the highest
// index read, or every one (count()), so that a test can hold each
// procedure's declared limit against what its code reads.
class CallArgs {
public:
    explicit CallArgs(QStringList args) : args_(std::move(args)) {}

    qsizetype count() const {
        readsAll_ = true;
        return args_.size();
    }
    bool has(qsizetype i) const {
        if (i + 1 > read_) read_ = i + 1;
        return i < args_.size();
    }
    QString str(qsizetype i, const QString& def = QString()) const { return has(i) ? args_.at(i) : def; }
    // Numbers and flags read leniently, as the suite's callers pass texts.
    qint64 integer(qsizetype i, qint64 def = 0) const;
    // A whole number for an int parameter: one beyond its range raises
    // QdxError 6 (Overflow) instead of arriving as a different number.
    int whole(qsizetype i, int def = 0) const;
    double number(qsizetype i, double def = 0) const;
    bool flag(qsizetype i, bool def = false) const;
    // Bytes given as hex pairs ("1B 40" or "1B40").
    QByteArray bytes(qsizetype i) const;

    // A by-reference argument's value after the call, printed as name=value.
    void setRef(const QString& name, const QString& value) { refs_.emplace_back(name, value); }
    void setRef(const QString& name, const QByteArray& bytes);
    const std::vector<std::pair<QString, QString>>& refs() const { return refs_; }

    // How many leading arguments the call read (the highest index asked
    // for, plus one), and whether it asked how many there are.
    qsizetype argumentsRead() const { return read_; }
    bool readAllArguments() const { return readsAll_; }

private:
    QStringList args_;
    mutable qsizetype read_ = 0;
    mutable bool readsAll_ = false;
    std::vector<std::pair<QString, QString>> refs_;
};

using CallFn = std::function<CallResult(CallArgs&)>;

// The most arguments a procedure's code reads, declared with its
// registration beside its usage text; qdxcall refuses a call with more.
// AnyNumberOfArgs for one that reads as many as it is given.
using ArgLimit = std::optional<qsizetype>;
inline constexpr ArgLimit AnyNumberOfArgs = std::nullopt;

struct CallEntry {
    CallFn fn;
    QString usage;   // argument names, for qdxcall --list
    ArgLimit most;
    // For a form procedure's bare name: the FORM.NAME it stands for.
    QString bareOf;
};

// The procedures by name; runs the registrations queued so far first.
//
// Registering a form's procedure FORM.NAME also registers NAME, the same
// procedure, while no other form holds a NAME and no module procedure of
// that name exists: a second form's NAME takes the bare name away again, a
// module procedure NAME replaces it. Names compare without letter case.
std::map<QString, CallEntry>& callRegistry();
void registerCall(const QString& name, const QString& usage, ArgLimit most, CallFn fn);
const CallEntry* findCall(const QString& name);
// The bare name of a form procedure ("PrintKPort" of "frmTMSlip.PrintKPort");
// empty for a module procedure's name.
QString bareCallName(const QString& name);

// Text of a result as qdxcall prints it.
QString formatCallResult(const CallResult& r);

// One module's registration function, queued as its library loads. Kept
// in static storage of the registering library; our libraries are never
// unloaded, so a queued function stays valid.
class CallRegistration {
public:
    explicit CallRegistration(void (*run)());
    CallRegistration(const CallRegistration&) = delete;
    CallRegistration& operator=(const CallRegistration&) = delete;

private:
    friend std::map<QString, CallEntry>& callRegistry();
    void (*run_)();
    CallRegistration* next_ = nullptr;
};

// Result helpers for registrations.
inline CallResult bytesResult(const Cp950Bytes& b) { return CallBytes{b.raw()}; }
inline CallResult bytesResult(const QByteArray& b) { return CallBytes{b}; }

} // namespace qdx

#define QDX_CALLS_CONCAT2(a, b) a##b
#define QDX_CALLS_CONCAT(a, b) QDX_CALLS_CONCAT2(a, b)
// Usage, in a module's calls file:
//   QDX_REGISTER_CALLS {
//       qdx::registerCall("GetFileName", "path", 1, [](qdx::CallArgs& a) -> qdx::CallResult {
//           return qdx::GetFileName(a.str(0)); });
//   }
// The body runs when the registry is first read, not when the library loads.
#define QDX_REGISTER_CALLS                                                              \
    static void QDX_CALLS_CONCAT(qdxRegisterCalls_, __LINE__)();                        \
    static ::qdx::CallRegistration QDX_CALLS_CONCAT(qdxCallsQueued_, __LINE__)(         \
        &QDX_CALLS_CONCAT(qdxRegisterCalls_, __LINE__));                                \
    static void QDX_CALLS_CONCAT(qdxRegisterCalls_, __LINE__)()
