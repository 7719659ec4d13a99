// Base types of the Windows API subset: integer widths as on 32-bit Windows (DWORD and LONG are 32
// bits), pointer-sized WPARAM, LPARAM and LRESULT, and distinct handle types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/api.h"

#define WINAPI
#define CALLBACK
#define TRUE 1
#define FALSE 0

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = ULONG_PTR;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = LONG;
using ATOM = WORD;

using CHAR = char;
using WCHAR = wchar_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;

using HANDLE = void*;
using HLOCAL = HANDLE;

// Each handle is a pointer to its own struct type, so passing an HWND where an HMENU is expected
// does not compile, yet both convert to HANDLE.
#define YWIN32_DECLARE_HANDLE(name) \
    struct name##_tag;              \
    using name = name##_tag*

YWIN32_DECLARE_HANDLE(HWND);
YWIN32_DECLARE_HANDLE(HINSTANCE);
YWIN32_DECLARE_HANDLE(HHOOK);
YWIN32_DECLARE_HANDLE(HICON);
YWIN32_DECLARE_HANDLE(HMENU);
YWIN32_DECLARE_HANDLE(HBRUSH);
using HCURSOR = HICON;
using HMODULE = HINSTANCE;

#undef YWIN32_DECLARE_HANDLE

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// Both halves come out unsigned: a coordinate of -5 packed as a word reads back as 65531 until it
// is cast to a signed 16-bit type.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
// The first argument is the low half: MAKELONG(0x1234, 0x5678) is 0x56781234.
#define MAKELONG(a, b)                                            \
    (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(a)) | \
                       (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// Goes through a signed LONG, so with 64-bit pointers a high word of 0x8000 or more fills the
// upper half with ones; MAKEWPARAM goes through DWORD and fills it with zeros. LOWORD and HIWORD
// ignore that half.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(MAKELONG(l, h)))

// A pointer value below 0x10000 is an integer id rather than an address, so it must not be read as
// text.
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// As on Windows without UNICODE: a narrow-text pointer; CreateWindowExW takes MAKEINTRESOURCEW.
#define MAKEINTATOM(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

#define S_OK (static_cast<HRESULT>(0))
#define E_POINTER (static_cast<HRESULT>(0x80004003))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057))
// The sign decides: 0x80004003 has the top bit set and is negative as a 32-bit HRESULT, while S_OK
// and other codes from 0 up are successes.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

struct POINT {
    LONG x;
    LONG y;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
