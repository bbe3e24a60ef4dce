/*
 * Sends and receives whole datagrams on a worker socket, retrying calls that an interrupt cut
 * short. ReceiveMessage polls first so that the timeout holds, then peeks at the datagram's length
 * to size the buffer before reading it.
 */
#include "engine/worker/WorkerChannel.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace worker {

bool SendMessage(int fd, const std::string& message) {
  for (;;) {
    if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

Received ReceiveMessage(int fd, std::string& message, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready > 0) break;
    if (ready == 0) return Received::Timeout;
    // A poll error other than an interrupt is reported as Closed.
    if (errno != EINTR) return Received::Closed;
  }
  for (;;) {
    // The datagram's whole length first (MSG_TRUNC), so that the buffer fits it exactly.
    const ssize_t length = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC);
    if (length == 0) return Received::Closed;
    if (length < 0) {
      if (errno == EINTR) continue;
      // EAGAIN (nothing to read after all) reports Timeout, so the caller may wait again.
      return errno == EAGAIN ? Received::Timeout : Received::Closed;
    }
    message.resize(static_cast<size_t>(length));
    const ssize_t got = ::recv(fd, message.data(), message.size(), 0);
    if (got > 0) {
      // The buffer is trimmed to the bytes that actually arrived.
      message.resize(static_cast<size_t>(got));
      return Received::Message;
    }
    if (got == 0) return Received::Closed;
    if (errno == EAGAIN) return Received::Timeout;
    if (errno != EINTR) return Received::Closed;
  }
}

}  // namespace worker
