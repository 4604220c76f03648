#include "core/clock.h"

#include "core/lean/log_time.h"

namespace qdx {

QDateTime Now() {
    const QByteArray fixed = qgetenv("QDX_NOW");
    if (!fixed.isEmpty()) {
        // The same reading of the fixed clock as the plain serial program's.
        if (const auto t = parseLogTime(std::string_view(fixed.constData(), static_cast<size_t>(fixed.size())))) {
            const QDateTime at(QDate(t->year, t->month, t->day), QTime(t->hour, t->minute, t->second));
            if (at.isValid()) return at;
        }
    }
    return QDateTime::currentDateTime();
}

} // namespace qdx
