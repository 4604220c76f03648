#include "core/calls.h"

#include "core/run_error.h"
#include "core/val.h"

#include <limits>
#include <mutex>
#include <set>

namespace qdx {

qint64 CallArgs::integer(qsizetype i, qint64 def) const {
    if (!has(i) || args_.at(i).trimmed().isEmpty()) return def;
    return truncToInt64(Val(args_.at(i)));
}

int CallArgs::whole(qsizetype i, int def) const {
    const qint64 v = integer(i, def);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw QdxError(ErrOverflow, QStringLiteral("Overflow (argument %1 = %2)").arg(i + 1).arg(args_.at(i).trimmed()));
    return static_cast<int>(v);
}

double CallArgs::number(qsizetype i, double def) const {
    if (!has(i) || args_.at(i).trimmed().isEmpty()) return def;
    return Val(args_.at(i));
}

bool CallArgs::flag(qsizetype i, bool def) const {
    if (!has(i) || args_.at(i).trimmed().isEmpty()) return def;
    const QString u = args_.at(i).trimmed().toUpper();
    if (u == QLatin1String("TRUE") || u == QLatin1String("Y") || u == QLatin1String("YES")) return true;
    if (u == QLatin1String("FALSE") || u == QLatin1String("N") || u == QLatin1String("NO")) return false;
    return Val(u) != 0;
}

QByteArray CallArgs::bytes(qsizetype i) const {
    QString s = str(i);
    s.remove(u' ');
    return QByteArray::fromHex(s.toLatin1());
}

void CallArgs::setRef(const QString& name, const QByteArray& bytes) { setRef(name, hexPairs(bytes)); }

namespace {

// Registration functions queued by loaded libraries and not yet run, in
// load order. Plain pointers, set before any constructor runs, so a library
// may queue from its static initialisers whatever the order of start-up.
constinit CallRegistration* queuedHead = nullptr;
constinit CallRegistration** queuedTail = &queuedHead;
constinit bool registering = false;
// Loading ran the registrations one library at a time; the queue keeps
// that: a library loading on one thread and a first lookup on another never
// see it half done. Recursive, as a registration may read the registry.
constinit std::recursive_mutex queueLock;

// Who holds each bare name, by the name in lower case.
struct BareName {
    std::set<QString> forms;   // the FORM.NAME procedures
    QString key;               // the registry key of the bare entry, empty when none
    bool module = false;       // a module procedure of that name
};
std::map<QString, BareName>& bareNames() {
    static std::map<QString, BareName> names;
    return names;
}

// After FORM.NAME was (re)registered: NAME stands for it while it is the
// only one of its name.
void formProcedureRegistered(std::map<QString, CallEntry>& registry, const QString& name) {
    const QString bare = bareCallName(name);
    BareName& b = bareNames()[bare.toLower()];
    b.forms.insert(name);
    if (b.module) return;
    if (b.forms.size() == 1) {
        if (b.key.isEmpty()) b.key = bare;
        CallEntry entry = registry.at(name);
        entry.bareOf = name;
        registry[b.key] = std::move(entry);
    } else if (!b.key.isEmpty()) {
        registry.erase(b.key);
        b.key.clear();
    }
}

// A module procedure NAME takes the bare name from any form.
void moduleProcedureRegistered(std::map<QString, CallEntry>& registry, const QString& name) {
    BareName& b = bareNames()[name.toLower()];
    b.module = true;
    if (!b.key.isEmpty() && b.key != name) registry.erase(b.key);
    b.key.clear();
}

} // namespace

QString bareCallName(const QString& name) {
    const qsizetype dot = name.indexOf(u'.');
    return dot > 0 && dot + 1 < name.size() ? name.mid(dot + 1) : QString();
}

CallRegistration::CallRegistration(void (*run)()) : run_(run) {
    std::lock_guard hold(queueLock);
    *queuedTail = this;
    queuedTail = &next_;
}

std::map<QString, CallEntry>& callRegistry() {
    static std::map<QString, CallEntry> registry;
    std::lock_guard hold(queueLock);
    // A registration function may itself read the registry (to chain onto a
    // procedure registered before it): it sees what is registered so far,
    // as when every registration ran at load.
    if (!registering && queuedHead) {
        registering = true;
        struct Done { ~Done() { registering = false; } } done;
        while (CallRegistration* next = queuedHead) {
            queuedHead = next->next_;
            if (!queuedHead) queuedTail = &queuedHead;
            next->run_();
        }
    }
    return registry;
}

void registerCall(const QString& name, const QString& usage, ArgLimit most, CallFn fn) {
    auto& registry = callRegistry();
    std::lock_guard hold(queueLock);
    registry[name] = CallEntry{std::move(fn), usage, most, QString()};
    if (bareCallName(name).isEmpty())
        moduleProcedureRegistered(registry, name);
    else
        formProcedureRegistered(registry, name);
}

const CallEntry* findCall(const QString& name) {
    auto& r = callRegistry();
    auto it = r.find(name);
    if (it != r.end()) return &it->second;
    // Procedure names are not case-sensitive in the suite's scripts.
    for (auto& [k, v] : r)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

QString formatCallResult(const CallResult& r) {
    struct Visitor {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(const QString& s) const { return s; }
        QString operator()(bool b) const { return b ? QStringLiteral("True") : QStringLiteral("False"); }
        QString operator()(qint64 n) const { return QString::number(n); }
        QString operator()(double d) const { return QString::number(d, 'g', 15); }
        QString operator()(const CallBytes& b) const { return hexPairs(b.bytes); }
    };
    return std::visit(Visitor{}, r);
}

} // namespace qdx
