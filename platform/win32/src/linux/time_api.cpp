/*
 * Gives the tick count and puts the calling thread to sleep.
 */
#include <cerrno>
#include <ctime>

#include <sched.h>

#include "clock.h"

extern "C" {

DWORD WINAPI GetTickCount() {
    return ywin32::TickCount();
}

void WINAPI Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    for (;;) {
        // An infinite sleep is made of chunks of 1000 seconds, repeated for ever.
        const DWORD chunk = milliseconds == INFINITE ? 1000000 : milliseconds;
        timespec remaining{static_cast<time_t>(chunk / 1000),
                           static_cast<long>(chunk % 1000) * 1000000L};
        // nanosleep writes back the time not yet slept, so an interrupted sleep goes on with the
        // rest.
        while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
        }
        if (milliseconds != INFINITE) {
            return;
        }
    }
}
}
