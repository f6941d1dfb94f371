// The network layer's heartbeat: every socket, listener and HTTP transfer makes progress only
// inside poll(), which runs whatever completed since the last call and never blocks.
#pragma once

#include "platform/core/loop.h"

namespace platform::net {

// Runs ready network work (WebSocket, listener, HTTP). Cheap when there is nothing to do; right
// after wait() it only flushes, since the wait has just run everything ready.
void poll();
// Starts writing every message sent since the last flush. Sends are gathered per socket and
// leave together at the end of the frame, at the next poll or here, whichever comes first: an
// owner that answers many peers in one frame flushes after each, so that no answer waits for
// the whole frame.
void flush();
// Waits until network work is ready or `seconds` have passed, then runs what is ready: a loop
// that has nothing else to do sleeps here instead of spinning. While HTTP transfers are under way
// (their sockets are polled, not waited on) it waits at most a couple of milliseconds.
void wait(double seconds);

// Polls the network once per frame of the loop while it lives.
class Pump {
 public:
  Pump();
  Pump(const Pump&) = delete;
  Pump& operator=(const Pump&) = delete;

 private:
  Loop::Process proc_;
};

}  // namespace platform::net
