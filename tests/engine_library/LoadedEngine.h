#pragma once
// The built engine library, loaded the way the window program loads it, and a recorder of its
// events for the tests.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/api/MediaEngine.h"

namespace enginetest {

// The engine library's exported functions (dlopen of the built library; aborts the test on failure).
BrelvaneEngineCheckFn EngineCheck();
std::unique_ptr<IMediaEngine> CreateEngine();

struct Event {
  enum Kind { Progress, Log, Terminate, Paused } kind;
  int index = 0;
  int64_t positionMs = 0;
  int64_t totalMs = 0;
  int level = 0;
  bool finished = false;
  bool failed = false;
  std::string text;
  std::string outputFile;  // of a Terminate
};

// Collects the events of an engine from its worker threads, in arrival order.
class EventRecorder {
 public:
  TEngineEvents Events();
  std::vector<Event> Snapshot() const;
  // Waits until `done` holds for the events so far; false on timeout.
  bool WaitUntil(const std::function<bool(const std::vector<Event>&)>& done,
                 std::chrono::seconds timeout = std::chrono::seconds(60));
  bool WaitForEnd(std::chrono::seconds timeout = std::chrono::seconds(60));
  // Waits for a progress report of `index` past its start, before that task ends.
  bool WaitForProgress(int index);
  // Waits for the report that a pause has stopped task `index`; false when it ended first or
  // none came within the timeout. A new report is one after the first `after` events.
  bool WaitForPaused(int index, size_t after = 0);

 private:
  void add(Event event);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// The events of one task, in order.
std::vector<Event> EventsOf(const std::vector<Event>& events, int index);
bool HasTerminate(const std::vector<Event>& events, int index);

// Runs a tool command line; returns its exit status and its standard output.
int RunTool(const std::string& command, std::string* output = nullptr);
// Whether FFmpeg's tool decodes every packet of `file` without an error.
bool PlaysWithoutError(const std::string& file);
// The container duration ffprobe reports, in seconds; negative when it cannot read the file.
double DurationSeconds(const std::string& file);

// A fresh output path in the test clip folder.
std::string OutputPath(const std::string& name);

}  // namespace enginetest
