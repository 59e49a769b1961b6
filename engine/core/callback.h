#pragma once
// Bound callbacks: a receiver and a handler. A callback bound to a scene object or
// component is skipped once that receiver is destroyed. Two callbacks compare equal when
// they have the same receiver and the same handler, so a subscriber can unsubscribe with a
// freshly bound copy of what it subscribed.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/guard.h"
#include "engine/core/object.h"

namespace engine {

template <class... Args>
class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}

    /// Bound to a receiver that is a scene object or component: skipped once it is destroyed.
    template <class R>
        requires std::is_base_of_v<Object, R>
    Callback(R* receiver, void (R::*method)(Args...)) {
        if (!receiver) return;
        owner_ = Handle<const Object>(receiver);
        bindMember(receiver, method);
    }

    /// Bound to any other receiver, which must outlive the callback.
    template <class R>
        requires(!std::is_base_of_v<Object, R>)
    Callback(R* receiver, void (R::*method)(Args...)) {
        if (!receiver) return;
        bindMember(receiver, method);
    }

    /// A plain function or lambda. It equals only copies of itself.
    template <class F>
        requires(std::is_invocable_v<F&, Args...> && !std::is_same_v<std::decay_t<F>, Callback> &&
                 !std::is_same_v<std::decay_t<F>, std::nullptr_t>)
    Callback(F&& f) : fn_(std::forward<F>(f)) {
        static int counter = 0;
        receiver_ = &counter;
        ++serial();
        std::memcpy(handler_.data(), &serial(), sizeof(long));
    }

    /// A plain function bound to a receiver's lifetime: skipped once `owner` is destroyed.
    template <class F>
    static Callback owned(const Object* owner, F&& f) {
        Callback c(std::forward<F>(f));
        c.owner_ = Handle<const Object>(owner);
        return c;
    }

    /// The scene object or component the callback is bound to, while it lives; else nullptr.
    const Object* receiver() const { return owner_.get(); }

    /// Set, and its receiver (if it has one to watch) is still alive.
    bool valid() const { return isSet() && (!owner_.wasSet() || owner_.get()); }
    explicit operator bool() const { return isSet(); }

    /// Calls the handler unless the callback is unset or its receiver is destroyed.
    void operator()(Args... args) const {
        if (!valid()) return;
        if (member_)
            member_(*this, std::forward<Args>(args)...);
        else
            fn_(std::forward<Args>(args)...);
    }

    bool operator==(const Callback& o) const {
        if (!isSet() || !o.isSet()) return !isSet() && !o.isSet();
        return receiver_ == o.receiver_ && handlerType_ == o.handlerType_ && handler_ == o.handler_;
    }

private:
    // A bound method is kept as its receiver and method pointer, called through a plain
    // function pointer: binding and calling never allocate.
    template <class R, class M>
    void bindMember(R* receiver, M method) {
        static_assert(sizeof(M) <= sizeof(handler_));
        receiver_ = static_cast<const void*>(receiver);
        handlerType_ = &typeid(M);
        std::memcpy(handler_.data(), &method, sizeof(M));
        member_ = [](const Callback& self, Args... a) {
            M m;
            std::memcpy(&m, self.handler_.data(), sizeof(M));
            (static_cast<R*>(const_cast<void*>(self.receiver_))->*m)(std::forward<Args>(a)...);
        };
    }
    bool isSet() const { return member_ != nullptr || static_cast<bool>(fn_); }
    static long& serial() {
        static long s = 0;
        return s;
    }

    std::function<void(Args...)> fn_;
    void (*member_)(const Callback&, Args...) = nullptr;
    Handle<const Object> owner_; // the receiver to watch, if it is a scene object or component
    const void* receiver_ = nullptr;
    const std::type_info* handlerType_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> handler_{};
};

/// An ordered list of callbacks. Subscribing appends (twice subscribed, twice called);
/// unsubscribing removes the last equal entry. Invoking calls the entries as they were when
/// the invocation began: changes made from inside a handler apply from the next invocation.
/// Every entry is called through guarded(): an exception from one receiver is logged with
/// the receiver's name and the later entries still run. Invoking never allocates.
template <class... Args>
class CallbackList {
public:
    using Entry = Callback<Args...>;

    void subscribe(const Entry& c) {
        if (!c) return;
        auto next = std::make_shared<std::vector<Entry>>(*entries_);
        next->push_back(c);
        entries_ = std::move(next);
    }
    void unsubscribe(const Entry& c) {
        if (!c) return;
        for (auto i = entries_->size(); i-- > 0;) {
            if ((*entries_)[i] == c) {
                auto next = std::make_shared<std::vector<Entry>>(*entries_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                entries_ = std::move(next);
                return;
            }
        }
    }
    CallbackList& operator+=(const Entry& c) {
        subscribe(c);
        return *this;
    }
    CallbackList& operator-=(const Entry& c) {
        unsubscribe(c);
        return *this;
    }
    void invoke(Args... args) const {
        auto snapshot = entries_; // keeps the entries alive even if a handler changes the list
        for (const auto& e : *snapshot) guarded(e.receiver(), "callback", [&] { e(args...); });
    }
    void operator()(Args... args) const { invoke(args...); }
    std::size_t size() const { return entries_->size(); }
    bool empty() const { return entries_->empty(); }
    /// Whether the last entry equals `c` (a subscriber that keeps a run of receivers behind
    /// one entry asks this before it adds to the run).
    bool endsWith(const Entry& c) const { return !entries_->empty() && entries_->back() == c; }
    void clear() { entries_ = std::make_shared<std::vector<Entry>>(); }

private:
    std::shared_ptr<const std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
};

} // namespace engine
