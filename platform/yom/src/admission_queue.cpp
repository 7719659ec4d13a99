/*
 * Holds waiting connections in arrival order and passes them back to the caller without closing
 * them itself. Add takes a connection in and may hand the oldest back, while TakeExpired and
 * TakeAll move entries out and Remove just drops one. The caller's now and the stored deadlines
 * must come from the same millisecond clock.
 */
#include "admission_queue.h"

#include <algorithm>
#include <utility>

namespace yom::detail {

yu::SmartPtr<Connection> AdmissionQueue::Add(yu::SmartPtr<Connection> connection,
                                             std::int64_t now) {
    yu::SmartPtr<Connection> pushedOut;
    std::int64_t deadline = now + kWaitMs;
    if (m_waiting.size() >= kMaxWaiting) {
        pushedOut = std::move(m_waiting.front().connection);
        m_waiting.pop_front();
        // With now at 10000, the newcomer gets 10250 and a waiting deadline of 14000 drops to
        // 10250. One of 10100 stays, because the minimum never lengthens a wait.
        deadline = now + kCrowdedWaitMs;
        for (Waiting& waiting : m_waiting) {
            waiting.deadline = std::min(waiting.deadline, deadline);
        }
    }
    m_waiting.push_back({std::move(connection), deadline});
    return pushedOut;
}

void AdmissionQueue::Remove(const Connection& connection) noexcept {
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [&](const Waiting& waiting) {
                                       // Matches by identity; a connection that is not queued
                                       // changes nothing.
                                       return waiting.connection.get() == &connection;
                                   }),
                    m_waiting.end());
}

void AdmissionQueue::TakeExpired(std::int64_t now, std::vector<yu::SmartPtr<Connection>>& out) {
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        // A deadline equal to now counts as expired, so waking exactly at NearestDeadline finds
        // its entry.
        if (it->deadline <= now) {
            out.push_back(std::move(it->connection));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
}

void AdmissionQueue::TakeAll(std::vector<yu::SmartPtr<Connection>>& out) {
    for (Waiting& waiting : m_waiting) {
        out.push_back(std::move(waiting.connection));
    }
    m_waiting.clear();
}

void AdmissionQueue::AppendTo(std::vector<yu::SmartPtr<Connection>>& out) const {
    for (const Waiting& waiting : m_waiting) {
        out.push_back(waiting.connection);
    }
}

std::int64_t AdmissionQueue::NearestDeadline() const noexcept {
    std::int64_t nearest = -1;
    for (const Waiting& waiting : m_waiting) {
        if (nearest < 0 || waiting.deadline < nearest) {
            nearest = waiting.deadline;
        }
    }
    return nearest;
}

}  // namespace yom::detail
