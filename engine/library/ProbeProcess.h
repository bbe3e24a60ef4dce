#pragma once
// The engine's side of the probe process (brelvane-worker started with "--probe"): started on the
// first request, kept between requests so that the preview's seeks stay quick, and started afresh
// after one that crashed or hung, so that a damaged file fails alone and the program goes on.
//
// Ownership: owned by the engine; ends the process when destroyed. Threading: any thread; one
// request at a time (the others wait).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/worker/ProbeMessages.h"

class ProbeProcess {
 public:
  explicit ProbeProcess(std::string executable);
  ~ProbeProcess();
  ProbeProcess(const ProbeProcess&) = delete;
  ProbeProcess& operator=(const ProbeProcess&) = delete;

  // Sends the request and waits for its reply, starting the process first when none runs. A
  // process that ends, or gives no answer within the time limit (then it is killed), fails the
  // request with a message naming `file` and the cause. The pixels of a picture in the reply go to
  // `pixels` (when given; a reply without its pixels then says it has no picture).
  worker::ProbeReply Ask(const worker::ProbeRequest& request, const std::string& file,
                         std::vector<uint32_t>* pixels = nullptr);

  // Counts the processes started so far: a change tells that what the last one held is gone.
  uint64_t Generation() const;
  bool Running() const;

 private:
  bool Start(std::string& error);
  void End();
  // Reaps the process that has closed its end; its wait status.
  int Reap();

  const std::string executable_;
  const std::chrono::milliseconds timeLimit_;
  mutable std::mutex mutex_;
  pid_t pid_ = -1;
  int socket_ = -1;
  int pixelsFd_ = -1;
  int registrySlot_ = -1;
  uint64_t generation_ = 0;
};
