#pragma once

// What the library exports to its hosts: the C functions (C calling convention, undecorated
// names) and the class lmlib::QuarnManager. The library's own objects are built with
// QUARNIF_BUILDING; a host that includes the headers imports them. The macros are the public
// header's.
#include "quarnif.h"
