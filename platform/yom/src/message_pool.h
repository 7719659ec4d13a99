#pragma once

#include <cstddef>

namespace yom::detail {

// Recycled storage for messages. Each thread keeps a few blocks of its own (MessageCache, taken
// and given without a lock); the shared pool behind the caches moves blocks in batches under one
// lock, so a message made on one thread and released on another costs no lock per message.
class MessageCache {
  public:
    // The calling thread's cache, made on first use and given back to the shared pool when the
    // thread ends.
    static MessageCache& OfThisThread();
    // The calling thread's cache, or null when it has none (yet, or any more).
    static MessageCache* IfAny() noexcept;

    MessageCache() noexcept = default;
    ~MessageCache();
    MessageCache(const MessageCache&) = delete;
    MessageCache& operator=(const MessageCache&) = delete;

    // A block of size bytes (the size of a message), from this cache or else the shared pool.
    void* Take(std::size_t size);
    void Give(void* block) noexcept;

  private:
    static constexpr std::size_t kCapacity = 64;
    static constexpr std::size_t kBatch = kCapacity / 2;

    void* m_blocks[kCapacity] = {};
    std::size_t m_count = 0;
};

// For a thread whose cache is gone (it is ending): a block back to the shared pool.
void GiveSharedBlock(void* block) noexcept;

}  // namespace yom::detail
