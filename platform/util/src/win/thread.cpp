/*
 * Returns the calling thread's Windows id; without the leading :: the method would call itself.
 */
#include "yp/thread.h"

#include <windows.h>

namespace yp {

std::uint32_t Thread::GetCurrentThreadId() {
    return ::GetCurrentThreadId();
}

}  // namespace yp
