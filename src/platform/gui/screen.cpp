/*
 * Keeps the screen size in two plain integers, 960 by 640 until setSize replaces them.
 */
#include "platform/gui/screen.h"

namespace platform::screen {
namespace {
int w = 960;
int h = 640;
} // namespace

void setSize(int width, int height) {
    w = width;
    h = height;
}
int width() {
    return w;
}
int height() {
    return h;
}

} // namespace platform::screen
