#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "connection.h"
#include "exchange_core.h"
#include "frame.h"
#include "serve.h"
#include "wire.h"

// What the messaging library's fuzz targets share: a peer's admission, the walk over the frames
// of an input and the wait for the end of its connection.
namespace fuzzing {

// The body of the Hello frame with the main exchange's own secret.
inline std::vector<std::uint8_t> AdmittingHello() {
    using namespace yom::detail;
    std::vector<std::uint8_t> hello(frame::kHelloBody);
    hello[0] = frame::kHello;
    wire::Put16(hello.data() + 1, frame::kVersion);
    std::string secret = ExchangeCore::Instance().SecretText();
    for (std::size_t i = 0; i < frame::kSecretSize; ++i) {
        hello[3 + i] = static_cast<std::uint8_t>(std::stoul(secret.substr(2 * i, 2), nullptr, 16));
    }
    return hello;
}

// Calls visit(body, length) for each whole frame at the start of bytes, in their order.
template <typename Visit>
void ForEachFrame(std::vector<std::uint8_t>& bytes, Visit visit) {
    using namespace yom::detail;
    std::size_t position = 0;
    while (bytes.size() - position >= frame::kLengthSize + 1) {
        std::size_t length = wire::Get32(bytes.data() + position);
        if (length == 0 || length > bytes.size() - position - frame::kLengthSize) {
            return;
        }
        visit(bytes.data() + position + frame::kLengthSize, length);
        position += frame::kLengthSize + length;
    }
}

class ConnectionClosed : public yom::detail::WaitCondition {
  public:
    explicit ConnectionClosed(const yom::detail::Connection& connection)
        : m_connection(connection) {}
    bool Met() override { return !m_connection.IsOpen(); }

  private:
    const yom::detail::Connection& m_connection;
};

}  // namespace fuzzing
