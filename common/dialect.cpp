#include "common/dialect.h"

namespace qdx {

QString DateQuote;

} // namespace qdx
