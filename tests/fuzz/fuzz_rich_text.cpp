// Rich-text markup of labels (colour, bold and italic tags) and colour text.

#include "engine/core/color.h"
#include "engine/text/rich_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    auto runs = engine::parseRichText(text);
    std::size_t total = 0;
    for (const auto& run : runs) total += run.text.size();
    if (total > text.size()) __builtin_trap(); // markup never adds text
    engine::Color c;
    (void)engine::parseHexColor(text, c);
    return 0;
}
