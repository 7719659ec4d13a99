#pragma once

#include <cstddef>
#include <cstdint>

namespace yom::detail::frame {

// A frame on a connection: a 32-bit little-endian body length, then the body, whose first byte
// is the kind.
//   Hello    (peer -> main)  version u16, secret (kSecretSize bytes)
//   Welcome  (main -> peer)  peer's exchange id u32, main's exchange id u32
//   Call                     target object u32, table index u16, method u16, flags u8,
//                            call id u32, reply context u32, values
//   Reply                    call id u32, reply context u32, status u8, values
//   Table                    values: interface String, count UInt32, then (selector String,
//                            tag Int16) per method
//   Attach   (peer -> main)  peer's process id u32: asks for a shared-memory channel
//   Offer    (main -> peer)  ring capacity u32 (0: none), handle value u32 of the memory
//                            (Windows; on Linux its descriptor comes with the frame's bytes)
//   Switch                   the sender's next frames go through its ring; from here on the
//                            socket carries it only kWakeByte, sent when the receiver sleeps
//                            while the sender has written or read the ring
enum Kind : std::uint8_t {
    kHello = 1,
    kWelcome = 2,
    kCall = 3,
    kReply = 4,
    kTable = 5,
    kAttach = 6,
    kOffer = 7,
    kSwitch = 8
};

constexpr std::size_t kLengthSize = 4;
constexpr std::size_t kMaxBody = 16u << 20;
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kSecretSize = 32;
constexpr std::size_t kHelloBody = 1 + 2 + kSecretSize;
constexpr std::size_t kWelcomeBody = 1 + 4 + 4;
constexpr std::size_t kAttachBody = 1 + 4;
constexpr std::size_t kOfferBody = 1 + 4 + 4;
constexpr std::size_t kSwitchBody = 1;
constexpr std::uint8_t kWakeByte = 0x5a;
constexpr std::size_t kCallHeader = 1 + 4 + 2 + 2 + 1 + 4 + 4;
constexpr std::size_t kReplyHeader = 1 + 4 + 4 + 1;
// The most values that a message holds: those of the largest call. A reply goes into its call's
// message, so a reply frame may not carry more.
constexpr std::size_t kMaxValues = kMaxBody - kCallHeader;
constexpr std::uint8_t kFlagNeedsReply = 1;

// Object id 0 is the exchange itself: its services. Publish (peer -> main): class, name,
// handle. Lookup (peer -> main): class, name; the reply holds the handle. ProveProcess (main ->
// peer): a pipe's name and a token, which the peer writes into that pipe (process_proof.h).
constexpr std::uint32_t kExchangeObject = 0;
enum ExchangeService : std::uint16_t { kPublish = 1, kLookup = 2, kProveProcess = 3 };

constexpr std::uint32_t kMainExchangeId = 1;

}  // namespace yom::detail::frame
