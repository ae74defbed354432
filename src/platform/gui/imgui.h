#pragma once
// Immediate-mode GUI, for a script's "GUI pass" moment. Rectangles are screen pixels,
// top-left corner, y down. Each draw carries a name ("FlowView.LeftButton": the script and
// the element's role) under which the dump lists it and `click` finds it.

#include "platform/gui/legacy.h"

#include <string_view>

namespace platform::imgui {

void drawTexture(const Rect& rect, const Picture& picture, std::string_view name);
void label(const Rect& rect, std::string_view text, std::string_view name, int fontSize = 0,
           TextAnchor alignment = TextAnchor::UpperLeft);
// Draws a picture button; true in the pass after the pointer was pressed and released on it.
bool button(const Rect& rect, const Picture& picture, std::string_view name);
// The tint of the draws that follow; white at the start of every pass.
void setColor(Color color);
Color color();
// Where the draws that follow go: on top of every other element (as at the start of every
// pass), or at the bottom, under the GUI textures, texts and canvases, as a full-screen mask
// does that the level's buttons and texts stay usable over.
enum class Layer { Top, Bottom };
void setLayer(Layer layer);
Layer currentLayer();

} // namespace platform::imgui
