// Weak references to scene objects and components that read as none once the target is gone.
#pragma once

#include <cstddef>
#include <memory>

namespace eng {

// The life token of a scene object or component. Destroying the owner drops the token, and
// every Ref taken from it reads as none from then on, even before the memory is freed. The
// token is made when the first Ref is taken: most parts of a scene are never referred to.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  std::weak_ptr<char> token() {
    if (!alive_) return {};
    if (!token_) token_ = std::make_shared<char>(0);
    return token_;
  }
  bool alive() const { return alive_; }
  void end() {
    alive_ = false;
    token_.reset();
  }

 private:
  std::shared_ptr<char> token_;
  bool alive_ = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) token_ = p->lifetime().token();
  }
  template <class U>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace eng
