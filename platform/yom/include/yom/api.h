#pragma once

// Export marker of the messaging library.
// Compiled into another library with YOM_STATIC, the API is that library's own: neither
// exported nor imported.
#if defined(YOM_STATIC)
#define YOM_API
#elif defined(_WIN32)
#if defined(YOM_BUILDING)
#define YOM_API __declspec(dllexport)
#else
#define YOM_API __declspec(dllimport)
#endif
#else
#define YOM_API __attribute__((visibility("default")))
#endif
