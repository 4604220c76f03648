#include "core/call_modules.h"

#include "core/lean/text_lines.h"
#include "core/log.h"
#include "core/own_library.h"
#include "core/regular_file.h"
#include "core/safe_file.h"

#include <string_view>

#include <map>
#include <set>

namespace qdx {
namespace {

// name -> library file, read once.
const std::map<QString, QString>& moduleTable() {
    static const std::map<QString, QString> table = [] {
        std::map<QString, QString> t;
        // Read as every file of the programs is read; one that is there but
        // cannot be read is named in a record, and no procedure is found
        // through it.
        const QString path = callModuleTablePath();
        const FileRead read = readRegularFile(path);
        if (!read.ok()) {
            if (read.status != FileRead::Status::Missing) LogError(QStringLiteral("qdxcall_ModuleTable"), fileReadError(read, path));
            return t;
        }
        forEachTextLine(std::string_view(read.bytes.constData(), size_t(read.bytes.size())), [&t](const TextLine& line) {
            const QList<QByteArray> cells = QByteArray(line.text.data(), qsizetype(line.text.size())).trimmed().split('\t');
            if (cells.size() == 2) t[QString::fromUtf8(cells.at(0))] = QString::fromUtf8(cells.at(1));
        });
        return t;
    }();
    return table;
}

} // namespace

QString callModuleTablePath() { return ownLibraryFolder() + QStringLiteral("/qdxcall.modules"); }

const CallEntry* findOrLoadCall(const QString& name, QString* why) {
    const CallEntry* e = findCall(name);
    if (e && e->bareOf.isEmpty()) return e;
    // Not known yet, or a form's bare name: every library holding a
    // procedure of that name (or a form's procedure of it) comes in first,
    // so that a form or module procedure not loaded yet still takes the
    // bare name away.
    for (const auto& [known, library] : moduleTable()) {
        if (known.compare(name, Qt::CaseInsensitive) != 0 && bareCallName(known).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!loadOwnLibrary(library, why)) return nullptr;
    }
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
    // Each name goes to the library that added it, or that last changed
    // what a bare name stands for; a bare name taken away by a later
    // library is left out.
    std::map<QString, QString> owner;
    for (const QString& library : libraries) {
        std::map<QString, QString> before;
        for (const auto& [name, entry] : callRegistry()) before[name] = entry.bareOf;
        if (!loadOwnLibrary(library, why)) return false;
        for (const auto& [name, entry] : callRegistry()) {
            const auto it = before.find(name);
            if (it == before.end() || it->second != entry.bareOf) owner[name] = library;
        }
    }
    QByteArray text;
    for (const auto& [name, library] : owner)
        if (callRegistry().count(name)) text += name.toUtf8() + '\t' + library.toUtf8() + '\n';
    try {
        writeWholeFile(path, text);
    } catch (const QdxError& e) {
        if (why) *why = e.description();
        return false;
    }
    return true;
}

} // namespace qdx
