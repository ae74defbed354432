#pragma once
// The one running instance of a service, installed by the engine, behind the free functions
// that the game's scripts call (time::, input::, scenes::, ...).

#include <stdexcept>
#include <string>

namespace platform {

template <class T> class Installed {
public:
    static void set(T* instance) { instance_ = instance; }
    static T* get() { return instance_; }
    // The instance; a call with none installed is a fault of the program, not of the content.
    static T& require(const char* what) {
        if (!instance_)
            throw std::logic_error(std::string("no ") + what + " is installed");
        return *instance_;
    }

private:
    static inline T* instance_ = nullptr;
};

} // namespace platform
