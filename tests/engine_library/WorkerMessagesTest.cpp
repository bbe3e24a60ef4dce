// A task's records cross the worker's socket whole: every field of both records arrives as sent; so
// do the other messages, and a message cut short is refused.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/api/OptionFields.h"
#include "engine/worker/ProbeMessages.h"
#include "engine/worker/WorkerMessages.h"

namespace {

// Converts to anything, so that `Record{Any{}, ...}` counts how many members an aggregate has.
struct Any {
  // Any is declared but never defined, so it can only appear in unevaluated contexts such as
  // MemberCount's requires-expression. There it stands for a value of any member type.
  template <class T>
  operator T() const;
};

// Adds one Any at a time for as long as brace-initialising Record with that many values still
// compiles, and returns the last count that did. Example: for a record of three members,
// Record{Any{}, Any{}, Any{}} compiles but a fourth Any does not, so the recursion returns 3.
template <class Record, class... Args>
constexpr size_t MemberCount() {
  if constexpr (requires { Record{Args{}..., Any{}}; })
    return MemberCount<Record, Args..., Any>();
  else
    return sizeof...(Args);
}

// Sets each field to a value of its own, away from the record's default.
struct SetAway {
  // n counts the calls, so each field gets its own value. An odd-numbered field moves by 1000003*n
  // and an even-numbered one by -7*n. Example: a first field of 0 becomes 1000003, and a second
  // field of 0 becomes -14.
  int n = 0;
  template <class T>
  void operator()(const char* name, T& value) {
    ++n;
    // Strings carry the field's name, a non-ASCII letter, CR LF, an embedded NUL and the call
    // number. An encoding that stops at NUL or at a line break, or that swaps two fields, would
    // not give the text back. The NUL is built with std::string(1, '\0') because inside a literal
    // it would end the text.
    if constexpr (std::is_same_v<T, std::string>)
      value = std::string(name) + " é\r\n" + std::string(1, '\0') + std::to_string(n);
    else if constexpr (std::is_same_v<T, bool>)
      value = !value;
    else
      value = static_cast<T>(value + (n % 2 ? 1000003 * n : -7 * n));
  }
};

// Only counts visits. The first test compares this count with MemberCount, so a member left out of
// its Visit*Fields list shows up as a mismatch.
struct CountFields {
  size_t n = 0;
  template <class T>
  void operator()(const char*, T&) {
    ++n;
  }
};

// Fields are matched by position. For the i-th field of sent, received and defaults are each
// walked again, and each walk acts only when its own counter reaches i. The if constexpr guards
// are needed because the generic lambdas are instantiated for every pair of field types, and only
// pairs of the same type can be compared.
template <class Record, class Visit>
void ExpectFieldsAsSent(Record sent, Record received, Visit visit, const Record& defaults) {
  // Walk the three records side by side, field by field.
  std::vector<std::string> names;
  // The names are gathered first so that each failure message can name the field by its position.
  visit(sent, [&](const char* name, auto&) { names.emplace_back(name); });
  size_t i = 0;
  visit(sent, [&](const char*, auto& s) {
    size_t j = 0;
    visit(received, [&](const char*, auto& r) {
      // j advances on every field, and the comparison runs only at position i.
      if (j++ != i) return;
      if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::decay_t<decltype(r)>>) {
        EXPECT_EQ(s, r) << names[i] << " did not arrive as sent";
      }
    });
    size_t k = 0;
    visit(defaults, [&](const char*, auto& d) {
      if (k++ != i) return;
      if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::decay_t<decltype(d)>>) {
        // A field still at its default could pass even if the encoder dropped it, so each field
        // must also differ from its default.
        EXPECT_NE(s, d) << names[i] << " was not set away from its default";
      }
    });
    ++i;
  });
  EXPECT_EQ(sent, received);
}

}  // namespace

// The round-trip tests only see fields that the visitors reach. This test fails when a member is
// added to a record but not to its Visit function.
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
  // The second path holds a space and a non-ASCII letter, so list entries must keep their exact
  // bytes.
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
    // A fresh record for each cut, so nothing decoded from an earlier cut can make a refusal look
    // right. The three sizes are one byte short, half the message, and 9 bytes.
    worker::TaskMessage cut;
    EXPECT_FALSE(worker::Decode(message.substr(0, size), cut)) << "cut to " << size << " bytes";
  }
}

// Every message cut short anywhere is refused.
template <class M>
void ExpectCutsRefused(const std::string& message) {
  // Tries every prefix, from the empty one to one byte short, so a cut inside a length, a count or
  // a string must each make Decode return false.
  for (size_t size = 0; size < message.size(); ++size) {
    M cut;
    EXPECT_FALSE(worker::Decode(message.substr(0, size), cut)) << "cut to " << size << " bytes";
  }
}

TEST(WorkerMessages, TheOtherMessagesArriveAsSent) {
  const TMessage coded{TMessageCode::EncodingFailed, {"/m/a.avi", "libx264"}, "Invalid argument"};
  worker::ResultMessage result{true, false, "Converted", "/o/a_(new).mp4", coded};
  std::string message = worker::Encode(result);
  worker::ResultMessage gotResult;
  ASSERT_TRUE(worker::Decode(message, gotResult));
  EXPECT_EQ(gotResult.outputFile, result.outputFile);
  EXPECT_EQ(gotResult.coded.Code, coded.Code);
  EXPECT_EQ(gotResult.coded.Args, coded.Args);
  EXPECT_EQ(gotResult.coded.Detail, coded.Detail);
  // A result that ends before its code, as an older sender wrote it, reads with none.
  std::string withoutCode = worker::Encode(worker::ResultMessage{false, true, "Failed", "", TMessage{}});
  // Unlike the other cuts, this one must still decode. gotResult still holds the EncodingFailed
  // code from the decode above, so HasCode being false shows that Decode resets the code rather
  // than leaving the old one in place.
  withoutCode.resize(withoutCode.size() - 3 * sizeof(int64_t));  // its code, no arguments, no detail
  ASSERT_TRUE(worker::Decode(withoutCode, gotResult));
  EXPECT_TRUE(gotResult.failed);
  EXPECT_FALSE(gotResult.coded.HasCode());

  worker::PreviewPartMessage part{64, 36, 40000, 128, {0xFF102030u, 0xFF405060u}};
  message = worker::Encode(part);
  worker::PreviewPartMessage gotPart;
  ASSERT_TRUE(worker::Decode(message, gotPart));
  EXPECT_EQ(gotPart.pixels, part.pixels);
  EXPECT_EQ(gotPart.firstPixel, 128);
  ExpectCutsRefused<worker::PreviewPartMessage>(message);

  worker::ProbeRequest request;
  request.op = worker::ProbeOp::OutputPicture;
  request.fileName = "/m/film é.mkv";
  request.timeUs = 1500000;
  request.streamIndex = 2;
  // Input fields are set away from their defaults too, but only the output record is compared
  // field by field here.
  VisitInputFields(request.input, SetAway{});
  VisitOutputFields(request.output, SetAway{});
  message = worker::Encode(request);
  worker::ProbeRequest gotRequest;
  ASSERT_TRUE(worker::Decode(message, gotRequest));
  EXPECT_EQ(gotRequest.op, worker::ProbeOp::OutputPicture);
  EXPECT_EQ(gotRequest.fileName, request.fileName);
  EXPECT_EQ(gotRequest.timeUs, request.timeUs);
  ExpectFieldsAsSent(
      request.output, gotRequest.output, [](auto& r, auto&& v) { VisitOutputFields(r, v); },
      TOutputOptions{});
  ExpectCutsRefused<worker::ProbeRequest>(message);

  worker::ProbeReply reply;
  reply.ok = true;
  reply.message = coded;
  reply.facts.fileName = "/m/film.mkv";
  reply.facts.videoStreamIndex = 1;
  reply.facts.streamInfo.Duration = 7200000000;
  reply.facts.streamInfo.AudioTracks = {TTrackInfo{1, 1, "jpn", "aac", "Japanese", "", true, false},
                                        TTrackInfo{2, 2, "eng", "ac3", "", "", false, false}};
  reply.facts.streamInfo.SubtitleTracks = {
      TTrackInfo{1, 3, "eng", "subrip", "", "/m/film.en.srt", false, true}};
  reply.hasPicture = true;
  reply.width = 1920;
  message = worker::Encode(reply);
  worker::ProbeReply gotReply;
  ASSERT_TRUE(worker::Decode(message, gotReply));
  // 7200000000 is above 2^32 (4294967296), so a duration carried in 32 bits would not come back.
  EXPECT_EQ(gotReply.facts.streamInfo.Duration, 7200000000);
  ASSERT_EQ(gotReply.facts.streamInfo.AudioTracks.size(), 2u);
  EXPECT_EQ(gotReply.facts.streamInfo.AudioTracks[0].Language, "jpn");
  EXPECT_TRUE(gotReply.facts.streamInfo.AudioTracks[0].Default);
  ASSERT_EQ(gotReply.facts.streamInfo.SubtitleTracks.size(), 1u);
  EXPECT_EQ(gotReply.facts.streamInfo.SubtitleTracks[0].FileName, "/m/film.en.srt");
  EXPECT_TRUE(gotReply.facts.streamInfo.SubtitleTracks[0].Forced);
  EXPECT_EQ(gotReply.message.Args, coded.Args);
  EXPECT_EQ(gotReply.width, 1920);
  // Besides cut messages, the reply must also refuse a message of another kind, checked below.
  ExpectCutsRefused<worker::ProbeReply>(message);
  // Another kind of message is not taken for this one.
  EXPECT_FALSE(worker::Decode(worker::Encode(part), gotReply));
}
