/*
 * Reads and changes the process environment through the C library; Get returns an empty string
 * both for an unset variable and for one set to empty text.
 */
#include "yp/environment.h"

#include <cstdlib>

namespace yp {

std::string Environment::Get(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

// An existing value is overwritten, since the last argument of setenv is 1.
bool Environment::Set(const std::string& name, const std::string& value) {
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool Environment::Unset(const std::string& name) {
    return ::unsetenv(name.c_str()) == 0;
}

}  // namespace yp
