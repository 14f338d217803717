#include "platform/engine/screen.hpp"

#include <algorithm>

namespace tillmark {

namespace {
int g_width = 1280, g_height = 720;
}

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::setSize(int w, int h) {
    g_width = std::max(1, w);
    g_height = std::max(1, h);
}

}  // namespace tillmark
