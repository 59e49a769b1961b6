#pragma once
// The project's sorting layers: an ordered list of names; renderers in an earlier layer
// are drawn first (further back). Set once at start-up from the project settings;
// by default there is only "Default". A renderer naming a layer that is not in the list is
// drawn in "Default" (logged once per name and world).
//
// The list belongs to the current world (its RenderLists service); a world without one
// reads as only "Default".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    /// Replaces the list. Empty names and repeats are dropped; an empty list means {"Default"}.
    static void set(std::vector<std::string> names);
    static const std::vector<std::string>& names();
    /// Position of the layer in the list; an unknown name gives the position of "Default"
    /// (or 0 when the list has no "Default").
    static int indexOf(std::string_view name);
    /// Whether the name is in the list.
    static bool contains(std::string_view name);
    /// Changes on every set(), so callers can cache indexOf() results.
    static std::uint64_t generation();
};

} // namespace engine
