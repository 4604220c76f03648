// Control characters shown in a log line: \n, \r, \t, else \xHH (C0, DEL
// and the C1 range U+0080..U+009F); everything else stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace qdx {

// UTF-8 in, UTF-8 out.
std::string escapeControlsUtf8(std::string_view utf8);

} // namespace qdx
