/*
 * Counts one sequence's notices as kept or dropped, lets the fate of its begin govern what
 * follows, and at the end traces any cut and starts afresh.
 */
#include "session/servants/bounded_sequence.h"

#include "yp/tracer.h"

namespace session {

namespace {

const yp::LMTracer kTracer("lmplugin", "LmPluginManager");

}  // namespace

// A second begin before the end is one more notice of the sequence begun.
bool BoundedSequence::KeepBegin(bool room) {
    if (m_open) {
        return KeepItem(room);
    }
    m_open = true;
    m_beginKept = room;
    return Count(room);
}

bool BoundedSequence::KeepItem(bool room) {
    // Once the begin was dropped, items are refused even if room has come back.
    return Count(room && (!m_open || m_beginKept));
}

bool BoundedSequence::KeepEnd(bool room, const std::string& name) {
    // With begin and two items kept and three dropped, the end is kept without room: 4 kept, 3
    // dropped.
    const bool keep = Count(m_open ? m_beginKept : room);
    if (m_dropped > 0) {
        TraceCut(name, m_kept, m_dropped);
    }
    *this = BoundedSequence();
    return keep;
}

bool BoundedSequence::Count(bool keep) {
    ++(keep ? m_kept : m_dropped);
    return keep;
}

void TraceCut(const std::string& name, std::size_t kept, std::size_t dropped) {
    kTracer(yp::TraceType::Error) << name << " cut by its bound: " << kept << " notices kept, "
                                  << dropped << " dropped";
}

}  // namespace session
