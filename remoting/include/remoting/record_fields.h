#pragma once

#include <tuple>

#include "remoting/interface.h"

namespace remoting {

// Specialised by each generated record header: Tie(record) gives its fields, in wire order, as a
// tuple of references.
template <class Record>
struct RecordFields;

}  // namespace remoting
