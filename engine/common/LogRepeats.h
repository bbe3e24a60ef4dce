#pragma once
// Keeps a damaged source's decoder from flooding a conversion's log with the same complaints for
// every frame. A line that repeats the one before it is counted instead of passed on; the count
// follows as one line once another line comes or the log ends. Errors count as repeats of each
// other when they differ only in their numbers ("ac-tex damaged at 12 7", "ac-tex damaged at 3
// 9"); a kind of error that keeps coming back between others is passed on a few times, and once
// the log has shown a screenful of errors, no further error is: what was left out is counted, and
// the counts follow when the log ends.
//
// One log's state; not thread-safe (FFmpegLog keeps one per sink behind a lock).

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/api/Options.h"

namespace ff {

class LogRepeats {
 public:
  using Emit = std::function<void(TLogLevel level, const std::string& line)>;

  // Times a kind of error is passed on before its returns are only counted.
  static constexpr int kShownPerKind = 3;
  // Errors passed on in all before every further one is only counted.
  static constexpr int kErrorsShown = 30;
  // Kinds whose counts are told one by one at the end; the others' in one line.
  static constexpr size_t kKindsTold = 3;

  // Passes `line` on through emit, or counts it.
  void Take(TLogLevel level, const std::string& line, const Emit& emit);
  // The counts not yet told; the log starts afresh.
  void Flush(const Emit& emit);

  // The line with each run of digits (a hexadecimal address's letters included) as '#'.
  static std::string KindOf(const std::string& line);

 private:
  struct Kind {
    TLogLevel level = TLogLevel::Info;
    std::string example;  // the first line of the kind, as it was
    int shown = 0;
    int held = 0;  // left out
  };

  void TellRepeats(const Emit& emit);

  std::string lastKind_;
  TLogLevel lastLevel_ = TLogLevel::Info;
  bool lastExact_ = true;  // the repeats so far were the very same line
  bool lastHeld_ = false;  // the last line was left out: its repeats are counted with its kind
  std::string lastLine_;
  int repeats_ = 0;
  int errorsShown_ = 0;
  std::vector<Kind> kinds_;                         // in the order they first came, for the counts at the end
  std::unordered_map<std::string, size_t> places_;  // a kind's place in kinds_
};

}  // namespace ff
