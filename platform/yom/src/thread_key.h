#pragma once

#include <pthread.h>

namespace yom::detail {

// A key of per-thread values whose destructor runs for each thread's value as the thread ends:
// before the thread's storage goes, which a thread_local object of a DLL cannot rely on.
inline pthread_key_t MakeThreadKey(void (*destructor)(void*)) {
    pthread_key_t key;
    pthread_key_create(&key, destructor);
    return key;
}

}  // namespace yom::detail
