#include "core/clock.h"

namespace qdx {

QDateTime Now() {
    const QByteArray fixed = qgetenv("QDX_NOW");
    if (!fixed.isEmpty()) {
        QDateTime t = QDateTime::fromString(QString::fromLatin1(fixed), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (t.isValid()) return t;
    }
    return QDateTime::currentDateTime();
}

} // namespace qdx
