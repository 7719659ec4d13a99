/*
 * Keeps a text in a single heap block: a header with the reference count and length, then the
 * characters and a terminating zero. A symbol holds just a pointer to the characters, and null
 * stands for the empty text, which needs no block. Copies share the block by raising the count,
 * and Destroy frees it by stepping back to the header. Searches and comparisons go by the stored
 * length, so a text may contain zero bytes.
 */
#include "yu/symbol.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <ostream>

namespace yu {

const Symbol Symbol::EMPTY;

Symbol::Symbol(const char* text) : Symbol(text, text ? std::strlen(text) : 0) {}

Symbol::Symbol(const char* text, std::size_t length) : m_text(MakeText(text, length)) {}

Symbol::Symbol(const std::string& text) : Symbol(text.data(), text.size()) {}

const char* Symbol::MakeText(const char* text, std::size_t length) {
    if (text == nullptr || length == 0) {
        return nullptr;
    }
    // The header stores the length in 32 bits; this bound also keeps the sum of header, text and
    // terminator below from overflowing.
    if (length > UINT32_MAX - sizeof(Rep) - 1) {
        throw std::bad_alloc();
    }
    void* storage = std::malloc(sizeof(Rep) + length + 1);
    if (storage == nullptr) {
        throw std::bad_alloc();
    }
    // The count starts at 1 for the symbol being built.
    Rep* rep = new (storage) Rep{{1}, static_cast<std::uint32_t>(length)};
    char* copy = reinterpret_cast<char*>(rep) + sizeof(Rep);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void Symbol::Destroy() noexcept {
    Rep* rep = Header();
    // The header was built in malloc memory with placement new, so it is destroyed by hand and
    // then given to free, not delete.
    rep->~Rep();
    std::free(rep);
}

Symbol& Symbol::operator=(const Symbol& other) noexcept {
    // The new text is retained before the old one is released: when both are the same block,
    // releasing first could free it.
    other.Retain();
    Release();
    m_text = other.m_text;
    return *this;
}

Symbol& Symbol::operator=(Symbol&& other) noexcept {
    if (this != &other) {
        Release();
        m_text = other.m_text;
        // The source becomes an empty symbol and gives up its reference, so the count stays
        // unchanged.
        other.m_text = nullptr;
    }
    return *this;
}

int Symbol::find(const char* text, int start) const noexcept {
    const std::size_t size = length();
    // A start equal to the length is allowed, so that an empty needle is found there: in "abc"
    // from 3 the result is 3.
    if (text == nullptr || start < 0 || static_cast<std::size_t>(start) > size) {
        return -1;
    }
    const char* begin = safe_c_str();
    const char* end = begin + size;
    const std::size_t needleLength = std::strlen(text);
    const char* hit = std::search(begin + start, end, text, text + needleLength);
    // search returns the end when nothing matches, but for an empty needle the end can also be a
    // real hit.
    if (hit == end && needleLength != 0) {
        return -1;
    }
    return static_cast<int>(hit - begin);
}

int Symbol::find(char character, int start) const noexcept {
    const std::size_t size = length();
    // Here a start at the length is refused. This also covers the empty symbol, whose m_text is
    // null.
    if (start < 0 || static_cast<std::size_t>(start) >= size) {
        return -1;
    }
    const void* hit = std::memchr(m_text + start, character, size - start);
    return hit ? static_cast<int>(static_cast<const char*>(hit) - m_text) : -1;
}

std::string Symbol::substr(int start, int count) const {
    const std::size_t size = length();
    if (start < 0 || static_cast<std::size_t>(start) >= size) {
        return std::string();
    }
    const std::size_t available = size - start;
    // A negative count takes everything from start: for "hello" from 1, a count of 2 gives "el"
    // and -1 gives "ello". A count past the end is cut to what is there.
    const std::size_t taken =
        count < 0 ? available : std::min(available, static_cast<std::size_t>(count));
    return std::string(m_text + start, taken);
}

void Symbol::Print(std::ostream& stream) const {
    stream.write(safe_c_str(), length());
}

int Symbol::Compare(const Symbol& other) const noexcept {
    const std::size_t mine = length();
    const std::size_t theirs = other.length();
    // memcmp compares bytes as unsigned values, so the order does not depend on the locale or on
    // whether char is signed.
    const int common = std::memcmp(safe_c_str(), other.safe_c_str(), std::min(mine, theirs));
    if (common != 0) {
        return common;
    }
    // When one text begins with the other, the shorter comes first: "ab" sorts before "abc".
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

std::ostream& operator<<(std::ostream& stream, const Symbol& symbol) {
    symbol.Print(stream);
    return stream;
}

}  // namespace yu
