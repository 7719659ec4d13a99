#pragma once

// Export marker of the utility library (namespaces yu and yp).
#if defined(_WIN32)
#if defined(YUTIL_BUILDING)
#define YUTIL_API __declspec(dllexport)
#else
#define YUTIL_API __declspec(dllimport)
#endif
#else
#define YUTIL_API __attribute__((visibility("default")))
#endif
