// A source that crashes or hangs the probe fails its own load or add with a worded message within
// a bounded time, and the program goes on: the next file loads, and a preview that was open before
// shows its frames again. The probe process is made to abort or hang on a named file by a test
// hook (BRELVANE_TEST_PROBE_FAULT, read by that process only).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "tests/engine_library/LoadedEngine.h"
#include "tests/support/MediaClips.h"

using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

// Sets the probe's fault for the engines made while it lives.
class ProbeFault {
 public:
  explicit ProbeFault(const std::string& fault) { ::setenv("BRELVANE_TEST_PROBE_FAULT", fault.c_str(), 1); }
  ~ProbeFault() { ::unsetenv("BRELVANE_TEST_PROBE_FAULT"); }
  ProbeFault(const ProbeFault&) = delete;
  ProbeFault& operator=(const ProbeFault&) = delete;
};

// A copy of a good clip under another name: only the hook makes it fatal.
std::string Doomed(const std::string& name) {
  const std::string path = testclips::Folder() + name;
  std::filesystem::copy_file(testclips::VideoWithAudio(), path,
                             std::filesystem::copy_options::overwrite_existing);
  return path;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The probe shows a real frame of the loaded 160x120 clip.
void ExpectFrame(TAVProbe& probe) {
  ASSERT_TRUE(probe.SeekFrame(500000, -1)) << probe.LastError();
  const TFramePicture& frame = probe.ReadFramePicture(-1);
  EXPECT_EQ(frame.Width, 160);
  EXPECT_EQ(frame.Height, 120);
  ASSERT_EQ(frame.Pixels.size(), 160u * 120u);
  EXPECT_NEAR(static_cast<double>(frame.PtsUs), 500000.0, 40000.0);
}

TEST(ProbeIsolation, CrashOrHangFailsOnlyThatFileWithAWordedMessage) {
  struct Case {
    const char* how;
    TMessageCode code;
    const char* englishPart;
  };
  const Case cases[] = {
      {"abort", TMessageCode::ProbeEnded, "ended unexpectedly: signal 6 (SIGABRT)"},
      {"hang", TMessageCode::ProbeStalled, "no answer within 2 s"},
  };
  ::setenv("BRELVANE_PROBE_STALL_SECONDS", "2", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string bad = Doomed(std::string("probe_") + c.how + ".mp4");
    const ProbeFault fault(std::string(c.how) + ":" + bad);
    const std::unique_ptr<IMediaEngine> engine = CreateEngine();
    TAVProbe& probe = engine->Probe();

    const auto start = Clock::now();
    EXPECT_FALSE(probe.LoadFile(bad, ""));
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_EQ(probe.LastMessage().Code, c.code);
    EXPECT_EQ(probe.LastMessage().Arg(0), bad);
    EXPECT_NE(probe.LastError().find(c.englishPart), std::string::npos) << probe.LastError();

    // The next file loads in a fresh process, whole.
    ASSERT_TRUE(probe.LoadFile(testclips::VideoWithAudio(), "")) << probe.LastError();
    EXPECT_EQ(probe.GetFileName(), testclips::VideoWithAudio());
    EXPECT_EQ(probe.GetFormatName(), "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(probe.GetFileStreamInfo().AudioStreamCount, 1);
    EXPECT_NEAR(static_cast<double>(probe.GetFileStreamInfo().Duration), 1e6, 1e5);
    ExpectFrame(probe);

    // Adding it fails the same way while the preview stays open; the preview's next seek reads
    // the source again in the new process.
    const auto addStart = Clock::now();
    TInputOptions input;
    EXPECT_LT(engine->AddInputFile(bad, input), 0);
    EXPECT_LT(SecondsSince(addStart), 10.0);
    EXPECT_EQ(engine->LastMessage().Code, c.code);
    EXPECT_EQ(engine->LastMessage().Arg(0), bad);
    ExpectFrame(probe);

    const int index = engine->AddInputFile(testclips::VideoWithAudio(), input);
    ASSERT_EQ(index, 0) << engine->LastError();
    TOutputOptions output;
    output.FileFormat = "mp4";
    EXPECT_TRUE(engine->SetOutputFile(index, OutputPath("probe_isolation.mp4"), output))
        << engine->LastError();
  }
  ::unsetenv("BRELVANE_PROBE_STALL_SECONDS");
}

}  // namespace
