// The built programs as an installed tree holds them, for the tests of the
// qdx-home.conf beside them.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qdxtest {

// Every file of the build's bin folder in a folder of their own, beside
// which a test puts its qdx-home.conf. The programs and small files are
// copied, the libraries linked to by name: a hard link would change the
// ctime of the build's own files, which the drawn-face caches of tests
// running meanwhile hold as stamps.
class ProgramCopy {
public:
    ProgramCopy();
    bool ok() const { return ok_; }
    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    QString conf() const { return path(QStringLiteral("qdx-home.conf")); }
    // What a run left beside the programs.
    QStringList leftBehind() const;

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

} // namespace qdxtest
