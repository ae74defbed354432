#pragma once
// Entities and components are objects that scene references may name. A reference turns null
// once its object is destroyed, so "does it still exist" is a plain test.

#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    std::weak_ptr<const void> lifeToken() const { return alive_; }

  private:
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// Raised when a script uses a reference whose object is gone or was never set; the engine
// logs it against the script and goes on with the next one.
class MissingReference : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A non-owning reference that knows when its object has been destroyed.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(T* object) : object_(object) { // NOLINT: references are set from plain pointers
        if (object)
            token_ = object->lifeToken();
    }
    Ref(T& object) : Ref(&object) {} // NOLINT

    // The object, or nullptr when unset or destroyed.
    T* get() const { return token_.expired() ? nullptr : object_; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }
    // True when the reference was set at some time, even if its object is gone.
    bool wasSet() const { return object_ != nullptr; }

  private:
    T& deref() const {
        T* p = get();
        if (!p)
            throw MissingReference(object_ ? "reference to a destroyed object"
                                           : "reference not set");
        return *p;
    }
    T* object_ = nullptr;
    std::weak_ptr<const void> token_;
};

} // namespace platform
