#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

// Single-threaded by design: objects live on the main thread.
struct HandleTable {
    std::vector<detail::HandleSlot> slots{detail::HandleSlot{}};  // slot 0 stays empty
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;
};

// Never destroyed: objects held by other statics (template caches, class-wide slots) may be
// released during exit, after a plain static table would already be gone.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

Object::Object() {
    HandleTable& t = Table();
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
        slots_ = t.slots.data();
        slotCount_ = static_cast<std::uint32_t>(t.slots.size());
    }
    t.slots[index].object = this;
    handle_ = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    HandleTable& t = Table();
    detail::HandleSlot& slot = t.slots[handle_.index];
    slot.object = nullptr;
    ++slot.generation;
    t.freeList.push_back(handle_.index);
    --t.live;
}

std::size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace engine
