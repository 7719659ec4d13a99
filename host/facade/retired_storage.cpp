#include "host/facade/retired_storage.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace host {
namespace {

// Set once the kept blocks have gone back with the library's statics; a control destroyed later
// gives its block back at once.
std::atomic<bool> g_released{false};

class Kept {
  public:
    ~Kept() {
        g_released.store(true);
        for (void* block : m_blocks) {
            std::free(block);
        }
    }

    // The block that leaves to make room: null while there is room.
    void* Swap(void* block) noexcept {
        const std::lock_guard<std::mutex> lock(m_lock);
        void* const oldest = m_blocks[m_next];
        m_blocks[m_next] = block;
        m_next = (m_next + 1) % m_blocks.size();
        return oldest;
    }

  private:
    std::mutex m_lock;
    std::array<void*, RetiredStorage::kKept> m_blocks{};
    std::size_t m_next = 0;
};

Kept& TheKept() {
    static Kept kept;
    return kept;
}

}  // namespace

void* RetiredStorage::Allocate(std::size_t size) {
    void* const block = std::malloc(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void RetiredStorage::Retire(void* block) noexcept {
    std::free(g_released.load() ? block : TheKept().Swap(block));
}

}  // namespace host
