/*
 * Opens an SDL window with a core OpenGL context and turns SDL's events into queued InputEvents.
 * Window::open starts SDL's video, turns down a driver that shows nothing, then makes the window
 * and its context; the caller gets a complete Window, or null with a reason in `error`. After that
 * pollEvents drains the event queue, using the finger table to give each finger on the glass a
 * small touch id from press to lift. The drawable size kept here scales finger positions and is
 * passed on to the screen at opening and at each size change.
 */
#include "platform/render/window.h"

#include "platform/gui/screen.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <epoxy/gl.h>

namespace platform {

namespace {
// SDL falls back to drivers that show nothing when there is no display; those are taken only
// when asked for by name (SDL_VIDEODRIVER=offscreen draws real frames for screenshots).
bool showsOnScreen(const std::string& driver) {
    if (driver != "offscreen" && driver != "dummy")
        return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && driver == asked;
}
} // namespace

std::unique_ptr<Window> Window::open(int width, int height, const std::string& title,
                                     std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    if (const std::string driver = SDL_GetCurrentVideoDriver(); !showsOnScreen(driver)) {
        // No Window exists yet whose destructor would stop the subsystems, so they are stopped by
        // hand. `driver` is a copy and still serves the message after SDL has let go of its own
        // string.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = "no display to show the window on (SDL fell back to its \"" + driver +
                "\" driver; set SDL_VIDEODRIVER=offscreen to draw without one)";
        return nullptr;
    }
    // SDL uses these attributes while it makes the window and the context, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Touches are the game's own input: no mouse events made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    // From here the Window answers for the started subsystems: each return of nullptr below
    // destroys `w`, and its destructor removes what was made so far and stops SDL's video.
    std::unique_ptr<Window> w(new Window);
    // A plain framebuffer: the scene's shaders write sRGB themselves, which costs a software
    // rasteriser less than encoding on every write.
    w->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!w->window_) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetSwapInterval(1);
    SDL_GL_GetDrawableSize(w->window_, &w->width_, &w->height_);
    screen::setSize(w->width_, w->height_);
    return w;
}

Window::~Window() {
    // The context goes before the window it draws to. Either may be null when open failed half
    // way.
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

int Window::touchId(long long finger, bool begins) {
    if (const auto it = fingers_.find(finger); it != fingers_.end())
        return it->second;
    if (!begins)
        return -1;
    // The lowest free id: the first finger is touch 0, the pointer that presses buttons.
    int id = 0;
    // Each round asks whether `id` is in use and leaves by the break before ++id when it is not.
    // With ids 0 and 2 held, 0 is taken, 1 is free and 1 is given.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [f, used] : fingers_)
            taken = taken || used == id;
        if (!taken)
            break;
    }
    fingers_[finger] = id;
    return id;
}

std::string keyName(int sdlKeycode) {
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(sdlKeycode));
    // The unsigned char matters because tolower is undefined for most negative values. namedButton
    // compares lower-case names, so "Left Shift" must become "left shift".
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

std::string namedButton(std::string_view keyName) {
    if (keyName == "space")
        return "Jump";
    if (keyName == "escape")
        return "Escape";
    // The scope's zoom steps on the keys that read + and -, the held breath on either shift.
    if (keyName == "=" || keyName == "+" || keyName == "keypad +")
        return "ZoomIn";
    if (keyName == "-" || keyName == "keypad -")
        return "ZoomOut";
    if (keyName == "left shift" || keyName == "right shift")
        return "HoldBreath";
    return {};
}

bool Window::pollEvents(Input& input) {
    using T = InputEvent::Type;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GL_GetDrawableSize(window_, &width_, &height_);
                screen::setSize(width_, height_);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.queue({T::Move, 0, {float(e.motion.x), float(e.motion.y)}, {}, false});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input.queue({e.type == SDL_MOUSEBUTTONDOWN ? T::Down : T::Up,
                             0,
                             {float(e.button.x), float(e.button.y)},
                             {},
                             false});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = touchId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0)
                break;
            // SDL gives finger positions as fractions of the window: 0.25 across a width of 1280
            // is pixel 320.
            const Vec2 p{e.tfinger.x * float(width_), e.tfinger.y * float(height_)};
            const T type = e.type == SDL_FINGERDOWN ? T::Down
                           : e.type == SDL_FINGERUP ? T::Up
                                                    : T::Move;
            input.queue({type, id, p, {}, false});
            // Only after the lift is queued does the id become free. If finger 0 lifts while
            // finger 1 stays, the next press is touch 0 again.
            if (e.type == SDL_FINGERUP)
                fingers_.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat)
                break;
            const bool down = e.type == SDL_KEYDOWN;
            const std::string name = keyName(e.key.keysym.sym);
            input.queue({T::Key, 0, {}, name, down});
            // Named input buttons, as the input timeline spells them.
            if (const std::string button = namedButton(name); !button.empty())
                input.queue({T::Key, 0, {}, button, down});
            break;
        }
        default:
            break;
        }
    }
    return open;
}

} // namespace platform
