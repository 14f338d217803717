/*
 * Keeps the screen size in the current engine's state, so each engine has its own.
 */
#include "platform/engine/screen.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"

namespace tillmark {

namespace {
struct Size {
    int width = 1280, height = 720;
};
Size& size() { return Engine::current().state<Size>(); }
}  // namespace

int Screen::width() { return size().width; }
int Screen::height() { return size().height; }

void Screen::setSize(int w, int h) {
    // Clamped to 1, so setSize(0, -5) gives 1x1.
    size() = {std::max(1, w), std::max(1, h)};
}

}  // namespace tillmark
