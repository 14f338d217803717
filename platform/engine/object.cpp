/*
 * Gives each object a slot in the current table when it is built and takes the slot back when it
 * is destroyed.
 */
#include "platform/engine/object.hpp"

namespace tillmark {

namespace {
// Generations of successive tables start this far apart.
constexpr std::uint32_t kGenerationsPerTable = 1u << 16;
std::uint32_t g_tablesMade = 0;
}  // namespace

// The counter is raised first, so the first table starts at 65536 and the second at 131072.
SlotTable::SlotTable() : firstGeneration_(++g_tablesMade * kGenerationsPerTable) {}

ObjectId SlotTable::acquire(Object* o) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({nullptr, firstGeneration_});
    }
    slots_[index].object = o;
    return {index, slots_[index].generation};
}

void SlotTable::release(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    // An id from another table or one already released stops here, so an index is not put on the
    // free list twice.
    if (s.generation != id.generation) return;
    s.object = nullptr;
    // Old ids stop matching at once, and the next acquire of this slot hands out the new
    // generation.
    ++s.generation;
    free_.push_back(id.index);
}

Object::Object() {
    // Without a table id_ keeps index 0, which release ignores.
    if (SlotTable* t = SlotTable::current()) id_ = t->acquire(this);
}

Object::~Object() {
    if (SlotTable* t = SlotTable::current()) t->release(id_);
}

}  // namespace tillmark
