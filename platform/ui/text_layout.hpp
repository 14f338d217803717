#pragma once
// Line breaking for labels: hard breaks at "\n", and, given a width, soft
// breaks between words. A word wider than the whole line keeps a line to
// itself rather than being split.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tillmark {

struct TextLine {
    std::string text;
    float width = 0;
};

// `measure` gives the drawn width of a piece of text; maxWidth <= 0 never wraps.
std::vector<TextLine> layoutText(const std::string& text, float maxWidth,
                                 const std::function<float(std::string_view)>& measure);

// Where a line of `lineWidth` starts in a box of `boxWidth`: "left", "center", "right".
float alignedX(const std::string& alignment, float boxWidth, float lineWidth);

}  // namespace tillmark
