// The Windows API as the library uses it. On Windows this is the system's own API; on Linux it is
// ywin32's subset with the same names, types, constants and calling semantics.
#pragma once

#if defined(_WIN32)
#include <shlwapi.h>
#include <windows.h>
#else
#include "win32/linux/kernel32.h"
#include "win32/linux/shlwapi.h"
#include "win32/linux/types.h"
#include "win32/linux/user32.h"
#endif
