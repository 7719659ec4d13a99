// shlwapi subset: file URLs to local paths.
#pragma once

#include "win32/linux/types.h"

extern "C" {

// "file:///dir/name" and "file://localhost/dir/name" become "/dir/name", percent escapes decoded.
// Any other text gives E_INVALIDARG, a buffer of fewer than the path's length plus one characters
// E_POINTER with the needed size in *pathLength; the buffer is written only on success, and then
// *pathLength is the path's length.
YWIN32_API HRESULT WINAPI PathCreateFromUrlA(LPCSTR url, LPSTR path, DWORD* pathLength,
                                             DWORD flags);
}
