// The privacy-policy viewer's handling of the body a web server sends: what is shown is
// valid UTF-8 without control characters other than line breaks.

#include <utf8proc.h>

#include "fuzz_support.h"
#include "engine/text/plain_text.h"
#include "src/app/main_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const std::string shown = engine::plainText(fuzz::text(data, size));
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(shown.data());
    for (utf8proc_ssize_t at = 0, n = static_cast<utf8proc_ssize_t>(shown.size()); at < n;) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t step = utf8proc_iterate(p + at, n - at, &c);
        if (step <= 0) __builtin_trap(); // not valid UTF-8
        if ((c < 0x20 && c != '\n') || c == 0x7f) __builtin_trap(); // a control character shown
        at += step;
    }
    return 0;
}
