#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

#include "yu/api.h"

namespace yu {

// An immutable text value the size of one pointer. The pointer leads to a shared, counted copy of
// the text (or is null for the empty symbol), so copying costs one atomic increment.
// Every empty text, including a null pointer, makes the empty symbol.
class YUTIL_API Symbol {
  public:
    static const Symbol EMPTY;

    constexpr Symbol() noexcept : m_text(nullptr) {}
    Symbol(const char* text);  // NOLINT: implicit by design, a text is a symbol
    Symbol(const char* text, std::size_t length);
    Symbol(const std::string& text);  // NOLINT: implicit by design
    Symbol(const Symbol& other) noexcept : m_text(other.m_text) { Retain(); }
    Symbol(Symbol&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
    ~Symbol() { Release(); }

    Symbol& operator=(const Symbol& other) noexcept;
    Symbol& operator=(Symbol&& other) noexcept;
    Symbol& operator=(const char* text) { return *this = Symbol(text); }
    Symbol& operator=(const std::string& text) { return *this = Symbol(text); }

    // The text; never null (the empty symbol gives "").
    const char* safe_c_str() const noexcept { return m_text ? m_text : ""; }
    // The symbol's own text pointer: null for the empty symbol.
    const char* c_str() const noexcept { return m_text; }
    std::size_t length() const noexcept { return m_text ? Header()->length : 0; }
    bool empty() const noexcept { return m_text == nullptr; }

    // Position of the first occurrence at or after start, or -1.
    int find(const char* text, int start = 0) const noexcept;
    int find(char character, int start = 0) const noexcept;
    // Up to count characters from start (count -1: to the end); a start past the end gives "".
    std::string substr(int start, int count = -1) const;

    std::string str() const { return std::string(safe_c_str(), length()); }
    operator std::string() const { return str(); }  // NOLINT: implicit by design

    // Writes the text, nothing for the empty symbol.
    void Print(std::ostream& stream) const;

    bool Equals(const char* text, std::size_t textLength) const noexcept {
        return length() == textLength &&
               (textLength == 0 || std::memcmp(m_text, text, textLength) == 0);
    }
    // Byte-wise order, for ordered containers.
    int Compare(const Symbol& other) const noexcept;

  private:
    struct Rep {
        std::atomic<std::int32_t> references;
        std::uint32_t length;
    };

    Rep* Header() const noexcept {
        return reinterpret_cast<Rep*>(const_cast<char*>(m_text) - sizeof(Rep));
    }
    void Retain() const noexcept {
        if (m_text) {
            Header()->references.fetch_add(1, std::memory_order_relaxed);
        }
    }
    void Release() noexcept {
        if (m_text && Header()->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            Destroy();
        }
    }
    void Destroy() noexcept;
    static const char* MakeText(const char* text, std::size_t length);

    const char* m_text;
};

inline bool operator==(const Symbol& a, const Symbol& b) noexcept {
    return a.c_str() == b.c_str() || a.Equals(b.safe_c_str(), b.length());
}
inline bool operator==(const Symbol& a, const char* b) noexcept {
    return a.Equals(b ? b : "", b ? std::strlen(b) : 0);
}
inline bool operator==(const Symbol& a, const std::string& b) noexcept {
    return a.Equals(b.data(), b.size());
}
inline bool operator==(const char* a, const Symbol& b) noexcept {
    return b == a;
}
inline bool operator==(const std::string& a, const Symbol& b) noexcept {
    return b == a;
}
inline bool operator!=(const Symbol& a, const Symbol& b) noexcept {
    return !(a == b);
}
inline bool operator!=(const Symbol& a, const char* b) noexcept {
    return !(a == b);
}
inline bool operator!=(const Symbol& a, const std::string& b) noexcept {
    return !(a == b);
}
inline bool operator!=(const char* a, const Symbol& b) noexcept {
    return !(b == a);
}
inline bool operator!=(const std::string& a, const Symbol& b) noexcept {
    return !(b == a);
}
inline bool operator<(const Symbol& a, const Symbol& b) noexcept {
    return a.Compare(b) < 0;
}

YUTIL_API std::ostream& operator<<(std::ostream& stream, const Symbol& symbol);

}  // namespace yu
