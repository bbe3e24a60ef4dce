#pragma once
// The engine's side of one brelvane-worker: starts it, hands it a task at a time and follows
// that task's process to its end: its events go to the callbacks; pause, stop and the live
// settings go to it, and its report that a pause has stopped it comes back. A task whose process
// dies (a signal, an abort, the memory killer) fails with a message naming the file and the
// cause; one that makes no progress (reads and writes nothing) for the stall time while not
// paused is killed and fails; one that does not end within the stop grace after a stop is killed.
// In those cases its temporary output is removed.
//
// Ownership and threading: owned by one slot of a run and used on that slot's thread only; the
// worker is started by that thread (it ends with it) and ended by the destructor. A spare one is
// started by the engine's controlling thread and handed to a run's first slot.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/convert/Transcoder.h"
#include "engine/convert/streams/PauseStop.h"
#include "engine/worker/WorkerMessages.h"

struct WorkerWatch {
  const PauseStop* control = nullptr;
  // Called when the task's process reports that the pause in force has stopped its conversion.
  std::function<void()> parked;
  std::function<bool()> wantPreview;
  std::function<TLogLevel()> logLevel;
  std::chrono::milliseconds stallTime{60000};
  std::chrono::milliseconds stopGrace{5000};
};

class WorkerProcess {
 public:
  explicit WorkerProcess(std::string executable) : executable_(std::move(executable)) {}
  ~WorkerProcess() { End(); }
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;

  // Converts one task in a process of its own, starting the worker first when it has none.
  // `callbacks` as RunTranscode's; the log also gets the engine's own lines about the process.
  TranscodeResult Run(const worker::TaskMessage& task, const WorkerWatch& watch,
                      const TranscodeCallbacks& callbacks);
  // Starts the worker ahead of its first task, so that loading its libraries overlaps other work.
  // It ends with the thread that starts it, or with this object.
  bool Start(std::string& error);

 private:
  // Closes the socket, lets the worker leave and reaps it (killed if it does not leave at once).
  void End();

  const std::string executable_;
  pid_t pid_ = -1;
  int socket_ = -1;
  int registrySlot_ = -1;
  bool handedTask_ = false;  // a task was sent to the worker
};

// Where the worker executable is: beside the engine library that holds this code.
std::string WorkerExecutablePath();
