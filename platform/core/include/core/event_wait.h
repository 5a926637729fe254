// Waiting for the event loop's events without the risk of waiting for ever: the wait ends after a
// limit even when no event comes, so a caller that checks a state the events may have changed,
// or that nothing posts an event for (a polled process), sees it in time.
#pragma once

namespace core {

// Processes the calling thread's pending events; when there are none, waits for the next one at
// most `maxWaitMs` and processes it.
void processEventsWaitingAtMost(int maxWaitMs);

}  // namespace core
