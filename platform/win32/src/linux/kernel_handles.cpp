/*
 * Maps handle values to shared kernel objects behind one mutex. Lookups hand out a shared_ptr, so
 * closing a handle while another thread still uses the object only drops the table's own
 * reference. The table sets no error itself; the functions around it turn a miss into
 * ERROR_INVALID_HANDLE.
 */
#include "kernel_handles.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace ywin32 {
namespace {

class KernelHandleTable {
  public:
    HANDLE Insert(std::shared_ptr<KernelObject> object) {
        std::lock_guard<std::mutex> lock(mutex_);
        ULONG_PTR value = 0;
        // The most recently closed value is reused first: with 0x80 and 0x84 handed out, closing
        // 0x80 makes the next insert return 0x80, not 0x88.
        if (free_.empty()) {
            value = next_;
            next_ += kStep;
        } else {
            value = free_.back();
            free_.pop_back();
        }
        objects_.emplace(value, std::move(object));
        return reinterpret_cast<HANDLE>(value);
    }

    std::shared_ptr<KernelObject> Find(HANDLE handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = objects_.find(reinterpret_cast<ULONG_PTR>(handle));
        return it == objects_.end() ? nullptr : it->second;
    }

    bool Close(HANDLE handle) {
        // Declared before the lock so that it is destroyed after the unlock: if this was the last
        // reference, the object's destructor runs without the mutex.
        std::shared_ptr<KernelObject> released;
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = objects_.find(reinterpret_cast<ULONG_PTR>(handle));
        if (it == objects_.end()) {
            return false;
        }
        released = std::move(it->second);
        objects_.erase(it);
        free_.push_back(reinterpret_cast<ULONG_PTR>(handle));
        return true;
    }

  private:
    static constexpr ULONG_PTR kStep = 4;
    std::mutex mutex_;
    std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> objects_;
    std::vector<ULONG_PTR> free_;
    ULONG_PTR next_ = 0x80;
};

KernelHandleTable& Table() {
    // Never deleted, so handles still resolve while static objects are destroyed at exit.
    static KernelHandleTable* const table = new KernelHandleTable;
    return *table;
}

}  // namespace

HANDLE InsertKernelObject(std::shared_ptr<KernelObject> object) {
    return Table().Insert(std::move(object));
}

std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle) {
    std::shared_ptr<KernelObject> object = Table().Find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return object;
}

}  // namespace ywin32

extern "C" {

BOOL WINAPI CloseHandle(HANDLE object) {
    if (!ywin32::Table().Close(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
}
