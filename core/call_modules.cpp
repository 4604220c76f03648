#include "core/call_modules.h"

#include "core/own_library.h"

#include <QFile>
#include <QSaveFile>

#include <map>
#include <set>

namespace qdx {
namespace {

// name -> library file, read once.
const std::map<QString, QString>& moduleTable() {
    static const std::map<QString, QString> table = [] {
        std::map<QString, QString> t;
        QFile f(callModuleTablePath());
        if (!f.open(QIODevice::ReadOnly)) return t;
        while (!f.atEnd()) {
            const QList<QByteArray> cells = f.readLine().trimmed().split('\t');
            if (cells.size() == 2) t[QString::fromUtf8(cells.at(0))] = QString::fromUtf8(cells.at(1));
        }
        return t;
    }();
    return table;
}

} // namespace

QString callModuleTablePath() { return ownLibraryFolder() + QStringLiteral("/qdxcall.modules"); }

const CallEntry* findOrLoadCall(const QString& name, QString* why) {
    if (const CallEntry* e = findCall(name)) return e;
    const auto& table = moduleTable();
    const auto it = table.find(name);
    if (it == table.end()) return nullptr;
    if (!loadOwnLibrary(it->second, why)) return nullptr;
    return findCall(name);
}

QStringList loadAllCallModules() {
    std::set<QString> libraries;
    for (const auto& [name, library] : moduleTable()) libraries.insert(library);
    QStringList failed;
    for (const QString& library : libraries) {
        QString why;
        if (!loadOwnLibrary(library, &why)) failed.append(library + QStringLiteral(": ") + why);
    }
    return failed;
}

bool writeCallModuleTable(const QString& path, const QStringList& libraries, QString* why) {
    QByteArray text;
    for (const QString& library : libraries) {
        std::set<QString> before;
        for (const auto& [name, entry] : callRegistry()) before.insert(name);
        if (!loadOwnLibrary(library, why)) return false;
        for (const auto& [name, entry] : callRegistry())
            if (!before.count(name)) text += name.toUtf8() + '\t' + library.toUtf8() + '\n';
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        if (why) *why = f.errorString();
        return false;
    }
    return true;
}

} // namespace qdx
