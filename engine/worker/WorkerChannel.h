#pragma once
// One end of the socket pair between the engine and a worker: whole messages out and in.
//
// Send may be called from several threads at once (each message is one datagram); Receive from
// one thread at a time.

#include <string>

namespace worker {

// The worker finds its end of the pair under this descriptor number.
inline constexpr int kWorkerSocketFd = 3;

// False when the other end has gone. Never raises SIGPIPE.
bool SendMessage(int fd, const std::string& message);

enum class Received { Message, Timeout, Closed };
// Waits up to timeoutMs (negative: without limit) for the next message. Closed: the other end
// has gone (or the socket failed).
Received ReceiveMessage(int fd, std::string& message, int timeoutMs);

}  // namespace worker
