#include "engine/text/plain_text.h"

#include <utf8proc.h>

namespace engine {
namespace {

void appendCodepoint(std::string& out, utf8proc_int32_t c) {
    utf8proc_uint8_t buffer[4];
    const auto n = utf8proc_encode_char(c, buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

} // namespace

std::string plainText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t c = 0;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
        if (n < 0) {
            appendCodepoint(out, 0xFFFD);
            n = 1; // step over the one bad byte and try again from the next
        } else if (c == '\n') {
            out.push_back('\n');
        } else if (c == '\r') {
            // "\r\n" and a lone "\r" are both one line break.
            if (!(left > 1 && p[1] == '\n')) out.push_back('\n');
        } else if (c == '\t') {
            out.append("    ");
        } else {
            const auto category = utf8proc_category(c);
            const bool control = category == UTF8PROC_CATEGORY_CC;
            // Format characters such as the bidirectional overrides could reorder what is shown.
            const bool format = category == UTF8PROC_CATEGORY_CF && c != 0x200D;
            if (!control && !format) appendCodepoint(out, c);
        }
        p += n;
        left -= n;
    }
    return out;
}

} // namespace engine
