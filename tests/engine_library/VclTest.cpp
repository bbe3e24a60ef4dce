// The conversion component on the GUI side, with the real engine library: loading it, events on
// the GUI thread, detaching the handlers, the live preview and the component's end.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <vector>

#include "app/PreviewWindow.h"
#include "app/vcl/FFmpegVCL.h"
#include "tests/engine_library/LoadedEngine.h"
#include "tests/support/MediaClips.h"

using namespace enginetest;

namespace {

// Joined directly with a file name below, so the folder text ends with a separator.
const QString kEngineFolder = QStringLiteral(BRELVANE_TEST_ENGINE_DIR);

// Processes GUI events until `done` holds; false on timeout.
bool SpinUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  // done is checked before the deadline, so a condition already true succeeds even with no time
  // left. Each pass handles GUI events for up to 20 ms, and that is when events queued to the GUI
  // thread reach the handlers.
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void SpinFor(int ms) {
  // Spins for the full time regardless of state, giving late queued events a chance to arrive
  // before a count is compared.
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

std::string LongClip() {
  // Ten seconds at 25 fps is 250 frames, enough for a run to be caught while it is still
  // converting.
  return testclips::Make("vcl-long.mp4",
                         "-f lavfi -i testsrc=size=480x360:rate=25:duration=10 "
                         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
}

// Registers one task per source; the outputs are fresh .mp4 files.
void AddTasks(TFFmpegVCL& vcl, const std::vector<std::string>& sources, const std::string& prefix) {
  // Each index must equal the loop position, so the component has to hold no tasks yet. The
  // outputs are named prefix plus index, for example gui0.mp4. A failed ASSERT leaves only this
  // helper, not the calling test.
  for (size_t i = 0; i < sources.size(); ++i) {
    TInputOptions input;
    input.FileName = sources[i];
    const int index = vcl.AddInputFile(QString::fromStdString(sources[i]), input);
    ASSERT_EQ(index, static_cast<int>(i)) << vcl.LastErrMsg().toStdString();
    TOutputOptions output;
    output.FileName = OutputPath(prefix + std::to_string(i) + ".mp4");
    output.Overwrite = true;
    ASSERT_TRUE(vcl.SetOutputFile(index, QString::fromStdString(output.FileName), output))
        << vcl.LastErrMsg().toStdString();
  }
}

// Events are pushed without a lock, which holds only while handlers run on the GUI thread;
// offGuiThread records any call that did not.
struct Received {
  std::vector<Event> events;
  bool offGuiThread = false;

  void Attach(TFFmpegVCL& vcl) {
    vcl.OnProgress = [this](int index, qint64 pos, qint64 total, int, qint64) {
      note();
      events.push_back({Event::Progress, index, pos, total, 0, false, false, {}, {}});
    };
    vcl.OnLog = [this](int index, int level, const QString& message) {
      note();
      events.push_back({Event::Log, index, 0, 0, level, false, false, message.toStdString(), {}});
    };
    vcl.OnTerminate = [this](int index, bool finished, bool failed, const QString& message,
                             const QString& outputFile) {
      note();
      events.push_back({Event::Terminate, index, 0, 0, 0, finished, failed, message.toStdString(),
                        outputFile.toStdString()});
    };
  }
  // The run as a whole has ended once a Terminate with index -1 has arrived.
  bool Ended() const { return HasTerminate(events, -1); }
  // positionMs > 0 skips a report sitting at the very start of a task.
  bool Progressed(int index) const {
    for (const Event& e : events)
      if (e.kind == Event::Progress && e.index == index && e.positionMs > 0) return true;
    return false;
  }

 private:
  void note() {
    // Compares the calling thread with the thread the application object lives in.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) offGuiThread = true;
  }
};

}  // namespace

// A copy of the built engine that asks for an FFmpeg library the machine does not have, as on a
// machine where FFmpeg is missing: its dependency "libswscale.so.N" becomes "libswscalx.so.N".
QString EngineNeedingMissingFFmpeg(const QTemporaryDir& folder) {
  // Both strings are 14 bytes long, so the replacement leaves every offset in the binary
  // unchanged. Every occurrence is replaced. The result is the folder path with a trailing slash,
  // or empty if reading or writing failed.
  QFile built(kEngineFolder + QStringLiteral("libbrelvane_engine.so"));
  if (!built.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = built.readAll();
  bytes.replace("libswscale.so.", "libswscalx.so.");
  QFile copy(folder.filePath(QStringLiteral("libbrelvane_engine.so")));
  if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size()) return {};
  return folder.path() + QLatin1Char('/');
}

TEST(VclLoad, FailsWithATextThatSaysWhy) {
  QTemporaryDir missingFFmpeg;
  const QString missingFFmpegFolder = EngineNeedingMissingFFmpeg(missingFFmpeg);
  ASSERT_FALSE(missingFFmpegFolder.isEmpty());
  QTemporaryDir empty;
  QTemporaryDir notALibrary;
  QFile fake(notALibrary.filePath(QStringLiteral("libbrelvane_engine.so")));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("not a shared library");
  fake.close();

  struct Case {
    const char* what;
    QString folder;
    QString expected;
  };
  // Three ways loading fails, each with a distinct phrase expected in the message, which must also
  // name the library.
  const Case cases[] = {
      {"folder without the library", empty.path() + QLatin1Char('/'), QStringLiteral("was not found")},
      {"file that is no library", notALibrary.path() + QLatin1Char('/'), QStringLiteral("cannot be loaded")},
      {"FFmpeg library missing", missingFFmpegFolder, QStringLiteral("libswscalx.so")},
  };
  for (const Case& c : cases) {
    TFFmpegVCL vcl;
    vcl.PreloadAVLib(c.folder);  // a failed read ahead leaves the reasons to LoadAVLib
    EXPECT_FALSE(vcl.LoadAVLib(c.folder)) << c.what;
    EXPECT_FALSE(vcl.AVLibLoaded()) << c.what;
    EXPECT_TRUE(vcl.LastErrMsg().contains(c.expected)) << c.what << ": " << vcl.LastErrMsg().toStdString();
    EXPECT_TRUE(vcl.LastErrMsg().contains(QStringLiteral("libbrelvane_engine"))) << c.what;
    // The probe must refuse work while no engine is loaded.
    EXPECT_FALSE(vcl.Probe().LoadFile(testclips::VideoWithAudio(), "")) << "probe works before loading";
  }
}

TEST(VclLoad, LoadsTheBuiltEngineAndItsProbe) {
  {
    // Destroyed right after its preload starts, so the destructor has to cope with a reader still
    // running.
    TFFmpegVCL gone;
    gone.PreloadAVLib(kEngineFolder);
  }  // the component waits for its reader
  TFFmpegVCL vcl;
  vcl.PreloadAVLib(kEngineFolder);
  ASSERT_TRUE(vcl.LoadAVLib(kEngineFolder)) << vcl.LastErrMsg().toStdString();
  EXPECT_TRUE(vcl.AVLibLoaded());
  EXPECT_TRUE(vcl.LoadAVLib(kEngineFolder));  // a second call keeps the loaded engine
  ASSERT_TRUE(vcl.Probe().LoadFile(testclips::VideoWithAudio(), "")) << vcl.Probe().LastError();
  EXPECT_GT(vcl.Probe().GetFileStreamInfo().Duration, 0);
  vcl.Probe().Close();
}

TEST(VclRun, DeliversEveryEventOnTheGuiThreadInOrder) {
  TFFmpegVCL vcl;
  ASSERT_TRUE(vcl.LoadAVLib(kEngineFolder)) << vcl.LastErrMsg().toStdString();
  Received received;
  received.Attach(vcl);
  AddTasks(vcl, {testclips::VideoWithAudio(), testclips::VideoWithAudio(), testclips::VideoWithAudio()},
           "gui");
  // Two tasks at a time over three sources interleave their events, so order is checked per task
  // with EventsOf.
  vcl.StartConvert(2);
  ASSERT_TRUE(SpinUntil([&] { return received.Ended(); }));

  EXPECT_FALSE(received.offGuiThread);
  for (int i = 0; i < 3; ++i) {
    const std::vector<Event> own = EventsOf(received.events, i);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back().kind, Event::Terminate);
    EXPECT_TRUE(own.back().finished) << own.back().text;
  }
  // The final delivered event is the end of the whole run.
  EXPECT_EQ(received.events.back().index, -1);
  EXPECT_FALSE(vcl.IsConverting());
}

TEST(VclRun, NoEventArrivesAfterTheHandlersAreDetached) {
  TFFmpegVCL vcl;
  ASSERT_TRUE(vcl.LoadAVLib(kEngineFolder));
  Received received;
  received.Attach(vcl);
  AddTasks(vcl, {LongClip(), LongClip()}, "detached");
  vcl.StartConvert(1);
  ASSERT_TRUE(SpinUntil([&] { return received.Progressed(0); }));

  // As the main window does when it closes: detach, then stop. Events already queued are dropped.
  vcl.OnProgress = nullptr;
  vcl.OnLog = nullptr;
  vcl.OnTerminate = nullptr;
  // Counted after the handlers are cleared, so any later growth could only come from an event
  // delivered after detaching.
  const size_t count = received.events.size();
  vcl.BreakConverting();
  ASSERT_TRUE(SpinUntil([&] { return !vcl.IsConverting(); }));
  // Gives events the stopped run has already queued time to be handled, which must add nothing.
  SpinFor(300);
  EXPECT_EQ(received.events.size(), count);
}

TEST(VclRun, DestroyingTheComponentDuringARunStopsIt) {
  Received received;
  // The stopped first task's output gets this name, built from the prefix destroyed, the index 0
  // and a partial marker; it must still play without error.
  const std::string partial = OutputPath("destroyed0_(partial).mp4");  // where the stopped part goes
  {
    TFFmpegVCL vcl;
    ASSERT_TRUE(vcl.LoadAVLib(kEngineFolder));
    received.Attach(vcl);
    AddTasks(vcl, {LongClip()}, "destroyed");
    vcl.StartConvert(1);
    ASSERT_TRUE(SpinUntil([&] { return received.Progressed(0); }));
  }
  // By this point the component was destroyed while still converting.
  const size_t count = received.events.size();
  SpinFor(200);  // events posted by the stopped run must not reach a destroyed component
  EXPECT_EQ(received.events.size(), count);
  EXPECT_TRUE(PlaysWithoutError(partial));
}

TEST(VclPreview, ShowsFramesWhileOnAndHidesWhenSwitchedOff) {
  TFFmpegVCL vcl;
  ASSERT_TRUE(vcl.LoadAVLib(kEngineFolder));
  TPreviewWindow preview(vcl);
  Received received;
  received.Attach(vcl);
  vcl.SetPreview(true);                                            // before the run
  AddTasks(vcl, {LongClip(), LongClip(), LongClip()}, "preview");  // long enough to switch twice
  vcl.StartConvert(1);
  // Stopping at the run's end too avoids waiting the whole timeout if the preview never appears;
  // the next line then tells the two apart.
  ASSERT_TRUE(SpinUntil([&] { return preview.IsVisible() || received.Ended(); }));
  EXPECT_TRUE(preview.IsVisible());

  vcl.SetPreview(false);  // during the run
  // Switching the preview off hides the window at once, without any event processing.
  EXPECT_FALSE(preview.IsVisible());
  // Frames still arriving during the next 600 ms would make the window visible again.
  SpinFor(600);
  EXPECT_FALSE(preview.IsVisible()) << "frames still reach the window";
  vcl.SetPreview(true);
  ASSERT_TRUE(SpinUntil([&] { return preview.IsVisible() || received.Ended(); }));
  EXPECT_TRUE(preview.IsVisible());
  // Stops the run while the preview is on, to check that its end closes the window.
  vcl.BreakConverting();
  ASSERT_TRUE(SpinUntil([&] { return received.Ended(); }));
  EXPECT_FALSE(preview.IsVisible()) << "the end of the run leaves the preview open";
}

int main(int argc, char** argv) {
  // The application object must exist before any test, since the tests build widgets and pump its
  // event loop.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
