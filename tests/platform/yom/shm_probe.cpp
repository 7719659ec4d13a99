/*
 * A ping-pong of sequence numbers runs here between two sides that share one page of atomic words,
 * to time a bare round trip. Ping stores the next number in ping and waits for the same number in
 * pong, while Serve copies each number it sees in ping back to pong. Both go through Publish and
 * AwaitChange, which pair a value word with the sleeping flag of the side that waits on it. The
 * creating side must construct the page before the other side uses it.
 */
#include "shm_probe.h"

#include <chrono>
#include <new>
#include <thread>

#include "spin_mutex.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace yomtest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSpinMicroseconds = 50;

void Sleep(std::atomic<std::uint32_t>& word, std::uint32_t seen) {
#ifdef _WIN32
    static_cast<void>(word);
    static_cast<void>(seen);
    SwitchToThread();
#else
    // The kernel puts the thread to sleep only if the word still equals seen, so a store that
    // lands just before this call is not missed.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT, seen, nullptr, nullptr,
            0);
#endif
}

void WakeOne(std::atomic<std::uint32_t>& word) {
#ifdef _WIN32
    static_cast<void>(word);
#else
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
#endif
}

// Spins (when spin), then sleeps, until word differs from seen; returns its new value.
std::uint32_t AwaitChange(std::atomic<std::uint32_t>& word, std::uint32_t seen,
                          std::atomic<std::uint32_t>& sleeping, bool spin) {
    auto deadline = Clock::now() + std::chrono::microseconds(kSpinMicroseconds);
    for (unsigned turn = 1; spin; ++turn) {
        std::uint32_t now = word.load(std::memory_order_acquire);
        if (now != seen) {
            return now;
        }
        // Reading the clock costs more than a load, so the deadline is checked on turns 64, 128
        // and so on.
        if (turn % 64 == 0 && Clock::now() >= deadline) {
            break;
        }
        yom::detail::CpuRelax();
    }
    for (;;) {
        // The flag goes up before the word is read again, and Publish stores the word before it
        // reads the flag. With sequentially consistent order at least one side sees the other's
        // store, so a wake-up cannot be lost.
        sleeping.store(1, std::memory_order_seq_cst);
        std::uint32_t now = word.load(std::memory_order_seq_cst);
        if (now != seen) {
            sleeping.store(0, std::memory_order_relaxed);
            return now;
        }
        Sleep(word, seen);
    }
}

void Publish(std::atomic<std::uint32_t>& word, std::uint32_t value,
             std::atomic<std::uint32_t>& sleeping) {
    word.store(value, std::memory_order_seq_cst);
    if (sleeping.load(std::memory_order_seq_cst) != 0 &&
        sleeping.exchange(0, std::memory_order_seq_cst) != 0) {
        WakeOne(word);
    }
}

}  // namespace

ShmProbe::ShmProbe()
    : m_mapping(std::make_unique<yom::detail::SharedMapping>(kSize)), m_sequence(0) {
    // Value-initialisation starts the words at 0, which matches m_sequence here and the first seen
    // value in Serve.
    new (m_mapping->Data()) Words();
}

ShmProbe::ShmProbe(std::intptr_t received, std::uint32_t offered)
    : m_mapping(std::make_unique<yom::detail::SharedMapping>(received, offered, kSize)),
      m_sequence(0) {}

double ShmProbe::Ping(bool spin) {
    Words& words = Shared();
    words.spin.store(spin ? 1 : 0, std::memory_order_relaxed);
    auto start = Clock::now();
    ++m_sequence;
    Publish(words.ping, m_sequence, words.pongSleeping);
    while (AwaitChange(words.pong, m_sequence - 1, words.pingSleeping, spin) != m_sequence) {
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void ShmProbe::Serve() {
    Words& words = Shared();
    for (std::uint32_t seen = 0;;) {
        seen = AwaitChange(words.ping, seen, words.pongSleeping,
                           words.spin.load(std::memory_order_relaxed) != 0);
        Publish(words.pong, seen, words.pingSleeping);
    }
}

}  // namespace yomtest
