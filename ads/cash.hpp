#pragma once
// The player's cash, as the rewards pay it.

namespace tillmark {

// Adds to "totalCash"; a sum past the int range stops at its end.
void addCash(int amount);

}  // namespace tillmark
