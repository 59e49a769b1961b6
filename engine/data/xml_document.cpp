#include "engine/data/xml_document.h"

#include <algorithm>

#include <fmt/format.h>

namespace engine {
namespace {

bool onlyWhiteSpace(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Walks the subtree in document order without recursion: a catalogue entry nested a
// hundred thousand elements deep must not run out of stack.
void appendText(const pugi::xml_node& top, std::string& out) {
    pugi::xml_node node = top.first_child();
    while (node) {
        switch (node.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata: {
            std::string_view run = node.value();
            if (!onlyWhiteSpace(run)) out.append(run);
            break;
        }
        case pugi::node_element:
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
            break;
        default: break; // comments, processing instructions
        }
        // Next in document order: the next sibling, else that of the nearest parent below top.
        while (node != top && !node.next_sibling()) node = node.parent();
        node = node == top ? pugi::xml_node() : node.next_sibling();
    }
}

} // namespace

std::optional<XmlDocument> XmlDocument::parse(std::string_view text, std::string_view file, std::string& error) {
    XmlDocument doc;
    // parse_ws_pcdata keeps white-space-only runs so that textContent decides about them;
    // escapes (character references and entities) are resolved by the default flags.
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result result = doc.doc_->load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!result) {
        const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, result.offset));
        const std::size_t upTo = std::min(offset, text.size());
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(upTo), '\n');
        error = fmt::format("{}:{}: not well-formed XML ({})", file, line, result.description());
        return std::nullopt;
    }
    return doc;
}

std::string XmlDocument::textContent(const pugi::xml_node& node) {
    std::string out;
    appendText(node, out);
    return out;
}

} // namespace engine
