#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "yu/symbol.h"

namespace host {

// A list of texts as a host callback takes it: a count and an array of zero-terminated copies,
// valid while the object lives.
class TextArray {
  public:
    explicit TextArray(const std::vector<yu::Symbol>& texts) {
        m_copies.reserve(texts.size());
        m_pointers.reserve(texts.size());
        for (const yu::Symbol& text : texts) {
            m_copies.emplace_back(text.safe_c_str(), text.length());
            m_pointers.push_back(m_copies.back().c_str());
        }
    }
    TextArray(const TextArray&) = delete;
    TextArray& operator=(const TextArray&) = delete;

    int Count() const { return static_cast<int>(m_pointers.size()); }
    const char** Data() const { return const_cast<const char**>(m_pointers.data()); }

  private:
    std::vector<std::string> m_copies;
    std::vector<const char*> m_pointers;
};

// The numbers that go with a list of count texts, as an array of pointers to one number each.
// A list shorter than the texts gives 0 for the missing entries.
class NumberArray {
  public:
    NumberArray(const std::vector<std::int32_t>& numbers, int count)
        : m_numbers(static_cast<std::size_t>(count)), m_pointers(m_numbers.size()) {
        for (std::size_t i = 0; i < m_numbers.size(); ++i) {
            m_numbers[i] = i < numbers.size() ? numbers[i] : 0;
            m_pointers[i] = &m_numbers[i];
        }
    }
    NumberArray(const NumberArray&) = delete;
    NumberArray& operator=(const NumberArray&) = delete;

    int** Data() const { return const_cast<int**>(m_pointers.data()); }

  private:
    std::vector<int> m_numbers;
    std::vector<int*> m_pointers;
};

}  // namespace host
