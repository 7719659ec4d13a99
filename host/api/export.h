#pragma once

// What the library exports to its hosts: the C functions (C calling convention, undecorated
// names) and the class lmlib::QuarnManager. The library's own objects are built with
// QUARNIF_BUILDING; a host that includes the headers imports them.
#if defined(_WIN32)
#define QUARNIF_CALL __cdecl
#if defined(QUARNIF_BUILDING)
#define QUARNIF_API __declspec(dllexport)
#else
#define QUARNIF_API __declspec(dllimport)
#endif
#else
#define QUARNIF_CALL
#define QUARNIF_API __attribute__((visibility("default")))
#endif
