// kernel32 subset: errors and their texts, module and thread identity, events, waits and time.
#pragma once

#include <cstdarg>

#include "win32/linux/types.h"

// The L suffix makes these codes long while GetLastError returns a DWORD; they are all small and
// positive, so comparing the two works.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_HOOK_NEEDS_HMOD 1428L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_RESOURCE_LANG_NOT_FOUND 15100L

// The flags are single bits above the low byte, which is left for a line width: 0x1000 | 0x200 |
// 0x100 gives 0x1300 with width 0.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
// The sublanguage sits above the low ten bits: MAKELANGID(0x09, 0x01) is 0x0400 | 0x09 = 0x0409,
// and PRIMARYLANGID takes 0x09 back out.
#define MAKELANGID(p, s) ((static_cast<WORD>(s) << 10) | static_cast<WORD>(p))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 (static_cast<DWORD>(0))
#define WAIT_TIMEOUT 0x00000102L
// The same number as INFINITE; one is a result, the other a timeout.
#define WAIT_FAILED (static_cast<DWORD>(0xFFFFFFFF))
#define MAXIMUM_WAIT_OBJECTS 64
// This is -1, not null, so a null test does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

extern "C" {

YWIN32_API DWORD WINAPI GetLastError();
// Call it last on a failing path, since a later call may replace the thread's error.
YWIN32_API void WINAPI SetLastError(DWORD error);

// Only FORMAT_MESSAGE_FROM_SYSTEM texts, in English, without inserts.
YWIN32_API DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId,
                                       DWORD languageId, LPSTR buffer, DWORD size,
                                       va_list* arguments);
// Frees the text that FormatMessageA allocates under FORMAT_MESSAGE_ALLOCATE_BUFFER.
YWIN32_API HLOCAL WINAPI LocalFree(HLOCAL memory);

// Only NULL, the executable's own module.
YWIN32_API HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
YWIN32_API DWORD WINAPI GetCurrentThreadId();
YWIN32_API DWORD WINAPI GetCurrentProcessId();

// Unnamed events only.
YWIN32_API HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset,
                                      BOOL initialState, LPCSTR name);
YWIN32_API BOOL WINAPI SetEvent(HANDLE event);
// Needed for manual-reset events, which stay set after a wait; auto-reset ones are cleared by the
// wait they release.
YWIN32_API BOOL WINAPI ResetEvent(HANDLE event);
YWIN32_API BOOL WINAPI CloseHandle(HANDLE object);
YWIN32_API DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds);

YWIN32_API void WINAPI Sleep(DWORD milliseconds);
// Wraps to 0 after 2^32 ms, about 49.7 days. Subtract as DWORD to measure across the wrap: 0x10 -
// 0xFFFFFFF0 gives 32 ms.
YWIN32_API DWORD WINAPI GetTickCount();
}
