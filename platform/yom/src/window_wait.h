#pragma once

#include "poller.h"

namespace yom::detail {

// The wait of a thread that has windows (a WindowsMessageQueue's), so that a message that
// another thread or process sends to the thread's windows never waits for the end of a two-way
// call (its sender may be the thread whose answer the call waits for). As poller.Wait(timeoutMs),
// but it also ends when such a message waits; true then (and when it cannot tell): the caller
// calls HandleSentMessages once it no longer needs the poller.
bool AwaitSocketsOrSentMessages(Poller& poller, int timeoutMs);

// Calls the window procedures of the messages sent to the calling thread's windows, and nothing
// else: posted messages and timers stay queued. The procedures may wait in calls of their own.
void HandleSentMessages();

}  // namespace yom::detail
