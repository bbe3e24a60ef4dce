// Sources as users name and make them: names that look like URLs or patterns, files that are no
// files, sizes no machine can decode, and live recordings without a length.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/convert/streams/InputSource.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"

using namespace transcodetest;
namespace fs = std::filesystem;

namespace {

// Runs the body in `folder` as the working directory, so that names stay relative.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : before_(fs::current_path()) {
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

TEST(SourceNames, RelativeNamesAreFilesWhateverTheyHold) {
  const std::string folder = testclips::Folder() + "names/";
  fs::create_directories(folder);
  // A decoy under the name that "file:x.mp4" would open as a URL: sound only.
  fs::copy_file(testclips::AudioOnly(), folder + "x.mp4", fs::copy_options::overwrite_existing);
  const struct {
    const char* source;
    std::string made;    // copied under the source's name
    const char* format;  // the probe's format name, as the builder passes it on
    const char* output;
  } cases[] = {
      {"2024-05-01T10:30.mp4", testclips::VideoWithAudio(), "", "2024-05-01T10:30_(new).mkv"},
      {"file:x.mp4", testclips::VideoWithAudio(), "", "file:x_(new).mkv"},
      {"still%d.png", testclips::StillImage(), "image2", "still%d_(new).mkv"},
  };
  InFolder cwd(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    fs::copy_file(c.made, folder + c.source, fs::copy_options::overwrite_existing);
    TInputOptions in = InputFor(c.source);
    in.FileFormat = c.format;
    TOutputOptions out;
    out.FileName = c.output;
    out.Overwrite = true;
    std::string error;
    EXPECT_TRUE(CheckOutput(in, out, error)) << error;
    const RunOutcome run = Convert(in, out);
    ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
    const auto facts = testprobe::ProbeOutput(folder + c.output);
    EXPECT_TRUE(facts.video.present) << "the source's picture is missing from " << c.output;
  }
}

// Opening any of these for reading blocks or never ends; each is refused before that.
TEST(SourceNames, PipesSocketsAndDevicesAreRefused) {
  const std::string fifo = testclips::Folder() + "pipe.mp4";
  const std::string socketPath = testclips::Folder() + "socket.mp4";
  unlink(fifo.c_str());
  unlink(socketPath.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // Should a check let the FIFO through, a writer that comes and goes lets each blocked read end.
  std::atomic<bool> done{false};
  std::thread unblocker([&] {
    const auto start = std::chrono::steady_clock::now();
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) continue;
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
  });
  const struct {
    std::string path;
    const char* kind;
  } cases[] = {{fifo, "FIFO"}, {socketPath, "socket"}, {"/dev/zero", "device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TOutputOptions out;
    out.FileName = OutPath("refused.mkv");
    out.Overwrite = true;
    std::string error;
    EXPECT_FALSE(CheckInput(InputFor(c.path), error));
    EXPECT_NE(error.find(c.kind), std::string::npos) << error;
    const RunOutcome run = Convert(InputFor(c.path), out);
    EXPECT_TRUE(run.result.failed);
    EXPECT_NE(run.result.message.find(c.kind), std::string::npos) << run.result.message;
  }
  done = true;
  unblocker.join();
  close(sock);
  unlink(fifo.c_str());
  unlink(socketPath.c_str());
}

// A 16000x16000 picture of 16-bit 4:4:4 claims 1.5 GB a frame.
TEST(SourceNames, AFrameSizeBeyondTheMachineIsRefused) {
  const int64_t need = ff::VideoMemoryNeed(16000, 16000, AV_PIX_FMT_YUV444P16);
  if (need <= ff::MachineMemory()) GTEST_SKIP() << "this machine could convert it";
  const std::string path = testclips::Folder() + "huge.y4m";
  std::ofstream(path, std::ios::binary) << "YUV4MPEG2 W16000 H16000 F25:1 Ip A1:1 C444p16\nFRAME\n"
                                        << std::string(4096, '\x80');
  std::string error;
  EXPECT_FALSE(CheckInput(InputFor(path), error));
  EXPECT_NE(error.find("claims a frame size of 16000x16000"), std::string::npos) << error;
  // An everyday size fits any machine that runs this program.
  EXPECT_LT(ff::VideoMemoryNeed(1920, 1080, AV_PIX_FMT_YUV420P), int64_t{256} << 20);
}

// A live WebM has no duration and, with Opus, starts before zero.
TEST(SourceNames, LiveRecordingWithoutALengthConverts) {
  const std::string live = testclips::Make(
      "live.webm", "-f lavfi -i sine=sample_rate=48000:duration=1 -c:a libopus -live 1 -f webm");
  TOutputOptions out;
  out.FileName = OutPath("live.mp3");
  out.Overwrite = true;
  const RunOutcome run = Convert(InputFor(live, "vn=1"), out);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  EXPECT_NEAR(testprobe::ProbeOutput(out.FileName).audio.durationSec, 1.0, 0.1);
}

}  // namespace
