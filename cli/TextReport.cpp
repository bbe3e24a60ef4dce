// The run shown to a person.

#include <chrono>

#include "builder/OutputNaming.h"
#include "cli/ProgressText.h"
#include "cli/RunReport.h"
#include "engine/api/Options.h"

namespace {

using Clock = std::chrono::steady_clock;

// The part after the folder, which keeps log and progress lines short.
std::string FileNameOf(const std::string& path) { return path.substr(FolderPart(path).size()); }

class TextReport : public RunReport {
 public:
  explicit TextReport(const ConsoleOutput& console) : console_(console) {}

  void Added(const TaskQueue& tasks, int row) override {
    const ListedTask& task = tasks.At(row);
    // Its result line follows again in BatchEnded with the other results.
    if (task.state == TTaskState::Failed) Line(task.task.input.FileName + ": " + task.failure);
  }
  void Log(const ListedTask* task, int level, const std::string& line) override {
    // A terminal shows the progress lines instead of the engine's chatter; errors still show.
    if (!console_.terminal || level <= static_cast<int>(TLogLevel::Error))
      Line((task ? "[" + FileNameOf(task->task.input.FileName) + "] " : std::string()) + line);
  }
  void Note(const std::string& text) override { Line(text); }
  void Progress(const TaskQueue& tasks) override {
    // Elsewhere, progress is not shown at all.
    if (!console_.terminal) return;
    Clear();
    const auto now = Clock::now();
    for (const ListedTask& t : tasks.Tasks()) {
      if (t.state != TTaskState::Converting) continue;
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.started).count();
      // Named by the output file; the erase-to-end-of-line code clears what a longer earlier line
      // left.
      console_.messages << FormatProgressLine(FileNameOf(t.outputFile), t.progress, elapsed) << "\x1b[K\n";
      ++drawn_;
    }
    console_.messages.flush();
  }
  // A person gets results per batch, in BatchEnded, so nothing is written per task.
  void Ended(const TaskQueue&, int) override {}
  void BatchEnded(const TaskQueue& tasks) override {
    // The progress block goes before the results, which go to the results stream.
    Clear();
    for (const ListedTask& t : tasks.Tasks()) {
      const std::string& source = t.task.input.FileName;
      switch (t.state) {
        case TTaskState::Done:
          console_.results << "converted  " << source << " -> " << t.outputFile << '\n';
          break;
        case TTaskState::Failed:
          console_.results << "failed     " << source << ": " << t.failure << '\n';
          break;
        case TTaskState::Stopped:
          // The done flag tells whether a stopped task kept a partial output.
          if (!t.done)
            console_.results << "stopped    " << source << " (nothing kept)\n";
          else
            console_.results << "stopped    " << source << " -> " << t.outputFile << " (incomplete)\n";
          break;
        default:
          console_.results << "skipped    " << source << " (not started)\n";
          break;
      }
    }
    console_.results.flush();
  }
  void RunEnded(const RunCounts&) override {}

 private:
  void Line(const std::string& text) {
    // Clearing first keeps a message from landing inside the progress block; the next Progress
    // draws the block below it.
    Clear();
    console_.messages << text << '\n';
  }
  void Clear() {
    if (!console_.terminal || drawn_ == 0) return;
    // Moves the cursor up drawn_ lines, then erases to the end of the screen: after three lines,
    // "\x1b[3A\x1b[J".
    console_.messages << "\x1b[" << drawn_ << "A\x1b[J";
    drawn_ = 0;
  }

  const ConsoleOutput& console_;
  int drawn_ = 0;  // progress lines on the terminal now
};

}  // namespace

std::unique_ptr<RunReport> MakeTextReport(const ConsoleOutput& console) {
  return std::make_unique<TextReport>(console);
}
