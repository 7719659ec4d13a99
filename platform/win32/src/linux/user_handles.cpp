/*
 * Hands out handle values by slot and takes slots back. Freed slots are reused first in, first
 * out, and before any new slot is opened.
 */
#include "user_handles.h"

#include <stdexcept>

namespace ywin32 {
namespace {

constexpr ULONG_PTR kFirstSlotValue = 0x0020;
constexpr size_t kSlotCount = (0xFFFE - kFirstSlotValue) / 2;
constexpr WORD kMaxGeneration = 0x7FFF;

size_t SlotOf(ULONG_PTR handle) {
    return ((handle & 0xFFFF) - kFirstSlotValue) / 2;
}

}  // namespace

ULONG_PTR UserHandleTable::Allocate() {
    size_t slot = 0;
    if (!free_slots_.empty()) {
        slot = free_slots_.front();
        free_slots_.pop_front();
        // The wrap goes to 1, not 0, so the high word is never 0.
        generations_[slot] = generations_[slot] == kMaxGeneration ? 1 : generations_[slot] + 1;
    } else if (generations_.size() < kSlotCount) {
        slot = generations_.size();
        generations_.push_back(1);
    } else {
        throw std::length_error("out of user handles");
    }
    // Slot 3 in generation 2 gives 0x00020026.
    return (static_cast<ULONG_PTR>(generations_[slot]) << 16) | (kFirstSlotValue + 2 * slot);
}

void UserHandleTable::Release(ULONG_PTR handle) {
    free_slots_.push_back(SlotOf(handle));
}

}  // namespace ywin32
