#pragma once
// XML documents read with pugixml. Character references and the predefined entities are
// resolved while parsing; a malformed document is refused with one message naming the
// file and the line of the fault.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace engine {

class XmlDocument {
public:
    /// Parses `text`; `file` names the document in messages. nullopt with
    /// "<file>:<line>: not well-formed XML (<reason>)" in `error` on a malformed document.
    static std::optional<XmlDocument> parse(std::string_view text, std::string_view file, std::string& error);

    /// The document element (an empty node for a document without one).
    pugi::xml_node root() const { return doc_->document_element(); }

    /// All text inside `node`, including that of nested elements, in document order. Runs of
    /// text made only of white space are dropped; any other run is kept whole, spaces included.
    static std::string textContent(const pugi::xml_node& node);

private:
    XmlDocument() : doc_(std::make_shared<pugi::xml_document>()) {}
    std::shared_ptr<pugi::xml_document> doc_;
};

} // namespace engine
