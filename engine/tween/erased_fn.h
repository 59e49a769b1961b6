#pragma once
// Storage for one user callable (a getter or a setter of a tweened value) without
// std::function: callables of up to 24 bytes that are trivially copyable (lambdas capturing
// up to three pointers or numbers) live inline and cost no allocation; anything else is
// moved to the heap once, when the tween is made. Which callable type is stored is known
// only to the code that stored it (the tween's typed trampolines).

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine::detail {

class ErasedFn {
public:
    static constexpr std::size_t kInlineSize = 24;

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

    /// Destroys a heap-held callable (inline ones need nothing).
    void reset() {
        if (destroy_) destroy_(buffer_);
        destroy_ = nullptr;
    }

    template <class Fn>
    static constexpr bool fitsInline() {
        return sizeof(Fn) <= kInlineSize && alignof(Fn) <= alignof(void*) &&
               std::is_trivially_copyable_v<Fn> && std::is_trivially_destructible_v<Fn>;
    }

private:
    void take(ErasedFn& other) {
        // Inline content is trivially copyable and heap content is a pointer: both move as bytes.
        std::memcpy(buffer_, other.buffer_, kInlineSize);
        destroy_ = other.destroy_;
        other.destroy_ = nullptr;
    }

    // Small on purpose: the setter's copy sits in the per-frame record of every tween.
    alignas(void*) unsigned char buffer_[kInlineSize]{};
    void (*destroy_)(void*) = nullptr;
};

} // namespace engine::detail
