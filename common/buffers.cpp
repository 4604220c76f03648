/*
 * Defines the shared buffers, which start empty and at zero.
 */
#include "common/buffers.h"

namespace qdx {

QString SQLText;
QString TmpValue;
qint64 RecsAffected = 0;

} // namespace qdx
