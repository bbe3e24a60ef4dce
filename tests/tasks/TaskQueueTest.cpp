// The task queue against a scripted engine: which engine calls each change makes, and the ids and
// rows that follow from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tasks/TaskQueue.h"
#include "tests/app/FakeEngine.h"

namespace {

NewTask TaskFor(const std::string& name) {
  NewTask task;
  task.input.FileName = "/films/" + name + ".avi";
  task.output.FileName = "/out/" + name + "_(new).mp4";
  return task;
}

// Three tasks, registered as an add registers them.
struct QueueOfThree {
  FakeEngine engine;
  TaskQueue queue;
  QueueOfThree() {
    for (const char* name : {"a", "b", "c"}) {
      NewTask task = TaskFor(name);
      std::string error;
      EXPECT_EQ(RegisterTask(engine, task, error), AddOutcome::Added);
      queue.Append(std::move(task), ProbeView{}, 0, nullptr);
    }
    engine.calls.clear();
  }
};

TEST(TaskQueue, RemovingATaskTouchesThatTaskAlone) {
  QueueOfThree q;
  q.queue.Remove(1, &q.engine);
  EXPECT_EQ(q.engine.calls, std::vector<std::string>{"RemoveInputFile 1"});
  ASSERT_EQ(q.queue.Count(), 2);
  EXPECT_EQ(q.queue.RowOfEngineId(2), 1);  // c keeps its id in its new row
  EXPECT_EQ(q.queue.RowOfEngineId(1), -1);
  EXPECT_EQ(q.engine.inputs, (std::vector<std::string>{"/films/a.avi", "/films/c.avi"}));
}

TEST(TaskQueue, SyncLeavesTheEngineHoldingTheTasksNotDoneInRowOrder) {
  QueueOfThree q;
  // Nothing to do while the engine already holds them in order.
  EXPECT_TRUE(q.queue.SyncWithEngine(q.engine).empty());
  EXPECT_TRUE(q.engine.calls.empty());
  // An edit gives the first task a new id at the end of the engine's list, and b is done.
  q.queue.Unregister(0, q.engine);
  EXPECT_EQ(q.queue.Register(0, q.engine).outcome, AddOutcome::Added);
  q.queue.SetState(1, TTaskState::Done);
  EXPECT_EQ(q.queue.EngineRows(), (std::vector<int>{1, 2, 0}));
  q.engine.refusedInputs = {"/films/c.avi"};
  const std::vector<RegisterRefusal> refused = q.queue.SyncWithEngine(q.engine);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].row, 2);
  EXPECT_EQ(refused[0].result.outcome, AddOutcome::InputRefused);
  EXPECT_EQ(q.engine.inputs, std::vector<std::string>{"/films/a.avi"});
  EXPECT_EQ(q.queue.EngineRows(), std::vector<int>{0});
  EXPECT_EQ(q.queue.At(2).task.index, -1);
}

TEST(TaskQueue, NamingCountsEveryOutputButTheRowsOwnAndEverySource) {
  QueueOfThree q;
  const NamingContext naming = q.queue.Naming(1);
  EXPECT_EQ(naming.takenNames, (std::set<std::string>{"/films/a.avi", "/films/b.avi", "/films/c.avi",
                                                      "/out/a_(new).mp4", "/out/c_(new).mp4"}));
}

// What a view is told, in order, for each kind of change.
TEST(TaskQueue, TellsItsViewBeforeAndAfterEachChange) {
  struct Recorder final : TaskQueueView {
    std::vector<std::string> told;
    void RowAboutToCome(int row) override { told.push_back("coming " + std::to_string(row)); }
    void RowAboutToGo(int row) override { told.push_back("going " + std::to_string(row)); }
    void RowCameOrWent() override { told.push_back("done"); }
    void AboutToReset() override { told.push_back("about reset"); }
    void Reset() override { told.push_back("reset"); }
    void RowChanged(int row) override { told.push_back("row " + std::to_string(row)); }
  } view;
  QueueOfThree q;
  q.queue.SetView(&view);
  q.queue.Append(TaskFor("d"), ProbeView{}, 0, nullptr);
  q.queue.SetState(3, TTaskState::Failed, "why");
  q.queue.Remove(0, &q.engine);
  q.queue.Clear(&q.engine);
  EXPECT_EQ(view.told, (std::vector<std::string>{"coming 3", "done", "row 3", "going 0", "done",
                                                 "about reset", "reset"}));
  EXPECT_EQ(q.engine.calls, (std::vector<std::string>{"RemoveInputFile 0", "ClearInputFiles"}));
}

}  // namespace
