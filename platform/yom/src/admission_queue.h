#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "connection.h"
#include "yu/smart_ptr.h"

namespace yom::detail {

// The connections that have not presented the admission secret yet, oldest first, each with
// its deadline. Any local process can open them, so they must not keep the launched child out:
// when the queue is full a new connection pushes the oldest out, and every waiting one then has
// a short time left instead of the usual. The exchange's lock guards it.
class AdmissionQueue {
  public:
    static constexpr std::size_t kMaxWaiting = 32;
    static constexpr std::int64_t kWaitMs = 5000;
    static constexpr std::int64_t kCrowdedWaitMs = 250;

    // Adds a new connection; the one pushed out, if any, is returned for closing.
    yu::SmartPtr<Connection> Add(yu::SmartPtr<Connection> connection, std::int64_t now);
    void Remove(const Connection& connection) noexcept;
    // Moves the connections whose deadline has come into out.
    void TakeExpired(std::int64_t now, std::vector<yu::SmartPtr<Connection>>& out);
    // Moves every connection into out.
    void TakeAll(std::vector<yu::SmartPtr<Connection>>& out);
    void AppendTo(std::vector<yu::SmartPtr<Connection>>& out) const;
    // The nearest deadline, -1 when none waits.
    std::int64_t NearestDeadline() const noexcept;

  private:
    struct Waiting {
        yu::SmartPtr<Connection> connection;
        std::int64_t deadline;
    };
    std::deque<Waiting> m_waiting;
};

}  // namespace yom::detail
