#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context. It turns SDL's events into the
// engine's input: the mouse is touch 0, real touch screens give their fingers (SDL's mouse
// events made up from touches are ignored, so nothing is doubled), keys by name.

#include "platform/input.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Window;

namespace platform {

class Window {
  public:
    // Opens a resizable window of `width` x `height` pixels, or returns nullptr and sets
    // `error`.
    static std::unique_ptr<Window> open(int width, int height, const std::string& title,
                                        std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Queues the events that came since the last call; false once the window was closed.
    // A resize changes the screen size at once.
    bool pollEvents(Input& input);
    void swap();
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    Window() = default;
    // The touch id of an SDL finger; -1 for a finger whose press was not seen.
    int touchId(long long finger, bool begins);
    std::map<long long, int> fingers_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// The name a key goes by in the input ("space", "escape", "a", "left", ...).
std::string keyName(int sdlKeycode);
// The named button a key also stands for ("Jump" for space, "Escape" for escape, "ZoomIn" for + and
// =, "ZoomOut" for -, "HoldBreath" for shift), or "" for none.
std::string namedButton(std::string_view keyName);

} // namespace platform
