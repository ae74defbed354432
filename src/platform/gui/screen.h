#pragma once
// The screen (window or virtual screen) size in pixels.

namespace platform::screen {

void setSize(int width, int height);
int width();
int height();

} // namespace platform::screen
