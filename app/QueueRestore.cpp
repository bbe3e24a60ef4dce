// Taking up again the tasks that the last session left unfinished (it was closed during a run, or
// it ended without a word), from the task list kept on disk.

#include <QFileInfo>
#include <QPushButton>

#include "app/AppException.h"
#include "app/MainFrm.h"

void TfrmMain::UseQueueFile(const QString& fileName) {
  FQueue.reset();
  const TQueueRead kept = ReadQueueFile(fileName);
  if (!kept.problem.isEmpty()) LogBlock(kept.problem);
  std::vector<QueuedTask> unfinished;
  for (const QueuedTask& task : kept.tasks)
    if (Unfinished(task.state)) unfinished.push_back(task);
  FQueue = std::make_unique<TQueueKeeper>(FTasks, *FTaskList, fileName,
                                          [this](const QString& line) { LogBlock(line); });
  if (!unfinished.empty() &&
      FSeam.ShowMessage(this,
                        tr("恢复上次未完成的 %n 个任务？", nullptr, static_cast<int>(unfinished.size())),
                        ApplicationTitle(), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes) {
    // Until they are back in the list, the file keeps them for another try.
    if (!PrepareEngine() || !RestoreTasks(unfinished)) return;
  }
  FQueue->Save();
}

bool TfrmMain::RestoreTasks(const std::vector<QueuedTask>& tasks) {
  std::vector<const QueuedTask*> present;
  QStringList paths;
  for (const QueuedTask& task : tasks) {
    const QString source = QString::fromStdString(task.source);
    const QFileInfo info(source);
    if (!info.isFile() || !info.isReadable()) {
      LogBlock(QStringLiteral("***Not restored, the file is gone or cannot be read: ") + source);
      continue;
    }
    present.push_back(&task);
    paths << source;
  }
  if (paths.isEmpty()) return true;
  // Probed again: the file may have changed since. Files only, so each source is one path.
  const std::optional<TSourceScan> scan = ScanLocked(paths);
  if (!scan || scan->sources.size() != present.size()) return false;
  QStringList refused;
  int restored = 0;
  for (size_t i = 0; i < present.size(); ++i) {
    const TSourceFacts& source = scan->sources[i];
    if (!source.readable) {
      LogBlock(QStringLiteral("***Not restored, file load error: ") + source.fileName + QStringLiteral(": ") +
               source.error);
      continue;
    }
    // The shared way of building a task: names made against what the disk and the list hold now.
    if (!AddBuiltTask(present[i]->settings, source, &refused)) continue;
    ++restored;
    // Only the task's own stopped parts: a list file that names another file removes nothing.
    std::vector<std::string> parts;
    for (const std::string& part : present[i]->partials)
      if (QFileInfo(QString::fromStdString(part)).fileName().contains(QLatin1String("_(partial")))
        parts.push_back(part);
    FTasks.Update(FTasks.Count() - 1, [&](ListedTask& t) { t.partialFiles = std::move(parts); });
  }
  LogBlock(QStringLiteral("***%1 of %2 unfinished tasks restored.").arg(restored).arg(tasks.size()));
  EndAdding({}, refused);
  return true;
}
