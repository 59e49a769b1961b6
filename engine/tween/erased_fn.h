#pragma once
// Storage for one user callable (a getter or a setter of a tweened value) without
// std::function: callables that are small and trivially copyable (lambdas capturing a few
// pointers or numbers) live inline and cost no allocation; anything else is moved to the
// heap once, when the tween is made.

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine::detail {

class ErasedFn {
public:
    static constexpr std::size_t kInlineSize = 32;

    ErasedFn() = default;
    ErasedFn(const ErasedFn&) = delete;
    ErasedFn& operator=(const ErasedFn&) = delete;
    ErasedFn(ErasedFn&& other) noexcept { take(other); }
    ErasedFn& operator=(ErasedFn&& other) noexcept {
        if (this != &other) {
            reset();
            take(other);
        }
        return *this;
    }
    ~ErasedFn() { reset(); }

    template <class F>
    void assign(F&& f) {
        using Fn = std::decay_t<F>;
        reset();
        if constexpr (fitsInline<Fn>()) {
            ::new (static_cast<void*>(buffer_)) Fn(std::forward<F>(f));
        } else {
            Fn* heap = new Fn(std::forward<F>(f));
            std::memcpy(buffer_, &heap, sizeof heap);
            destroy_ = [](void* storage) {
                Fn* p;
                std::memcpy(&p, storage, sizeof p);
                delete p;
            };
        }
        set_ = true;
    }

    /// The stored callable of type F (which must be the type given to assign). Callables
    /// may keep state between calls, so this gives mutable access.
    template <class F>
    F& get() const {
        if constexpr (fitsInline<F>()) {
            return *std::launder(reinterpret_cast<F*>(const_cast<unsigned char*>(buffer_)));
        } else {
            F* p;
            std::memcpy(&p, buffer_, sizeof p);
            return *p;
        }
    }

    explicit operator bool() const { return set_; }

    void reset() {
        if (destroy_) destroy_(buffer_);
        destroy_ = nullptr;
        set_ = false;
    }

    template <class Fn>
    static constexpr bool fitsInline() {
        return sizeof(Fn) <= kInlineSize && alignof(Fn) <= alignof(std::max_align_t) &&
               std::is_trivially_copyable_v<Fn> && std::is_trivially_destructible_v<Fn>;
    }

private:
    void take(ErasedFn& other) {
        // Inline content is trivially copyable and heap content is a pointer: both move as bytes.
        std::memcpy(buffer_, other.buffer_, kInlineSize);
        destroy_ = other.destroy_;
        set_ = other.set_;
        other.destroy_ = nullptr;
        other.set_ = false;
    }

    alignas(std::max_align_t) unsigned char buffer_[kInlineSize]{};
    void (*destroy_)(void*) = nullptr;
    bool set_ = false;
};

} // namespace engine::detail
