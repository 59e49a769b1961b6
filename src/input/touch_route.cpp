/*
 * Delivers one list entry's event to just the receivers it concerns. Entries stay in subscription
 * order, while two indexes find their positions by object name and by receiver. dispatch merges
 * both lookups, then calls the handlers in order. Removal only empties an entry, and rebuild later
 * compacts the entries and renews the indexes.
 */
#include "src/input/touch_route.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "src/input/touch_dispatcher.h"
#include "src/input/touch_hit.h"

TouchRoute::TouchRoute(TouchDispatcher& dispatcher, TouchEventList& list)
    : dispatcher_(&dispatcher), list_(&list), renames_(engine::GameObject::renames()) {}

void TouchRoute::index(std::uint32_t i) {
    Entry& e = entries_[i];
    byName_[e.name].push_back(i);
    byReceiver_[e.handler.receiver()].push_back(i);
}

void TouchRoute::add(const engine::GameObject& on, TouchEventCallback handler) {
    if (!handler) return;
    // Positions must not shift while a dispatch is using them, so the sweep waits until none runs.
    if (depth_ == 0 && entries_.size() >= nextSweep_) rebuild();
    entries_.push_back({std::move(handler), &on, on.name()});
    index(static_cast<std::uint32_t>(entries_.size() - 1));
}

bool TouchRoute::remove(const TouchEventCallback& handler) {
    for (auto i = entries_.size(); i-- > 0;) {
        if (!entries_[i].handler || !(entries_[i].handler == handler)) continue;
        // Erasing here would shift the later positions that both indexes and a running dispatch
        // refer to.
        entries_[i].handler = nullptr; // the indexes skip it until the next rebuild
        ++dead_;
        return true;
    }
    return false;
}

void TouchRoute::rebuild() {
    std::erase_if(entries_, [](const Entry& e) { return !e.handler.valid() || !e.on; });
    byName_.clear();
    byReceiver_.clear();
    for (Entry& e : entries_) e.name = e.on->name();
    for (std::uint32_t i = 0; i < entries_.size(); ++i) index(i);
    dead_ = 0;
    // Doubling keeps sweeps rare as the run grows: 100 survivors put the next one at 200 entries,
    // 20 put it at 64.
    nextSweep_ = std::max<std::size_t>(64, 2 * entries_.size());
    renames_ = engine::GameObject::renames();
}

void TouchRoute::dispatch(int fingerId, glm::vec2 position) {
    // Rebuilds after a rename, or once more than half the entries are removed: of 10 entries, 6
    // removed trigger it, 5 do not.
    if (depth_ == 0 && (renames_ != engine::GameObject::renames() || 2 * dead_ > entries_.size())) rebuild();
    if (entries_.empty()) return;

    // The receivers on the object under the contact, then those that hold its finger.
    const std::size_t from = called_.size();
    const engine::RaycastHit2D hit = touch::pointQuery(position);
    if (const engine::GameObject* under = hit ? hit.gameObject() : nullptr)
        if (auto it = byName_.find(under->name()); it != byName_.end()) called_.insert(called_.end(), it->second.begin(), it->second.end());
    dispatcher_->forEachHolder(fingerId, [&](const engine::Object* holder) {
        if (auto it = byReceiver_.find(holder); it != byReceiver_.end())
            called_.insert(called_.end(), it->second.begin(), it->second.end());
    });
    const std::size_t to = called_.size();
    if (to - from > 1) {
        // In subscription order, and a receiver both under the contact and holding its finger once.
        const auto first = called_.begin() + static_cast<std::ptrdiff_t>(from), last = called_.begin() + static_cast<std::ptrdiff_t>(to);
        // Positions follow subscription order, so 2, 5 from the name and 0, 5 from the holder
        // become 0, 2, 5.
        std::sort(first, last);
        called_.erase(std::unique(first, last), last);
    }

    ++depth_;
    const std::size_t end = called_.size();
    for (std::size_t k = from; k < end; ++k) {
        const Entry& e = entries_[called_[k]];
        // An earlier handler in this loop may have removed this entry or destroyed its receiver.
        if (!e.handler.valid()) continue;
        engine::guarded(e.handler.receiver(), "callback", [&] { e.handler(fingerId, position); });
    }
    --depth_;
    called_.resize(from);
}
