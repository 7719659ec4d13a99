// Export macro of the Windows API subset (ywin32).
#pragma once

// Compiled into another library with YWIN32_STATIC, the API is that library's own: neither
// exported nor imported.
#if defined(YWIN32_STATIC)
#define YWIN32_API
#elif defined(_WIN32)
#if defined(YWIN32_BUILDING)
#define YWIN32_API __declspec(dllexport)
#else
#define YWIN32_API __declspec(dllimport)
#endif
#else
#define YWIN32_API __attribute__((visibility("default")))
#endif
