#pragma once

#include <cstdint>

namespace lmk {

// A class identity of the viewer's object model: one unsigned 32-bit value.
class ClassType {
  public:
    explicit ClassType(std::uint32_t value = 0) : m_value(value) {}

    bool operator==(const ClassType& other) const {
        return this == &other || m_value == other.m_value;
    }
    bool operator!=(const ClassType& other) const {
        return this != &other && m_value != other.m_value;
    }
    unsigned int AsInt() const { return m_value; }

  private:
    std::uint32_t m_value;
};

}  // namespace lmk
