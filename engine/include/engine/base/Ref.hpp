#pragma once
// Intrusive reference counting. Engine objects start with a count of zero; a Ptr<T>
// holds one reference. Factories hand back a Ptr<T> (null when set-up failed), so
// ownership is never passed through a raw `new`.
#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace eng {

class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() const { ++refs_; }
    // Destroys the object when the last reference goes.
    void release() const {
        assert(refs_ > 0 && "release() without a matching retain()");
        if (--refs_ == 0) delete this;
    }
    int refCount() const { return refs_; }

  private:
    mutable int refs_ = 0;
};

template <class T>
class Ptr {
  public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    // Adopts a raw pointer by taking a new reference (the object may already be owned elsewhere).
    explicit Ptr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(const Ptr<U>& o) : Ptr(static_cast<T*>(o.get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(Ptr<U>&& o) noexcept : p_(o.detach()) {}
    ~Ptr() { reset(); }

    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }
    // Gives up the reference without releasing it; the caller now owns it.
    T* detach() { return std::exchange(p_, nullptr); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Only a pointer that is held converts: a temporary's object may die with it, so
    // `Node* n = Sprite::create()` does not compile (hold the Ptr, or use get() on purpose).
    operator T*() const& { return p_; }
    operator T*() const&& = delete;

  private:
    T* p_ = nullptr;
};

// Makes a new reference-counted object, owned by the returned pointer.
template <class T, class... Args>
Ptr<T> make(Args&&... args) {
    return Ptr<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U>
Ptr<T> ptr_cast(const Ptr<U>& p) {
    return Ptr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace eng
