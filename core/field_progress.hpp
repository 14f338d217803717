#pragma once
// Work progress of a field stage: cells done in "fasalkatti", 220 cells = 100 %.
#include <string>

namespace tillmark {

inline constexpr float kFieldCells = 220.0f;

// Percent of the field done, in 32-bit float arithmetic, division first.
inline float fieldPercent(float cellsDone) { return cellsDone / kFieldCells * 100.0f; }
// "45 % Done !": the percent rounded to the nearest integer, halves to even.
std::string percentDoneText(float cellsDone);

}  // namespace tillmark
