#pragma once

// Export marker of the utility library (namespaces yu and yp).
// Compiled into another library with YUTIL_STATIC, the API is that library's own: neither
// exported nor imported.
#if defined(YUTIL_STATIC)
#define YUTIL_API
#elif defined(_WIN32)
#if defined(YUTIL_BUILDING)
#define YUTIL_API __declspec(dllexport)
#else
#define YUTIL_API __declspec(dllimport)
#endif
#else
#define YUTIL_API __attribute__((visibility("default")))
#endif
