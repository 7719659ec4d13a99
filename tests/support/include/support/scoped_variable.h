#pragma once

#include <string>

#include "yp/environment.h"

namespace support {

// Sets an environment variable of this process for its lifetime, then restores it.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value)
        : m_name(name), m_saved(yp::Environment::Get(name)) {
        yp::Environment::Set(m_name, value);
    }
    ~ScopedVariable() {
        if (m_saved.empty()) {
            yp::Environment::Unset(m_name);
        } else {
            yp::Environment::Set(m_name, m_saved);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* m_name;
    std::string m_saved;
};

}  // namespace support
