// The run for a script: one JSON object per line on standard output, flushed as it is written.
//   {"event":"progress","file":..,"percent":..,"fps":..,"time_ms":..,"total_ms":..,"output_bytes":..,"speed":..}
//   {"event":"task","file":..,"state":"converted|failed|stopped|skipped","output":..,"error":..}
//   {"event":"run","converted":..,"failed":..,"stopped":..,"skipped":..}
// A person's lines (log, notes) go to the messages stream as plain text.

#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "cli/JsonLine.h"
#include "cli/RunReport.h"
#include "engine/api/Options.h"

namespace {

using Clock = std::chrono::steady_clock;
using json = nlohmann::ordered_json;

// A task's progress at most this often: enough to draw a bar, few enough to read line by line.
constexpr auto kProgressEvery = std::chrono::milliseconds(500);

// Rounds to `decimals` places: Rounded(42.357, 1) scales to 423.57, rounds to 424 and gives 42.4,
// still a double.
json Rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// Every other state, waiting included, reads skipped, as RunCounts::Count counts it.
const char* StateName(TTaskState state) {
  switch (state) {
    case TTaskState::Done:
      return "converted";
    case TTaskState::Failed:
      return "failed";
    case TTaskState::Stopped:
      return "stopped";
    default:
      return "skipped";
  }
}

class JsonReport : public RunReport {
 public:
  explicit JsonReport(const ConsoleOutput& console) : console_(console) {}

  // Only a task that could not be added is written at once: its reason as plain text for a person,
  // then its task line through Ended, so that a script sees that file too.
  void Added(const TaskQueue& tasks, int row) override {
    const ListedTask& task = tasks.At(row);
    if (task.state != TTaskState::Failed) return;
    console_.messages << task.task.input.FileName << ": " << task.failure << '\n';
    Ended(tasks, row);
  }
  void Log(const ListedTask* task, int level, const std::string& line) override {
    // Lower levels are the more severe: on a terminal only error lines and worse go through,
    // elsewhere every line.
    if (!console_.terminal || level <= static_cast<int>(TLogLevel::Error))
      console_.messages << (task ? "[" + task->task.input.FileName + "] " : std::string()) << line << '\n';
  }
  void Note(const std::string& text) override { console_.messages << text << '\n'; }
  void Progress(const TaskQueue& tasks) override {
    const auto now = Clock::now();
    for (int row = 0; row < tasks.Count(); ++row) {
      const ListedTask& t = tasks.At(row);
      if (t.state != TTaskState::Converting) continue;
      // try_emplace leaves an existing entry as it is and reports whether the row was new.
      auto [last, first] = lastProgress_.try_emplace(row);
      // A task is shown on its first look; after that only once 500 ms have passed and its
      // position has moved, so a stalled task writes nothing.
      if (!first &&
          (now - last->second.at < kProgressEvery || last->second.positionMs == t.progress.positionMs))
        continue;
      last->second = {now, t.progress.positionMs};
      Write(ProgressObject(t, now));
    }
  }
  void Ended(const TaskQueue& tasks, int row) override {
    // The same row can reach Ended from Added, from the run and from BatchEnded; only the first
    // call writes its line.
    if (!ended_.insert(row).second) return;
    const ListedTask& task = tasks.At(row);
    // An output is named only when something was kept: a finished task, or a stopped one whose
    // done flag is set; otherwise null.
    const bool kept = (task.state == TTaskState::Done || task.state == TTaskState::Stopped) && task.done;
    const bool error = task.state == TTaskState::Failed;
    Write({{"event", "task"},
           {"file", task.task.input.FileName},
           {"state", StateName(task.state)},
           {"output", kept ? json(task.outputFile) : json(nullptr)},
           {"error", error ? json(task.failure) : json(nullptr)}});
  }
  void BatchEnded(const TaskQueue& tasks) override {
    // Rows already written are skipped by ended_, so this writes only tasks never started or not
    // yet told.
    for (int row = 0; row < tasks.Count(); ++row) Ended(tasks, row);  // those never started
    // Cleared because rows are numbered per batch: row 0 of the next batch is another task.
    ended_.clear();
    lastProgress_.clear();
  }
  void RunEnded(const RunCounts& counts) override {
    Write({{"event", "run"},
           {"converted", counts.converted},
           {"failed", counts.failed},
           {"stopped", counts.stopped},
           {"skipped", counts.skipped}});
  }

 private:
  struct Shown {
    Clock::time_point at;
    int64_t positionMs = -1;
  };

  static json ProgressObject(const ListedTask& t, Clock::time_point now) {
    const TaskProgress& p = t.progress;
    const double elapsedMs = std::chrono::duration<double, std::milli>(now - t.started).count();
    // A total of zero or less is unknown: percent and total_ms are null.
    const bool known = p.totalMs > 0;
    return {{"event", "progress"},
            {"file", t.task.input.FileName},
            {"percent",
             known ? Rounded(100.0 * static_cast<double>(p.positionMs) / static_cast<double>(p.totalMs), 1)
                   : json(nullptr)},
            {"fps", p.frameRate},
            {"time_ms", p.positionMs},
            {"total_ms", known ? json(p.totalMs) : json(nullptr)},
            {"output_bytes", p.outputBytes},
            // Seconds of media converted per second of wall time, as ffmpeg's "speed=".
            {"speed",
             elapsedMs >= 1 ? Rounded(static_cast<double>(p.positionMs) / elapsedMs, 2) : json(nullptr)}};
  }

  // Flushed after each line so a reader through a pipe sees every event as it happens.
  void Write(const json& object) { console_.results << JsonLine(object) << '\n' << std::flush; }

  const ConsoleOutput& console_;
  // Together with lastProgress_, keyed by row and cleared by BatchEnded.
  std::set<int> ended_;                // rows of this batch whose task line is written
  std::map<int, Shown> lastProgress_;  // by row in this batch
};

}  // namespace

std::unique_ptr<RunReport> MakeJsonReport(const ConsoleOutput& console) {
  return std::make_unique<JsonReport>(console);
}
