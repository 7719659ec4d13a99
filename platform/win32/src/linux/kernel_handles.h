// The process's table of kernel object handles (multiples of four, reused once closed).
#pragma once

#include <memory>

#include "kernel_object.h"
#include "win32/windows_api.h"

namespace ywin32 {

HANDLE InsertKernelObject(std::shared_ptr<KernelObject> object);

// The object behind `handle`, or null (with ERROR_INVALID_HANDLE set) when there is none.
std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle);

}  // namespace ywin32
