#include "engine/render/sorting_layers.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"

namespace engine {
namespace {
struct State {
    std::vector<std::string> names{"Default"};
    std::set<std::string, std::less<>> reported;
    std::uint64_t generation = 1;
};
State& state() {
    static State s;
    return s;
}
} // namespace

void SortingLayers::set(std::vector<std::string> names) {
    auto& s = state();
    s.names.clear();
    for (auto& n : names)
        if (!n.empty() && std::find(s.names.begin(), s.names.end(), n) == s.names.end()) s.names.push_back(std::move(n));
    if (s.names.empty()) s.names.push_back("Default");
    s.reported.clear();
    ++s.generation;
}

const std::vector<std::string>& SortingLayers::names() { return state().names; }

bool SortingLayers::contains(std::string_view name) {
    auto& n = state().names;
    return std::find(n.begin(), n.end(), name) != n.end();
}

int SortingLayers::indexOf(std::string_view name) {
    auto& s = state();
    for (std::size_t i = 0; i < s.names.size(); ++i)
        if (s.names[i] == name) return static_cast<int>(i);
    if (s.reported.insert(std::string(name)).second)
        Log::error("render: no sorting layer \"{}\"; drawing it in \"Default\"", name);
    for (std::size_t i = 0; i < s.names.size(); ++i)
        if (s.names[i] == "Default") return static_cast<int>(i);
    return 0;
}

std::uint64_t SortingLayers::generation() { return state().generation; }

} // namespace engine
