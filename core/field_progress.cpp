/*
 * Builds the progress label; 99 of 220 cells gives "45 % Done !".
 */
#include "core/field_progress.hpp"

#include <cmath>

namespace tillmark {

std::string percentDoneText(float cellsDone) {
    return std::to_string(static_cast<long long>(std::nearbyint(fieldPercent(cellsDone)))) + " % Done !";
}

}  // namespace tillmark
