/*
 * Adds a payout to the stored cash in 64 bits, then clamps: 2147483600 plus 1000 is stored as
 * 2147483647, without overflow.
 */
#include "ads/cash.hpp"

#include <limits>

#include "core/keys.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

void addCash(int amount) {
    long long sum = static_cast<long long>(Prefs::getInt(keys::totalCash)) + amount;
    sum =
        std::min<long long>(std::max<long long>(sum, std::numeric_limits<int>::min()), std::numeric_limits<int>::max());
    Prefs::setInt(keys::totalCash, static_cast<int>(sum));
}

}  // namespace tillmark
