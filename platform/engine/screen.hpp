#pragma once
// The size of what the player sees, in pixels. Headless runs keep 1280x720;
// the window updates it when it is resized. Screen points have their origin at
// the bottom-left corner with y growing upwards.
namespace tillmark::Screen {

int width();
int height();
void setSize(int w, int h);

}  // namespace tillmark::Screen
