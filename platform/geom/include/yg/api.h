#pragma once

// Export marker of the geometry value library (namespace yg).
// Compiled into another library with YGEOM_STATIC, the API is that library's own: neither
// exported nor imported.
#if defined(YGEOM_STATIC)
#define YGEOM_API
#elif defined(_WIN32)
#if defined(YGEOM_BUILDING)
#define YGEOM_API __declspec(dllexport)
#else
#define YGEOM_API __declspec(dllimport)
#endif
#else
#define YGEOM_API __attribute__((visibility("default")))
#endif
