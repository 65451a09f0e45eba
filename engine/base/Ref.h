// Intrusive reference counting: Ref is the base of every shared engine object, RefPtr<T> the owning
// handle.
//
// Ownership rules:
//   - A fresh object starts with a count of zero; the first RefPtr (usually the one `create()` returns)
//     takes it to one. An object is deleted when its count drops back to zero.
//   - A parent node owns its children, a running action or timer owns its target while it runs, and
//     "retained" lists hold RefPtr. Game members that point into the scene graph are plain pointers.
//   - Counts are not atomic: retain and release on the main thread only. Worker threads may create an
//     object and hand it over through the main-thread task queue before anyone else sees it.
#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace stage {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++referenceCount_; }
    void release() {
        assert(referenceCount_ > 0 && "release() of an object nobody retains");
        if (--referenceCount_ == 0) delete this;
    }
    unsigned getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;
    virtual ~Ref() = default;

private:
    unsigned referenceCount_ = 0;
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : ptr_(p) { if (ptr_) ptr_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.ptr_) {}
    RefPtr(RefPtr&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& o) noexcept : ptr_(o.detach()) {}
    ~RefPtr() { if (ptr_) ptr_->release(); }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(ptr_, o.ptr_);
        return *this;
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    operator T*() const { return ptr_; }

    void reset(T* p = nullptr) { *this = RefPtr(p); }
    // Gives up ownership without releasing; the caller now holds the count.
    T* detach() { return std::exchange(ptr_, nullptr); }

private:
    T* ptr_ = nullptr;
};

// Allocates and takes ownership in one step: makeRef<Sprite>() instead of RefPtr<Sprite>(new Sprite).
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// The two-step creation the engine's node classes follow: allocate, then init(); a failed init()
// deletes the object and yields null.
template <class T, class... Args>
RefPtr<T> createWithInit(Args&&... args) {
    RefPtr<T> obj(new T());
    if (!obj->init(std::forward<Args>(args)...)) return nullptr;
    return obj;
}

}  // namespace stage
