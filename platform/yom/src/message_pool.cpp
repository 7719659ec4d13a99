#include "message_pool.h"

#include <mutex>
#include <new>
#include <vector>

#include "thread_key.h"

namespace yom::detail {
namespace {

class SharedPool {
  public:
    SharedPool() { m_free.reserve(kKept); }

    // Moves up to count blocks into out; returns how many.
    std::size_t Take(void** out, std::size_t count) noexcept {
        std::lock_guard<std::mutex> lock(m_lock);
        std::size_t taken = 0;
        while (taken < count && !m_free.empty()) {
            out[taken++] = m_free.back();
            m_free.pop_back();
        }
        return taken;
    }
    void Give(void* const* blocks, std::size_t count) noexcept {
        std::size_t kept = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The constructor reserved kKept entries, so push_back does not allocate here and
            // cannot throw out of this noexcept method.
            while (kept < count && m_free.size() < kKept) {
                m_free.push_back(blocks[kept++]);
            }
        }
        // Blocks beyond the limit are freed after the lock is released, which keeps the locked
        // part short.
        for (std::size_t i = kept; i < count; ++i) {
            ::operator delete(blocks[i]);
        }
    }

  private:
    static constexpr std::size_t kKept = 4096;
    std::mutex m_lock;
    std::vector<void*> m_free;
};

SharedPool& Shared() {
    static SharedPool* pool = new SharedPool();  // messages may die during static destruction
    return *pool;
}

// The key's value, where the message path reads it without a key lookup.
thread_local MessageCache* t_cache = nullptr;

void ReleaseCache(void* cache) {
    t_cache = nullptr;
    delete static_cast<MessageCache*>(cache);
}

pthread_key_t CacheKey() {
    static const pthread_key_t key = MakeThreadKey(ReleaseCache);
    return key;
}

}  // namespace

MessageCache& MessageCache::OfThisThread() {
    if (t_cache == nullptr) {
        auto* cache = new MessageCache();
        pthread_setspecific(CacheKey(), cache);
        t_cache = cache;
    }
    return *t_cache;
}

MessageCache* MessageCache::IfAny() noexcept {
    return t_cache;
}

MessageCache::~MessageCache() {
    Shared().Give(m_blocks, m_count);
    m_count = 0;
}

void* MessageCache::Take(std::size_t size) {
    if (m_count == 0) {
        m_count = Shared().Take(m_blocks, kBatch);
        if (m_count == 0) {
            return ::operator new(size);
        }
    }
    return m_blocks[--m_count];
}

void MessageCache::Give(void* block) noexcept {
    if (m_count == kCapacity) {
        // At 64 blocks, those at 32 to 63 leave and the new one lands at 32, so neither a Take nor
        // a Give soon needs the lock.
        Shared().Give(m_blocks + kCapacity - kBatch, kBatch);
        m_count -= kBatch;
    }
    m_blocks[m_count++] = block;
}

void GiveSharedBlock(void* block) noexcept {
    Shared().Give(&block, 1);
}

}  // namespace yom::detail
