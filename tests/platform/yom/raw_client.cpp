#include "raw_client.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame.h"
#include "poller.h"
#include "socket.h"
#include "wire.h"
#include "yom/error.h"
#include "yom/exchange.h"

namespace yomtest {
namespace {

using namespace yom::detail;

std::vector<std::uint8_t> SecretFromEnvironment() {
    const char* text = std::getenv(yom::Exchange::AdmissionVariable());
    std::vector<std::uint8_t> secret(frame::kSecretSize, 0);
    for (std::size_t i = 0;
         text != nullptr && text[2 * i] != 0 && text[2 * i + 1] != 0 && i < secret.size(); ++i) {
        secret[i] = static_cast<std::uint8_t>(
            std::strtoul(std::string(text + 2 * i, 2).c_str(), nullptr, 16));
    }
    return secret;
}

void SendAll(Socket& socket, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    Poller poller;
    while (done < size) {
        long sent = socket.Send(bytes + done, size - done);
        if (sent < 0) {
            return;
        }
        if (sent == 0) {
            poller.Clear();
            poller.Add(socket, true);
            poller.Wait(100);
        }
        done += static_cast<std::size_t>(sent);
    }
}

void SendAll(Socket& socket, const std::vector<std::uint8_t>& bytes) {
    SendAll(socket, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> Frame(std::vector<std::uint8_t> body) {
    std::vector<std::uint8_t> bytes(4 + body.size());
    wire::Put32(bytes.data(), static_cast<std::uint32_t>(body.size()));
    std::copy(body.begin(), body.end(), bytes.begin() + 4);
    return bytes;
}

std::vector<std::uint8_t> Hello(const std::vector<std::uint8_t>& secret) {
    std::vector<std::uint8_t> body{frame::kHello, 0, 0};
    wire::Put16(body.data() + 1, frame::kVersion);
    body.insert(body.end(), secret.begin(), secret.end());
    return Frame(body);
}

std::vector<std::uint8_t> Call(std::uint32_t target) {
    std::vector<std::uint8_t> body(frame::kCallHeader, 0);
    body[0] = frame::kCall;
    wire::Put32(body.data() + 1, target);
    body.push_back('l');
    body.insert(body.end(), {1, 0, 0, 0});
    return Frame(body);
}

// True when the exchange closes the connection within the time limit; what it sends before
// that (a welcome) is read and dropped.
bool ClosedByPeer(Socket& socket, int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Poller poller;
    std::uint8_t buffer[256];
    while (std::chrono::steady_clock::now() < deadline) {
        long received = socket.Receive(buffer, sizeof(buffer));
        if (received < 0) {
            return true;
        }
        if (received == 0) {
            poller.Clear();
            poller.Add(socket, false);
            poller.Wait(50);
        }
    }
    return false;
}

bool Admitted(Socket& socket) {
    SendAll(socket, Hello(SecretFromEnvironment()));
    std::uint8_t welcome[frame::kLengthSize + frame::kWelcomeBody];
    std::size_t got = 0;
    Poller poller;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got < sizeof(welcome) && std::chrono::steady_clock::now() < deadline) {
        long received = socket.Receive(welcome + got, sizeof(welcome) - got);
        if (received < 0) {
            return false;
        }
        if (received == 0) {
            poller.Clear();
            poller.Add(socket, false);
            poller.Wait(50);
        }
        got += static_cast<std::size_t>(received);
    }
    return got == sizeof(welcome) && welcome[4] == frame::kWelcome;
}

}  // namespace

void ServeRawProbe(const std::string& port) {
    Socket socket;
    try {
        socket = ConnectToPort(port);
    } catch (const yom::Error&) {
        return;
    }
    std::vector<std::uint8_t> buffer(256 * 1024);
    std::size_t filled = 0;
    std::uint32_t batched = 0;
    Poller poller;
    for (;;) {
        long received = socket.Receive(buffer.data() + filled, buffer.size() - filled);
        if (received < 0) {
            return;
        }
        if (received == 0) {
            poller.Clear();
            poller.Add(socket, false);
            poller.Wait(-1);
            continue;
        }
        filled += static_cast<std::size_t>(received);
        std::size_t used = 0;
        for (; filled - used >= kProbeSize; used += kProbeSize) {
            std::uint8_t* frame = buffer.data() + used;
            if (frame[0] == 'B') {
                ++batched;
                continue;
            }
            if (frame[0] == 'E') {
                wire::Put32(frame + 1, batched);
                batched = 0;
            }
            SendAll(socket, frame, kProbeSize);
        }
        std::memmove(buffer.data(), buffer.data() + used, filled - used);
        filled -= used;
    }
}

int RunRawCase(const std::string& port, const std::string& rawCase) {
    Socket socket;
    try {
        socket = ConnectToPort(port);
    } catch (const yom::Error&) {
        return 2;
    }
    if (rawCase == "no-secret") {
        for (std::uint32_t target = 0; target < 64; ++target) {
            SendAll(socket, Call(target));
        }
    } else if (rawCase == "wrong-secret") {
        std::vector<std::uint8_t> secret = SecretFromEnvironment();
        secret[0] ^= 1;
        SendAll(socket, Hello(secret));
        for (std::uint32_t target = 0; target < 64; ++target) {
            SendAll(socket, Call(target));
        }
    } else if (rawCase == "garbage") {
        std::vector<std::uint8_t> garbage(4096);
        FillRandom(garbage.data(), garbage.size());
        SendAll(socket, garbage);
    } else if (rawCase == "oversized" || rawCase == "malformed") {
        if (!Admitted(socket)) {
            return 2;
        }
        std::vector<std::uint8_t> bytes(8, 0);
        wire::Put32(bytes.data(), rawCase == "oversized" ? (17u << 20) : 3u);
        bytes[4] = frame::kCall;
        SendAll(socket, bytes);
    } else {
        return 2;
    }
    return ClosedByPeer(socket, 3000) ? 0 : 1;
}

}  // namespace yomtest
