#pragma once

#include <cstddef>
#include <string>

// What a bound on the notices waiting for delivery keeps of a viewer's sequences (a begin, its
// items, an end), so that a flooding viewer cannot grow the host's memory without limit, and how
// a cut is told.

namespace session {

// The notices of one sequence that a bound keeps. A begin or an item is kept while there is room
// for it; a sequence whose begin was dropped is dropped whole, its end included, and the end of
// a kept begin is always kept, so that a receiver never gets half a sequence. Notices outside a
// begun sequence are kept while there is room and counted with the next end. A sequence that the
// bound cut is traced once, at its end, as a failure with its notices kept and dropped.
class BoundedSequence {
  public:
    // Each says whether the notice is kept; room: whether the bound has room for one more.
    bool KeepBegin(bool room);
    bool KeepItem(bool room);
    // name names the sequence in the trace ("Tree mapping of request 7"). The next notice
    // begins a new count.
    bool KeepEnd(bool room, const std::string& name);

  private:
    bool Count(bool keep);

    bool m_open = false;
    bool m_beginKept = false;
    std::size_t m_kept = 0;
    std::size_t m_dropped = 0;
};

// Traces, as a failure, that a bound cut the named sequence: "<name> cut by its bound: <kept>
// notices kept, <dropped> dropped".
void TraceCut(const std::string& name, std::size_t kept, std::size_t dropped);

}  // namespace session
