#pragma once
// The watermark's time spans, "0-5000,10000-15000": milliseconds of the output, start before end.
// Read alike by the dialog (which refuses a bad list on OK), the command line and the engine.
// Plain C++, header only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TTimeSpan {
  int32_t StartMs = 0;
  int32_t EndMs = 0;  // not included
  bool operator==(const TTimeSpan&) const = default;
};

enum class TTimeSpanFault {
  None,
  Empty,     // no span at all
  NotASpan,  // an item is not two whole numbers joined by "-"
  TooLarge,  // a number beyond 2147483647
  NotAfter,  // an end that is not after its start
};

struct TTimeSpanList {
  std::vector<TTimeSpan> Spans;
  TTimeSpanFault Fault = TTimeSpanFault::None;
  std::string Item;  // the item at fault, as typed
  bool Ok() const { return Fault == TTimeSpanFault::None; }
};

namespace time_spans_detail {

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whole non-negative number; false when not digits, or with tooLarge set when out of range.
inline bool ReadMs(std::string_view s, int32_t& value, bool& tooLarge) {
  s = Trim(s);
  if (s.empty()) return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) {
      tooLarge = true;
      return false;
    }
  }
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace time_spans_detail

inline TTimeSpanList ParseTimeSpans(std::string_view text) {
  using namespace time_spans_detail;
  TTimeSpanList list;
  if (Trim(text).empty()) {
    list.Fault = TTimeSpanFault::Empty;
    return list;
  }
  size_t begin = 0;
  for (;;) {
    const size_t comma = text.find(',', begin);
    const std::string_view item =
        text.substr(begin, comma == std::string_view::npos ? text.npos : comma - begin);
    const size_t dash = item.find('-');
    TTimeSpan span;
    bool tooLarge = false;
    const bool numbers = dash != std::string_view::npos &&
                         ReadMs(item.substr(0, dash), span.StartMs, tooLarge) &&
                         ReadMs(item.substr(dash + 1), span.EndMs, tooLarge);
    if (!numbers || span.EndMs <= span.StartMs) {
      list.Fault = tooLarge   ? TTimeSpanFault::TooLarge
                   : !numbers ? TTimeSpanFault::NotASpan
                              : TTimeSpanFault::NotAfter;
      list.Item = std::string(Trim(item));
      list.Spans.clear();
      return list;
    }
    list.Spans.push_back(span);
    if (comma == std::string_view::npos) return list;
    begin = comma + 1;
  }
}
