#pragma once
// The cached instance of a script type that a scene holds one of: the carousel's cards and drag
// area find their row through it.

#include "platform/log.h"
#include "platform/scene/registry.h"
#include "platform/scene/world.h"

#include <string>

namespace game {

// T names itself for the error below with `static constexpr const char* typeName`.
template <class T> class Singleton : public platform::Component {
  public:
    // The cached instance, found first if there is none or it was destroyed; nullptr, with an
    // error in the log, when the loaded scenes hold none.
    static T* Instance(const platform::World& world) {
        if (!cached_) {
            cached_ = platform::Ref<T>(world.first<T>());
            if (!cached_)
                platform::log::error(std::string("An instance of ") + T::typeName +
                                     " is needed in the scene, but there is none.");
        }
        return cached_.get();
    }

  private:
    static inline platform::Ref<T> cached_;
};

} // namespace game
