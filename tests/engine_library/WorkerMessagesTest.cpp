// A task's records cross the worker's socket whole: every field of both records arrives as sent.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/api/OptionFields.h"
#include "engine/worker/WorkerMessages.h"

namespace {

// Converts to anything, so that `Record{Any{}, ...}` counts how many members an aggregate has.
struct Any {
  template <class T>
  operator T() const;
};

template <class Record, class... Args>
constexpr size_t MemberCount() {
  if constexpr (requires { Record{Args{}..., Any{}}; })
    return MemberCount<Record, Args..., Any>();
  else
    return sizeof...(Args);
}

// Sets each field to a value of its own, away from the record's default.
struct SetAway {
  int n = 0;
  template <class T>
  void operator()(const char* name, T& value) {
    ++n;
    if constexpr (std::is_same_v<T, std::string>)
      value = std::string(name) + " é\r\n" + std::string(1, '\0') + std::to_string(n);
    else if constexpr (std::is_same_v<T, bool>)
      value = !value;
    else
      value = static_cast<T>(value + (n % 2 ? 1000003 * n : -7 * n));
  }
};

struct CountFields {
  size_t n = 0;
  template <class T>
  void operator()(const char*, T&) {
    ++n;
  }
};

template <class Record, class Visit>
void ExpectFieldsAsSent(Record sent, Record received, Visit visit, const Record& defaults) {
  // Walk the three records side by side, field by field.
  std::vector<std::string> names;
  visit(sent, [&](const char* name, auto&) { names.emplace_back(name); });
  size_t i = 0;
  visit(sent, [&](const char*, auto& s) {
    size_t j = 0;
    visit(received, [&](const char*, auto& r) {
      if (j++ != i) return;
      if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::decay_t<decltype(r)>>) {
        EXPECT_EQ(s, r) << names[i] << " did not arrive as sent";
      }
    });
    size_t k = 0;
    visit(defaults, [&](const char*, auto& d) {
      if (k++ != i) return;
      if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::decay_t<decltype(d)>>) {
        EXPECT_NE(s, d) << names[i] << " was not set away from its default";
      }
    });
    ++i;
  });
  EXPECT_EQ(sent, received);
}

}  // namespace

TEST(WorkerMessages, EveryFieldOfBothRecordsIsInTheirFieldLists) {
  TInputOptions input;
  TOutputOptions output;
  CountFields inputFields, outputFields;
  VisitInputFields(input, inputFields);
  VisitOutputFields(output, outputFields);
  EXPECT_EQ(inputFields.n, MemberCount<TInputOptions>());
  EXPECT_EQ(outputFields.n, MemberCount<TOutputOptions>());
}

TEST(WorkerMessages, ATaskArrivesWithEveryFieldAsSent) {
  worker::TaskMessage sent;
  sent.index = 7;
  VisitInputFields(sent.input, SetAway{});
  VisitOutputFields(sent.output, SetAway{});
  sent.keepExistingOutput = true;
  sent.encoderThreads = 3;
  sent.decoderThreads = 2;
  sent.priority = TThreadPriority::Lowest;
  sent.logLevel = TLogLevel::Debug;
  sent.preview = true;
  sent.untouchable = {"/a/b.mp4", "/c/d é.mkv"};

  const std::string message = worker::Encode(sent);
  worker::TaskMessage received;
  ASSERT_TRUE(worker::Decode(message, received));
  ExpectFieldsAsSent(
      sent.input, received.input, [](auto& r, auto&& v) { VisitInputFields(r, v); }, TInputOptions{});
  ExpectFieldsAsSent(
      sent.output, received.output, [](auto& r, auto&& v) { VisitOutputFields(r, v); }, TOutputOptions{});
  EXPECT_EQ(received.index, 7);
  EXPECT_TRUE(received.keepExistingOutput);
  EXPECT_EQ(received.encoderThreads, 3);
  EXPECT_EQ(received.decoderThreads, 2);
  EXPECT_EQ(received.priority, TThreadPriority::Lowest);
  EXPECT_EQ(received.logLevel, TLogLevel::Debug);
  EXPECT_TRUE(received.preview);
  EXPECT_EQ(received.untouchable, sent.untouchable);

  // A message cut short anywhere is refused rather than read with fields at their defaults.
  for (size_t size : {message.size() - 1, message.size() / 2, size_t{9}}) {
    worker::TaskMessage cut;
    EXPECT_FALSE(worker::Decode(message.substr(0, size), cut)) << "cut to " << size << " bytes";
  }
}
