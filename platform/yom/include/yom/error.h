#pragma once

#include <stdexcept>
#include <string>

#include "yom/api.h"

namespace yom {

// Why a messaging operation failed.
enum class ErrorKind {
    NotActive,       // the exchange is not configured, or was shut down
    ConnectionLost,  // the peer went away before or while the call ran
    Misuse,          // a call this library cannot make (unmanaged object, unbound proxy...)
    Transport,       // the endpoint could not be opened or reached
    BadReply         // a reply lacks a value that its call reads (thrown by the proxies)
};

// Every exception of the messaging library.
class YOM_API Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, const std::string& what);
    ~Error() override;

    ErrorKind Kind() const noexcept { return m_kind; }

  private:
    ErrorKind m_kind;
};

}  // namespace yom
