#pragma once
// GameJSON<T>: any JSON text resource of the shape {version, name, elements} read into
// typed elements (T lists its members as in engine/data/json_record.h).

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "src/localisation/json_frames.h"

namespace Helpers {

template <class T>
class GameJSON {
public:
    /// Reads the resource at `path` (every ".json" in it is removed: resources have no
    /// extension). Throws std::runtime_error naming the path when it is missing or does not
    /// fit the shape.
    explicit GameJSON(std::string path) {
        std::string resource = withoutJsonExtension(std::move(path));
        auto text = engine::Resources::loadText(resource);
        if (!text) throw std::runtime_error("GameJSON: no text resource \"" + resource + "\"");
        std::string error;
        auto frame = engine::readJsonRecord<GeneralJsonFrame<T>>(*text, resource, error);
        if (!frame) throw std::runtime_error("GameJSON: " + error);
        dataText = std::move(*text);
        json = std::move(*frame);
    }

    void print() const { engine::Log::info("{}", dataText); }
    const std::string& getName() const { return json.name; }
    const std::string& getVersion() const { return json.version; }
    const std::vector<T>& getElements() const { return json.elements; }
    /// Throws std::out_of_range past the last element.
    const T& getElement(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= json.elements.size())
            throw std::out_of_range("GameJSON: element " + std::to_string(index) + " of " +
                                    std::to_string(json.elements.size()));
        return json.elements[static_cast<std::size_t>(index)];
    }

    std::string dataText;
    GeneralJsonFrame<T> json;

private:
    static std::string withoutJsonExtension(std::string path) {
        for (std::size_t at; (at = path.find(".json")) != std::string::npos;) path.erase(at, 5);
        return path;
    }
};

} // namespace Helpers
