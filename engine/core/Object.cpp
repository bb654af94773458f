/*
 * Hands out slots in one process-wide table and turns a (slot, generation) pair back into a live
 * object or null. Construction reuses a freed slot before growing the table, and destruction moves
 * the slot to its next generation, so pairs taken earlier stop matching.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct SlotTable {
    std::vector<Object*> objects;
    std::vector<std::uint32_t> generations;
    std::vector<std::uint32_t> free;
};

SlotTable& Slots() {
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() {
    SlotTable& t = Slots();
    if (t.free.empty()) {
        m_slot = static_cast<std::uint32_t>(t.objects.size());
        t.objects.push_back(this);
        t.generations.push_back(1);
    } else {
        m_slot = t.free.back();
        t.free.pop_back();
        t.objects[m_slot] = this;
    }
    m_generation = t.generations[m_slot];
}

Object::~Object() {
    SlotTable& t = Slots();
    t.objects[m_slot] = nullptr;
    // Generation 0 is reserved for "no object"; skip it when the counter wraps.
    std::uint32_t next = t.generations[m_slot] + 1;
    t.generations[m_slot] = next == 0 ? 1 : next;
    t.free.push_back(m_slot);
}

Object* Object::Lookup(std::uint32_t slot, std::uint32_t generation) {
    const SlotTable& t = Slots();
    // Once an object at (4, 1) dies, slot 4 is at generation 2, so the old pair finds nothing.
    if (slot >= t.objects.size() || t.generations[slot] != generation) return nullptr;
    return t.objects[slot];
}

}  // namespace engine
