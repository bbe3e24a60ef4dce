// The batch run of the real engine library on generated clips: the work queue's bound and order,
// pause, resume and stop, and the engine's end.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include "engine/library/EncoderThreads.h"
#include "tests/engine_library/LoadedEngine.h"
#include "tests/engine_library/TaskProcesses.h"
#include "tests/support/MediaClips.h"

using namespace enginetest;
using namespace std::chrono_literals;

namespace {

// Long enough to pause and stop it in the middle, small enough to keep the tests quick.
std::string LongClip() {
  return testclips::Make("long.mp4",
                         "-f lavfi -i testsrc=size=480x360:rate=25:duration=10 -f lavfi -i sine=duration=10 "
                         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest");
}

// The recorder first: it must outlive the engine, whose workers may still be inside its callbacks
// when the end of the run has been seen.
struct Batch {
  EventRecorder recorder;
  std::unique_ptr<IMediaEngine> engine = CreateEngine();
  std::vector<std::string> outputs;

  Batch() { engine->SetEvents(recorder.Events()); }

  void Add(const std::string& source, const std::string& outputName) {
    TInputOptions input;
    input.FileName = source;
    const int index = engine->AddInputFile(source, input);
    ASSERT_EQ(index, static_cast<int>(outputs.size())) << engine->LastError();
    TOutputOptions output;
    output.FileName = OutputPath(outputName);
    output.Overwrite = true;
    ASSERT_TRUE(engine->SetOutputFile(index, output.FileName, output)) << engine->LastError();
    outputs.push_back(output.FileName);
  }
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

size_t ThreadCount() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                           std::filesystem::directory_iterator()));
}

// A task counts as running from its first event to its OnTerminate; that span lies inside the
// span in which the engine really runs it.
struct Concurrency {
  size_t maxRunning = 0;
  bool startsInQueueOrder = true;
};

Concurrency Measure(const std::vector<Event>& events, int concurrent) {
  Concurrency result;
  std::set<int> running, started;
  int ended = 0;
  for (const Event& e : events) {
    if (e.index < 0) continue;
    if (started.insert(e.index).second) {
      running.insert(e.index);
      // Task i may start only once i - concurrent + 1 tasks have ended.
      if (ended < e.index - concurrent + 1) result.startsInQueueOrder = false;
    }
    if (e.kind == Event::Terminate) {
      running.erase(e.index);
      ++ended;
    }
    result.maxRunning = std::max(result.maxRunning, running.size());
  }
  return result;
}

}  // namespace

struct QueueCase {
  int tasks;
  int concurrent;
};

class EngineQueue : public ::testing::TestWithParam<QueueCase> {};

TEST_P(EngineQueue, RunsEveryTaskAtMostNAtATimeWithEventsInOrder) {
  const QueueCase c = GetParam();
  Batch batch;
  for (int i = 0; i < c.tasks; ++i)
    batch.Add(testclips::VideoWithAudio(), "queue" + std::to_string(i) + ".mp4");

  batch.engine->SetLogLevel(TLogLevel::Debug);
  batch.engine->StartConvert(c.concurrent);
  EXPECT_TRUE(batch.engine->IsConverting());  // returned at once
  ASSERT_TRUE(batch.recorder.WaitForEnd());
  const std::vector<Event> events = batch.recorder.Snapshot();

  const Concurrency measured = Measure(events, c.concurrent);
  const size_t bound = static_cast<size_t>(std::min(c.tasks, c.concurrent));
  EXPECT_LE(measured.maxRunning, bound);
  EXPECT_TRUE(measured.startsInQueueOrder);

  for (int i = 0; i < c.tasks; ++i) {
    const std::vector<Event> own = EventsOf(events, i);
    ASSERT_FALSE(own.empty()) << "task " << i;
    const Event& last = own.back();
    EXPECT_EQ(last.kind, Event::Terminate) << "task " << i << " has events after its end";
    EXPECT_TRUE(last.finished) << last.text;
    EXPECT_FALSE(last.failed) << last.text;
    EXPECT_EQ(
        std::count_if(own.begin(), own.end(), [](const Event& e) { return e.kind == Event::Terminate; }), 1);
    // The report at the end of the task reaches the end of the clip (1 s).
    auto finalProgress =
        std::find_if(own.rbegin(), own.rend(), [](const Event& e) { return e.kind == Event::Progress; });
    ASSERT_NE(finalProgress, own.rend()) << "task " << i << " reported no progress";
    EXPECT_GE(finalProgress->positionMs, 900);
    EXPECT_TRUE(PlaysWithoutError(batch.outputs[static_cast<size_t>(i)]));
  }
  // The first task starts with nothing else running and every other task queued.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int firstThreads = EncoderThreadsFor(BatchLoad{cores, c.concurrent, 0, c.tasks - 1});
  const std::vector<Event> first = EventsOf(events, 0);
  EXPECT_TRUE(std::any_of(first.begin(), first.end(),
                          [&](const Event& e) {
                            return e.kind == Event::Log &&
                                   e.text == "Threads per encoder and video decoder: " +
                                                 (firstThreads > 0 ? std::to_string(firstThreads)
                                                                   : "FFmpeg's choice");
                          }))
      << "task 0 should start with " << firstThreads << " threads per encoder";
  ASSERT_EQ(events.back().kind, Event::Terminate);
  EXPECT_EQ(events.back().index, -1);
  EXPECT_TRUE(events.back().finished);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const Event& e) { return e.index == -1 && e.kind == Event::Terminate; }),
            1);
  EXPECT_FALSE(batch.engine->IsConverting());
}

INSTANTIATE_TEST_SUITE_P(Counts, EngineQueue,
                         ::testing::Values(QueueCase{3, 1}, QueueCase{4, 2}, QueueCase{2, 5}),
                         [](const auto& param) {
                           return std::to_string(param.param.tasks) + "tasks" +
                                  std::to_string(param.param.concurrent) + "atATime";
                         });

TEST(EngineRun, EmptyListOnlyReportsTheEndOfTheRun) {
  Batch batch;
  batch.engine->StartConvert(2);
  ASSERT_TRUE(batch.recorder.WaitForEnd());
  const std::vector<Event> events = batch.recorder.Snapshot();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].index, -1);
}

// CPU time of a process so far, in clock ticks (utime + stime); -1 when it has gone.
long CpuTicks(pid_t pid) {
  const std::vector<std::string> stat = ProcessStat(pid);
  return stat.size() > 15 ? std::stol(stat[14]) + std::stol(stat[15]) : -1;
}

TEST(EngineRun, PauseHoldsTheConversionWithoutCpuAndResumeFinishesIt) {
  NoteTaskProcesses();
  Batch batch;
  batch.Add(LongClip(), "paused.mp4");
  batch.engine->StartConvert(1);
  ASSERT_TRUE(batch.recorder.WaitForProgress(0)) << "the clip converted before it could be paused";
  const pid_t converting = TaskProcess(0);
  ASSERT_GT(converting, 0);

  batch.engine->PauseConverting();
  ASSERT_TRUE(batch.recorder.WaitForPaused(0)) << "no report that the pause holds the conversion";
  // Every report made before the conversion stopped has arrived before the news that it did.
  const double cpuAtPause = ProcessCpuSeconds();
  const long ticksAtPause = CpuTicks(converting);
  std::this_thread::sleep_for(800ms);
  const std::vector<Event> held = batch.recorder.Snapshot();
  const auto parked =
      std::find_if(held.begin(), held.end(), [](const Event& e) { return e.kind == Event::Paused; });
  EXPECT_TRUE(std::none_of(parked, held.end(), [](const Event& e) { return e.kind == Event::Progress; }))
      << "the paused conversion went on";
  EXPECT_LT(ProcessCpuSeconds() - cpuAtPause, 0.1) << "the pause uses CPU in the engine";
  EXPECT_LT(CpuTicks(converting) - ticksAtPause, sysconf(_SC_CLK_TCK) / 10)
      << "the pause uses CPU in the conversion's process";
  EXPECT_TRUE(batch.engine->IsConverting());

  // Resumed, it goes on; a second pause is reported as the first was.
  batch.engine->ResumeConverting();
  const size_t before = held.size();
  ASSERT_TRUE(batch.recorder.WaitUntil([&](const std::vector<Event>& events) {
    return std::any_of(events.begin() + static_cast<ptrdiff_t>(before), events.end(), [](const Event& e) {
      return e.kind == Event::Progress || e.kind == Event::Terminate;
    });
  }));
  const size_t resumed = batch.recorder.Snapshot().size();
  batch.engine->PauseConverting();
  EXPECT_TRUE(batch.recorder.WaitForPaused(0, resumed)) << "the second pause was not reported";
  batch.engine->ResumeConverting();
  ASSERT_TRUE(batch.recorder.WaitForEnd());
  const std::vector<Event> own = EventsOf(batch.recorder.Snapshot(), 0);
  EXPECT_TRUE(own.back().finished) << own.back().text;
  EXPECT_NEAR(DurationSeconds(batch.outputs[0]), 10.0, 0.5);
}

// Stopping while converting and while paused: the running output is closed and plays up to where
// it stopped, its report carries neither flag, the task not yet started is not reported, and the
// end of the run comes last.
class EngineStop : public ::testing::TestWithParam<bool> {};

TEST_P(EngineStop, ClosesTheRunningOutputAndReportsTheEndLast) {
  const bool pausedFirst = GetParam();
  Batch batch;
  batch.Add(LongClip(), "stopped.mp4");
  batch.Add(LongClip(), "never.mp4");
  const std::string partial = OutputPath("stopped_(partial).mp4");  // no earlier run's
  batch.engine->StartConvert(1);
  ASSERT_TRUE(batch.recorder.WaitForProgress(0)) << "the clip converted before it could be stopped";
  if (pausedFirst) {
    batch.engine->PauseConverting();
    ASSERT_TRUE(batch.recorder.WaitForPaused(0)) << "no report that the pause holds the conversion";
  }
  batch.engine->BreakConverting();
  ASSERT_TRUE(batch.recorder.WaitForEnd());

  const std::vector<Event> events = batch.recorder.Snapshot();
  const std::vector<Event> own = EventsOf(events, 0);
  ASSERT_EQ(own.back().kind, Event::Terminate);
  EXPECT_FALSE(own.back().finished);
  EXPECT_FALSE(own.back().failed) << own.back().text;
  EXPECT_TRUE(EventsOf(events, 1).empty()) << "a task that never started was reported";
  EXPECT_EQ(events.back().index, -1);
  EXPECT_FALSE(events.back().finished);

  // Never under the finished name: under the partial one, which the end report names.
  EXPECT_FALSE(std::filesystem::exists(batch.outputs[0]));
  EXPECT_EQ(own.back().outputFile, partial);
  ASSERT_TRUE(std::filesystem::exists(partial));
  EXPECT_TRUE(PlaysWithoutError(partial));
  const double seconds = DurationSeconds(partial);
  EXPECT_GT(seconds, 0.0);
  EXPECT_LT(seconds, 9.5);
  EXPECT_FALSE(std::filesystem::exists(batch.outputs[1]));
}

INSTANTIATE_TEST_SUITE_P(WhileRunningAndPaused, EngineStop, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "WhilePaused" : "WhileRunning"; });

TEST(EngineRun, StoppingWithNothingRunningDoesNothing) {
  Batch batch;
  batch.engine->BreakConverting();  // never started
  batch.Add(testclips::VideoWithAudio(), "idle.mp4");
  batch.engine->StartConvert(1);
  ASSERT_TRUE(batch.recorder.WaitForEnd());
  const size_t count = batch.recorder.Snapshot().size();
  batch.engine->BreakConverting();  // after the end
  batch.engine->PauseConverting();
  batch.engine->ResumeConverting();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(batch.recorder.Snapshot().size(), count);
}

TEST(EngineRun, DestroyingTheEngineDuringARunStopsItAndLeavesNoThread) {
  const std::string clip = LongClip();
  const size_t threadsBefore = ThreadCount();
  const std::string output = OutputPath("destroyed_(partial).mp4");  // the stopped part
  {
    Batch batch;
    batch.Add(clip, "destroyed.mp4");
    batch.Add(clip, "destroyed2.mp4");
    batch.engine->StartConvert(2);
    ASSERT_TRUE(batch.recorder.WaitForProgress(0));
    batch.engine.reset();
    const std::vector<Event> events = batch.recorder.Snapshot();
    EXPECT_EQ(events.back().index, -1);
  }
  EXPECT_EQ(ThreadCount(), threadsBefore);
  EXPECT_TRUE(PlaysWithoutError(output));
}

TEST(EngineRun, ASecondRunConvertsTheTasksRegisteredForIt) {
  EventRecorder second;  // outlives the engine
  Batch batch;
  batch.Add(testclips::VideoWithAudio(), "first.mp4");
  batch.engine->StartConvert(1);
  ASSERT_TRUE(batch.recorder.WaitForEnd());
  batch.engine->ClearInputFiles();
  EXPECT_EQ(batch.engine->InputFileCount(), 0);

  batch.engine->SetEvents(second.Events());
  batch.outputs.clear();
  batch.Add(testclips::AudioOnly(), "second.mp3");
  batch.engine->StartConvert(1);
  ASSERT_TRUE(second.WaitForEnd());
  const std::vector<Event> own = EventsOf(second.Snapshot(), 0);
  EXPECT_TRUE(own.back().finished) << own.back().text;
  EXPECT_TRUE(PlaysWithoutError(batch.outputs[0]));
}

struct PriorityCase {
  TThreadPriority priority;
  int nice;
  int policy;
};

class EngineWorkerPriority : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(EngineWorkerPriority, ConversionsRunAtTheChosenPriority) {
  const PriorityCase c = GetParam();
  // Conversions are never raised above the process's own priority.
  const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  NoteTaskProcesses();
  Batch batch;
  batch.engine->SetThreadPriority(c.priority);
  batch.Add(LongClip(), "priority.mp4");
  batch.engine->StartConvert(1);
  ASSERT_TRUE(batch.recorder.WaitForProgress(0)) << "the clip converted before it could be paused";
  // Held while its priority is read: the process of a finished task is gone.
  batch.engine->PauseConverting();
  ASSERT_TRUE(batch.recorder.WaitForPaused(0)) << "the clip converted before it could be paused";
  const std::vector<std::string> stat = ProcessStat(TaskProcess(0));
  batch.engine->BreakConverting();
  ASSERT_TRUE(batch.recorder.WaitForEnd());
  ASSERT_GT(stat.size(), 41u) << "the conversion's process was not found";
  // proc(5): field 19 is the nice value, 41 the scheduling policy.
  EXPECT_EQ(std::stoi(stat[41]), c.policy);
  if (c.policy == SCHED_OTHER) {
    EXPECT_EQ(std::stoi(stat[19]), std::max(base, c.nice));
  }
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), base)
      << "the caller's priority changed";
}

INSTANTIATE_TEST_SUITE_P(Priorities, EngineWorkerPriority,
                         ::testing::Values(PriorityCase{TThreadPriority::Idle, 0, SCHED_IDLE},
                                           PriorityCase{TThreadPriority::Lowest, 10, SCHED_OTHER},
                                           PriorityCase{TThreadPriority::Lower, 5, SCHED_OTHER},
                                           PriorityCase{TThreadPriority::Normal, 0, SCHED_OTHER}),
                         [](const auto& param) {
                           return std::to_string(static_cast<int>(param.param.priority));
                         });
