/*
 * Turns text into measured lines and places a line across a box. Each paragraph between newlines
 * is filled word by word, with the caller's `measure` deciding what fits, so nothing here knows
 * about fonts.
 */
#include "platform/ui/text_layout.hpp"

namespace tillmark {

std::vector<TextLine> layoutText(const std::string& text, float maxWidth,
                                 const std::function<float(std::string_view)>& measure) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string_view para(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        // Greedy fill: take words while the line still fits.
        std::string line;
        std::size_t i = 0;
        bool any = false;
        while (i <= para.size()) {
            std::size_t space = para.find(' ', i);
            std::size_t wordEnd = space == std::string_view::npos ? para.size() : space;
            std::string_view word = para.substr(i, wordEnd - i);
            std::string candidate = any ? line + " " + std::string(word) : std::string(word);
            // `any` lets the first word in unmeasured, so a word wider than the line still moves
            // the loop on.
            if (any && maxWidth > 0 && measure(candidate) > maxWidth) {
                lines.push_back({line, measure(line)});
                line = std::string(word);
            } else {
                line = std::move(candidate);
            }
            any = true;
            if (space == std::string_view::npos) break;
            i = space + 1;
        }
        // Reached for an empty paragraph too, so "" gives one empty line and "two\n\nbreaks" gives
        // three.
        lines.push_back({line, measure(line)});
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

float alignedX(const std::string& alignment, float boxWidth, float lineWidth) {
    // A substring is enough, so "middle center" centres as well: (100 - 40) * 0.5 = 30.
    if (alignment.find("center") != std::string::npos) return (boxWidth - lineWidth) * 0.5f;
    if (alignment.find("right") != std::string::npos) return boxWidth - lineWidth;
    return 0;
}

}  // namespace tillmark
