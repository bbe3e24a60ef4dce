#include "engine/common/LogRepeats.h"

#include <algorithm>
#include <cctype>

namespace ff {

namespace {

// The most kinds of line remembered: a log with more goes on passing new kinds as they come.
constexpr size_t kKindsKept = 512;

bool IsHexOrX(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == 'x' || c == 'X'; }

std::string Times(int n) { return n == 1 ? std::string("once") : std::to_string(n) + " times"; }

}  // namespace

std::string LogRepeats::KindOf(const std::string& line) {
  std::string kind;
  kind.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
      kind += line[i++];
      continue;
    }
    while (i < line.size() && IsHexOrX(line[i])) ++i;
    kind += '#';
  }
  return kind;
}

void LogRepeats::TellRepeats(const Emit& emit) {
  if (repeats_ > 0)
    emit(lastLevel_, (lastExact_ ? "Last message repeated " : "Last message repeated with other numbers ") +
                         Times(repeats_));
  repeats_ = 0;
}

void LogRepeats::Take(TLogLevel level, const std::string& line, const Emit& emit) {
  // Only errors are told apart from their numbers: other lines (an encoder's statistics) say
  // different things in lines that differ only in numbers.
  const bool error = level == TLogLevel::Error;
  std::string kind = std::to_string(static_cast<int>(level)) + ' ' + (error ? KindOf(line) : line);
  if (!lastKind_.empty() && kind == lastKind_) {
    if (lastHeld_) {
      ++kinds_[places_.at(kind)].held;
    } else {
      ++repeats_;
      lastExact_ = lastExact_ && line == lastLine_;
    }
    return;
  }
  TellRepeats(emit);
  lastKind_ = std::move(kind);
  lastLevel_ = level;
  lastLine_ = line;
  lastExact_ = true;
  lastHeld_ = false;
  if (!error) {
    emit(level, line);
    return;
  }
  auto found = places_.find(lastKind_);
  if (found == places_.end()) {
    if (kinds_.size() >= kKindsKept) {
      emit(level, line);
      return;
    }
    found = places_.emplace(lastKind_, kinds_.size()).first;
    kinds_.push_back({level, line});
  }
  Kind& k = kinds_[found->second];
  if (k.shown >= kShownPerKind || errorsShown_ >= kErrorsShown) {
    ++k.held;
    lastHeld_ = true;
    return;
  }
  ++k.shown;
  ++errorsShown_;
  emit(level, line);
}

void LogRepeats::Flush(const Emit& emit) {
  TellRepeats(emit);
  std::vector<const Kind*> held;
  for (const Kind& k : kinds_)
    if (k.held > 0) held.push_back(&k);
  // The kinds left out most often are told by name, in the order they came; the rest in one line.
  std::vector<const Kind*> byCount = held;
  std::stable_sort(byCount.begin(), byCount.end(),
                   [](const Kind* a, const Kind* b) { return a->held > b->held; });
  if (byCount.size() > kKindsTold) byCount.resize(kKindsTold);
  int others = 0, otherKinds = 0;
  for (const Kind* k : held) {
    if (std::find(byCount.begin(), byCount.end(), k) != byCount.end()) {
      emit(k->level, "Lines like \"" + k->example + "\" came " + Times(k->held) + " more and were left out");
    } else {
      others += k->held;
      ++otherKinds;
    }
  }
  if (others > 0)
    emit(TLogLevel::Error, std::to_string(others) + " more error lines of " + std::to_string(otherKinds) +
                               " other kinds were left out");
  *this = LogRepeats();
}

}  // namespace ff
