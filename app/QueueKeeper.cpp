/*
 * Reads the kept task list at start, setting unusable files aside, and writes it back after the
 * task model reports changes. Each model signal only starts a single-shot timer when it is idle,
 * so a burst of changes makes one Flush. Flush writes only when the tasks that carry settings
 * differ from what was last written; Save writes regardless. Writes go through QSaveFile, so a
 * failed write leaves the old file whole.
 */
#include "app/QueueKeeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Changes that come together (a batch going in, several tasks ending at once) make one write.
constexpr int kWriteDelayMs = 200;
// Far more than any list a person builds: a bigger file is not ours.
constexpr qint64 kMostBytes = 64 << 20;

// Removes any earlier .bad first because QFile::rename does not replace an existing file, then
// returns the log line saying where the file went.
QString SetAside(const QString& fileName, const QString& why) {
  const QString bad = fileName + QStringLiteral(".bad");
  QFile::remove(bad);
  const bool moved = QFile::rename(fileName, bad);
  return QStringLiteral("***The kept task list ") + fileName + QStringLiteral(" cannot be used (") + why +
         (moved ? QStringLiteral("); it was set aside as ") + bad : QStringLiteral("); it cannot be moved"));
}

}  // namespace

QString DefaultQueueFile() {
  // Relative values are to be ignored, as the base directory rules say.
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (!QDir::isAbsolutePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/brelvane/queue.json");
}

TQueueRead ReadQueueFile(const QString& fileName) {
  TQueueRead read;
  QFile file(fileName);
  // No file gives an empty list and no problem, as on a first start.
  if (!file.exists()) return read;
  if (file.size() > kMostBytes) {
    read.problem = SetAside(fileName, QStringLiteral("too big"));
    return read;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    read.problem = QStringLiteral("***The kept task list ") + fileName + QStringLiteral(" cannot be read: ") +
                   file.errorString();
    return read;
  }
  const QByteArray text = file.readAll();
  file.close();
  std::string error;
  std::optional<std::vector<QueuedTask>> tasks =
      ReadQueueJson(std::string_view(text.constData(), static_cast<size_t>(text.size())), error);
  // An unparsable file is set aside so that the next start does not meet it again.
  if (!tasks)
    read.problem = SetAside(fileName, QString::fromStdString(error));
  else
    read.tasks = std::move(*tasks);
  return read;
}

TQueueKeeper::TQueueKeeper(const TaskQueue& tasks, const QAbstractItemModel& changes, QString fileName,
                           LogLine log, QObject* parent)
    : QObject(parent), tasks_(tasks), fileName_(std::move(fileName)), log_(std::move(log)) {
  delay_.setSingleShot(true);
  delay_.setInterval(kWriteDelayMs);
  connect(&delay_, &QTimer::timeout, this, &TQueueKeeper::Flush);
  const auto changed = [this] {
    // The timer is not restarted while it runs, so the write comes at most 200 ms after the first
    // change of a burst, even while changes keep coming.
    if (!delay_.isActive()) delay_.start();
  };
  connect(&changes, &QAbstractItemModel::rowsInserted, this, changed);
  connect(&changes, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(&changes, &QAbstractItemModel::modelReset, this, changed);
  connect(&changes, &QAbstractItemModel::layoutChanged, this, changed);
  connect(&changes, &QAbstractItemModel::dataChanged, this, changed);
}

TQueueKeeper::~TQueueKeeper() {
  if (delay_.isActive()) Flush();
}

void TQueueKeeper::Save() { Write(Kept()); }

void TQueueKeeper::Flush() {
  delay_.stop();
  std::vector<QueuedTask> kept = Kept();
  // Progress fires dataChanged but leaves the kept records equal, so it reaches this point and
  // writes nothing.
  if (kept != written_) Write(std::move(kept));
}

std::vector<QueuedTask> TQueueKeeper::Kept() const {
  std::vector<QueuedTask> kept;
  kept.reserve(tasks_.Tasks().size());
  for (const ListedTask& t : tasks_.Tasks()) {
    // Records built elsewhere have no settings to build them again from.
    if (t.settings)
      kept.push_back({t.task.input.FileName, t.outputFile, t.state, *t.settings, t.partialFiles});
  }
  return kept;
}

void TQueueKeeper::Write(std::vector<QueuedTask> kept) {
  // Stopped here too, so that Save cancels a pending delayed write it already covers.
  delay_.stop();
  // The folder may not exist yet on a first save.
  QDir().mkpath(QFileInfo(fileName_).absolutePath());
  QSaveFile file(fileName_);
  const std::string text = WriteQueueJson(kept);
  const bool saved =
      file.open(QIODevice::WriteOnly) &&
      file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
      file.commit();
  if (saved) {
    // Remembered only on success, so that after a failed write the next Flush finds a difference
    // and tries again.
    written_ = std::move(kept);
    lastError_.clear();
    return;
  }
  // Told once: the list is written again at its next change.
  const QString error = file.errorString();
  if (error != lastError_ && log_)
    log_(QStringLiteral("***The task list cannot be kept in ") + fileName_ + QStringLiteral(": ") + error);
  lastError_ = error;
}
