// Byte conversions through glibc iconv, without Qt: the one converter that
// CP950 text and the plain serial program both use.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iconv.h>
#include <string_view>

namespace qdx {

// One iconv descriptor; iconv_open is far dearer than a conversion of a
// slip line, so callers keep one per direction.
class IconvConverter {
public:
    IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvConverter() { if (valid()) iconv_close(cd_); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); return cd_; }

private:
    iconv_t cd_;
};

// Runs iconv over the whole input into `out` (a byte buffer with data(),
// size() and resize(): std::string or QByteArray); on a sequence it cannot
// convert it writes `replacement` and skips one input unit (a whole UTF-8
// character when `utf8Input`, else one byte). Without a converter the bytes
// are copied. Returns how many sequences were replaced.
template <typename Buffer>
std::size_t convertBytes(IconvConverter& conv, std::string_view in, std::string_view replacement, bool utf8Input, Buffer& out) {
    out.resize(0);
    if (in.empty()) return 0;
    if (!conv.valid()) {
        out.resize(in.size());
        std::memcpy(out.data(), in.data(), in.size());
        return 0;
    }
    std::size_t replaced = 0;
    iconv_t cd = conv.get();
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = static_cast<std::size_t>(out.size());
    auto grow = [&](std::size_t more) {
        const std::size_t used = static_cast<std::size_t>(dst - out.data());
        out.resize(out.size() * 2 + more);
        dst = out.data() + used;
        dstLeft = static_cast<std::size_t>(out.size()) - used;
    };
    while (srcLeft > 0) {
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            grow(0);
            continue;
        }
        // EILSEQ or EINVAL: replace one unit.
        ++replaced;
        std::size_t skip = 1;
        if (utf8Input) {
            const auto c = static_cast<unsigned char>(*src);
            skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (skip > srcLeft) skip = srcLeft;
        }
        src += skip;
        srcLeft -= skip;
        if (dstLeft < replacement.size()) grow(replacement.size());
        std::memcpy(dst, replacement.data(), replacement.size());
        dst += replacement.size();
        dstLeft -= replacement.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(dst - out.data());
    return replaced;
}

} // namespace qdx
