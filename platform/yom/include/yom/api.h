#pragma once

// Export marker of the messaging library.
#if defined(_WIN32)
#if defined(YOM_BUILDING)
#define YOM_API __declspec(dllexport)
#else
#define YOM_API __declspec(dllimport)
#endif
#else
#define YOM_API __attribute__((visibility("default")))
#endif
