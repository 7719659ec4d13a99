// Export macro of the Windows API subset (ywin32).
#pragma once

#if defined(_WIN32)
#if defined(YWIN32_BUILDING)
#define YWIN32_API __declspec(dllexport)
#else
#define YWIN32_API __declspec(dllimport)
#endif
#else
#define YWIN32_API __attribute__((visibility("default")))
#endif
