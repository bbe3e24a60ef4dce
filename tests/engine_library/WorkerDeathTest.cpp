// A conversion's process that dies or hangs ends only its own task: through the engine library,
// the window (real engine) and brelvane-convert, the process of the first of three tasks is sent
// SIGSEGV, SIGKILL or SIGSTOP while it writes. That task fails with a message naming its file and
// the cause, the other two convert whole, no temporary file is left, the command line exits 1 and
// the window stays up. Also: a playlist may be converted only from the files beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/Application.h"
#include "app/MainFrm.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "tests/engine_library/LoadedEngine.h"
#include "tests/engine_library/TaskProcesses.h"
#include "tests/support/MediaClips.h"
#include "tests/support/ScriptedDialogSeam.h"

using namespace enginetest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The hang case waits this long for the stall to be noticed (set for the whole program in main).
constexpr const char* kStallSeconds = "3";
constexpr int kMp4Format = 9;

// The first task's source lasts long enough to be caught while it writes; the other two are short.
std::string LongSource() {
  return testclips::Make("death_long.mp4",
                         "-f lavfi -i testsrc=size=320x240:rate=25:duration=20 -f lavfi -i sine=duration=20 "
                         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest");
}
std::string ShortSource() {
  return testclips::Make("death_short.mp4",
                         "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=duration=2 "
                         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest");
}

// A fresh folder holding the three sources; outputs are written beside them.
std::vector<std::string> ThreeSources(const std::string& folderName) {
  const std::string folder = testclips::Folder() + folderName + "/";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<std::string> sources{folder + "first.mp4", folder + "second.mp4", folder + "third.mp4"};
  fs::copy_file(LongSource(), sources[0]);
  fs::copy_file(ShortSource(), sources[1]);
  fs::copy_file(ShortSource(), sources[2]);
  return sources;
}

std::vector<std::string> TempFiles(const std::string& folder) { return testclips::TemporaryOutputs(folder); }

// Waits until a temporary output in `folder` has bytes; pumps the window's events meanwhile.
bool WaitForWriting(const std::string& folder, bool pumpEvents) {
  for (int i = 0; i < 1500; ++i) {
    for (const std::string& name : TempFiles(folder)) {
      std::error_code ec;
      // A file gone between the listing and its size (an error) holds nothing.
      if (const uintmax_t bytes = fs::file_size(folder + name, ec); !ec && bytes > 0) return true;
    }
    if (pumpEvents)
      QTest::qWait(20);
    else
      std::this_thread::sleep_for(20ms);
  }
  return false;
}

struct Death {
  const char* name;
  int signalNumber;
  std::string cause;    // in the failed task's message
  std::string causeZh;  // in the window's failure box under the Chinese interface
};

// AddressSanitizer catches a SIGSEGV, reports it and aborts.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kSegfaultEnd = "signal 6 (SIGABRT)";
constexpr const char* kSegfaultEndZh = "信号 6 (SIGABRT)";
#else
constexpr const char* kSegfaultEnd = "signal 11 (SIGSEGV)";
constexpr const char* kSegfaultEndZh = "信号 11 (SIGSEGV)";
#endif

const Death kDeaths[] = {
    {"Segfault", SIGSEGV, std::string("the conversion process ended unexpectedly: ") + kSegfaultEnd,
     std::string("的转换进程意外结束：") + kSegfaultEndZh},
    {"Kill", SIGKILL, "the conversion process ended unexpectedly: signal 9 (SIGKILL)",
     "的转换进程意外结束：信号 9 (SIGKILL)"},
    {"Hang", SIGSTOP,
     std::string("the conversion made no progress for ") + kStallSeconds + " s and was ended",
     std::string("的转换已有 ") + kStallSeconds + " 秒没有进展，已被结束"},
};

// Sends the death to the first task's process once it writes.
void StrikeFirstTask(const Death& death, const std::string& folder, bool pumpEvents) {
  ASSERT_TRUE(WaitForWriting(folder, pumpEvents)) << "the first conversion did not start writing";
  const pid_t first = TaskProcess(0);
  ASSERT_GT(first, 0);
  ASSERT_EQ(kill(first, death.signalNumber), 0);
}

void ExpectWholeOutput(const std::string& output) {
  EXPECT_TRUE(PlaysWithoutError(output)) << output;
  EXPECT_NEAR(DurationSeconds(output), 2.0, 0.2) << output;
}

class WorkerDeath : public ::testing::TestWithParam<Death> {};

TEST_P(WorkerDeath, EndsOnlyItsTaskThroughTheEngineLibrary) {
  const Death& death = GetParam();
  const std::vector<std::string> sources = ThreeSources(std::string("death_engine_") + death.name);
  const std::string folder = fs::path(sources[0]).parent_path().string() + "/";
  NoteTaskProcesses();
  EventRecorder recorder;  // outlives the engine
  auto engine = CreateEngine();
  engine->SetEvents(recorder.Events());
  std::vector<std::string> outputs;
  for (int i = 0; i < 3; ++i) {
    TInputOptions input;
    ASSERT_EQ(engine->AddInputFile(sources[i], input), i) << engine->LastError();
    TOutputOptions output;
    output.Overwrite = true;
    outputs.push_back(folder + "out" + std::to_string(i) + ".mp4");
    ASSERT_TRUE(engine->SetOutputFile(i, outputs.back(), output)) << engine->LastError();
  }
  engine->StartConvert(1);
  StrikeFirstTask(death, folder, false);
  ASSERT_TRUE(recorder.WaitForEnd());

  const std::vector<Event> events = recorder.Snapshot();
  const Event first = EventsOf(events, 0).back();
  EXPECT_TRUE(first.failed);
  EXPECT_NE(first.text.find(sources[0]), std::string::npos) << first.text;
  EXPECT_NE(first.text.find(death.cause), std::string::npos) << first.text;
  EXPECT_FALSE(fs::exists(outputs[0]));
  for (int i : {1, 2}) {
    const Event end = EventsOf(events, i).back();
    EXPECT_TRUE(end.finished && !end.failed) << "task " << i << ": " << end.text;
    ExpectWholeOutput(outputs[static_cast<size_t>(i)]);
  }
  EXPECT_TRUE(TempFiles(folder).empty());
}

TEST_P(WorkerDeath, EndsOnlyItsTaskThroughTheCommandLine) {
  const Death& death = GetParam();
  const std::vector<std::string> sources = ThreeSources(std::string("death_cli_") + death.name);
  const std::string folder = fs::path(sources[0]).parent_path().string() + "/";
  NoteTaskProcesses();
  const std::string err = folder + "stderr.txt";
  const pid_t program = fork();
  if (program == 0) {
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(BRELVANE_CONVERT_EXE, BRELVANE_CONVERT_EXE, "--format", "mp4", "-j", "1", sources[0].c_str(),
          sources[1].c_str(), sources[2].c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  StrikeFirstTask(death, folder, false);
  int status = 0;
  waitpid(program, &status, 0);
  std::ifstream errFile(err);
  const std::string errText((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(status)) << errText;
  EXPECT_EQ(WEXITSTATUS(status), 1) << errText;
  EXPECT_NE(errText.find(death.cause), std::string::npos) << errText;
  EXPECT_FALSE(fs::exists(folder + "first_(new).mp4"));
  ExpectWholeOutput(folder + "second_(new).mp4");
  ExpectWholeOutput(folder + "third_(new).mp4");
  EXPECT_TRUE(TempFiles(folder).empty());
}

TEST_P(WorkerDeath, EndsOnlyItsTaskInTheWindow) {
  const Death& death = GetParam();
  const std::vector<std::string> sources = ThreeSources(std::string("death_window_") + death.name);
  const std::string folder = fs::path(sources[0]).parent_path().string() + "/";
  NoteTaskProcesses();
  ScriptedDialogSeam seam;
  QTemporaryDir work;
  // The real engine library, from the folder f.txt names beside the executable.
  TfrmMain w(seam, QCoreApplication::applicationDirPath(), {}, work.path());
  ASSERT_FALSE(w.TerminateRequested());
  w.show();
  QStringList files;
  for (const std::string& source : sources) files << QString::fromStdString(source);
  seam.openFilesAnswers.push_back(files);
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TfrmOption*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    dialog->grpFormats->SetItemIndex(kMp4Format);
    dialog->chkSameForRest->setChecked(true);
    dialog->done(1);
  });
  answer.start(5);
  w.btnAdd->click();
  answer.stop();
  ASSERT_EQ(w.lvFiles->model()->rowCount(), 3);

  w.tongshi->setText(QStringLiteral("1"));
  w.btnStart->click();
  StrikeFirstTask(death, folder, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.RunGoing(); }, 90000)) << "the run did not end";

  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.slOutputFiles()[0].Done);
  EXPECT_FALSE(fs::exists(folder + "first_(new).mp4"));
  const std::string log = w.mmoLog->toPlainText().toStdString();
  EXPECT_NE(log.find(death.cause), std::string::npos) << log;
  // The box says it in the window's language (Chinese here): the file, then the cause.
  ASSERT_EQ(seam.messages.size(), 1u);
  const std::string box = seam.messages[0].text.toStdString();
  EXPECT_NE(box.find("“" + sources[0] + "”" + death.causeZh), std::string::npos) << box;
  EXPECT_EQ(box.find("unexpectedly"), std::string::npos) << box;
  for (int row : {1, 2}) {
    EXPECT_TRUE(w.slOutputFiles()[row].Done) << row;
    ExpectWholeOutput(w.slOutputFiles()[row].FileName.toStdString());
  }
  EXPECT_TRUE(TempFiles(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(Deaths, WorkerDeath, ::testing::ValuesIn(kDeaths),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace

int main(int argc, char** argv) {
  setenv("BRELVANE_WORKER_STALL_SECONDS", kStallSeconds, 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Application application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
