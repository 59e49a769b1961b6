// XML documents (the text catalogue's format): parsed, and every element's text gathered.

#include <vector>

#include "engine/data/xml_document.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    std::string error;
    auto doc = engine::XmlDocument::parse(fuzz::text(data, size), "fuzz.xml", error);
    if (!doc) return 0;
    // Every element, breadth first (no recursion of our own), and its text.
    std::vector<pugi::xml_node> level{doc->root()}, next;
    for (int depth = 0; depth < 64 && !level.empty(); ++depth) {
        next.clear();
        for (const pugi::xml_node& n : level) {
            (void)engine::XmlDocument::textContent(n);
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) next.push_back(c);
        }
        level.swap(next);
    }
    return 0;
}
