#pragma once

// Export marker of the geometry value library (namespace yg).
#if defined(_WIN32)
#if defined(YGEOM_BUILDING)
#define YGEOM_API __declspec(dllexport)
#else
#define YGEOM_API __declspec(dllimport)
#endif
#else
#define YGEOM_API __attribute__((visibility("default")))
#endif
