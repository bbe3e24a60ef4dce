/*
 * Loads the built engine shared library once per process with dlopen and hands out its exported
 * check and create functions. It turns the engine's callbacks into Event values kept behind a
 * mutex and condition variable, so test threads can block until a condition on the events holds.
 * It also runs the ffmpeg and ffprobe tools through popen to judge output files. The recorder's
 * callbacks capture the recorder itself, so it must outlive every engine given its Events().
 */
#include "tests/engine_library/LoadedEngine.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/MediaClips.h"

namespace enginetest {

namespace {

void* EngineLibrary() {
  // A function-local static is initialised once even with several threads calling. If the lambda
  // throws, the static stays uninitialised and the next call tries to load again. The handle is
  // never closed, so the library stays loaded for the whole program.
  static void* handle = [] {
    // The folder macro is joined with the file name directly, so it has to end with a separator.
    const std::string path = std::string(BRELVANE_TEST_ENGINE_DIR) + "libbrelvane_engine.so";
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
    // dlerror's text rather than at the first call into the engine.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) throw std::runtime_error(std::string("cannot load the engine: ") + dlerror());
    return h;
  }();
  return handle;
}

// Wraps the text in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen). For example, a'b becomes 'a'\''b'.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

BrelvaneEngineCheckFn EngineCheck() {
  // dlsym yields null when the symbol is absent; that null is returned as is, unlike CreateEngine,
  // which throws.
  return reinterpret_cast<BrelvaneEngineCheckFn>(dlsym(EngineLibrary(), kEngineCheckSymbol));
}

std::unique_ptr<IMediaEngine> CreateEngine() {
  auto create = reinterpret_cast<BrelvaneEngineCreateFn>(dlsym(EngineLibrary(), kEngineCreateSymbol));
  if (!create) throw std::runtime_error("the engine library exports no create function");
  // The unique_ptr takes ownership of what the library's create function returns.
  return std::unique_ptr<IMediaEngine>(create());
}

TEngineEvents EventRecorder::Events() {
  TEngineEvents events;
  // Only the index and the two times are kept; the last two progress arguments are ignored.
  events.OnProgress = [this](int index, int64_t positionMs, int64_t totalMs, int, int64_t) {
    add({Event::Progress, index, positionMs, totalMs, 0, false, false, {}, {}});
  };
  events.OnLog = [this](int index, int level, const std::string& message) {
    add({Event::Log, index, 0, 0, level, false, false, message, {}});
  };
  events.OnTerminate = [this](int index, bool finished, bool failed, const std::string& message,
                              const std::string& outputFile) {
    add({Event::Terminate, index, 0, 0, 0, finished, failed, message, outputFile});
  };
  events.OnPaused = [this](int index) { add({Event::Paused, index, 0, 0, 0, false, false, {}, {}}); };
  return events;
}

void EventRecorder::add(Event event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Notifying after the lock is released lets a woken waiter take the mutex at once.
  changed_.notify_all();
}

std::vector<Event> EventRecorder::Snapshot() const {
  std::lock_guard lock(mutex_);
  return events_;
}

bool EventRecorder::WaitUntil(const std::function<bool(const std::vector<Event>&)>& done,
                              std::chrono::seconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before any wait, so an already true condition returns at once. It runs
  // with the mutex held, so `done` must not call Snapshot, which would lock the same non-recursive
  // mutex.
  return changed_.wait_for(lock, timeout, [&] { return done(events_); });
}

bool EventRecorder::WaitForEnd(std::chrono::seconds timeout) {
  // A Terminate with index -1 is the end of the whole run, not of one task.
  return WaitUntil([](const std::vector<Event>& events) { return HasTerminate(events, -1); }, timeout);
}

bool EventRecorder::WaitForProgress(int index) {
  // Waking also on the task's own Terminate stops the wait early once the task can report no more
  // progress.
  WaitUntil([index](const std::vector<Event>& events) {
    if (HasTerminate(events, index)) return true;
    for (const Event& e : events)
      if (e.kind == Event::Progress && e.index == index && e.positionMs > 0) return true;
    return false;
  });
  // Read after WaitUntil has released the lock, so Snapshot can take it. A task that ended yields
  // false even if it had reported progress before.
  return !HasTerminate(Snapshot(), index);
}

bool EventRecorder::WaitForPaused(int index, size_t after) {
  bool paused = false;
  WaitUntil([&](const std::vector<Event>& events) {
    // Scanning starts at `after`, so Paused reports from before a later pause request are not
    // counted.
    for (size_t i = after; i < events.size(); ++i)
      if (events[i].index == index && events[i].kind == Event::Paused) paused = true;
    return paused || HasTerminate(events, index);
  });
  return paused;
}

std::vector<Event> EventsOf(const std::vector<Event>& events, int index) {
  std::vector<Event> result;
  for (const Event& e : events)
    if (e.index == index) result.push_back(e);
  return result;
}

bool HasTerminate(const std::vector<Event>& events, int index) {
  for (const Event& e : events)
    if (e.kind == Event::Terminate && e.index == index) return true;
  return false;
}

int RunTool(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 256> buffer{};
  std::string text;
  while (fgets(buffer.data(), buffer.size(), pipe)) text += buffer.data();
  const int status = pclose(pipe);
  if (output) *output = text;
  // -1 also covers a tool ended by a signal, where there is no exit status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PlaysWithoutError(const std::string& file) {
  std::string errors;
  const int status =
      RunTool("ffmpeg -nostdin -v error -xerror -i " + quote(file) + " -f null - 2>&1", &errors);
  // ADD_FAILURE records a failure without ending the test, so the caller still gets the result.
  if (status != 0 || !errors.empty()) ADD_FAILURE() << file << " does not play: " << errors;
  return status == 0 && errors.empty();
}

double DurationSeconds(const std::string& file) {
  std::string text;
  if (RunTool("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quote(file), &text) != 0)
    return -1;
  try {
    // stod parses the leading number and ignores the trailing newline; output with no number
    // throws and gives -1.
    return std::stod(text);
  } catch (...) {
    return -1;
  }
}

std::string OutputPath(const std::string& name) {
  const std::string path = testclips::Folder() + "out/" + name;
  std::filesystem::create_directories(testclips::Folder() + "out");
  // Removing an earlier file of that name means a later check sees only what this run wrote.
  std::filesystem::remove(path);
  return path;
}

}  // namespace enginetest
