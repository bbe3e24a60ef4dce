/*
 * Expands the paths the user picked or dropped into files and probes each one on a worker thread,
 * while the GUI thread keeps a progress dialog going. ScanSources starts the worker, which expands
 * folders through MediaFilesIn (sorted with NameOrderLess) and then calls ProbeSource for each
 * file, appending the results in order. A ScanState shared by both threads carries the cancel
 * flag, the counts and the current file name. A 30 ms timer copies that state into the dialog and
 * quits a local event loop once the worker sets finished; only then is the worker joined and the
 * result returned.
 */
#include "app/SourceScan.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

#include "engine/api/Probe.h"

// QDirIterator hands out files in no set order, so the whole list, subfolders included, is sorted
// afterwards; the sort compares full paths, so a subfolder's files are ordered by their whole path
// and not by file name alone.
QStringList MediaFilesIn(const QString& folder, const QStringList& patterns) {
  QStringList files;
  QDirIterator it(folder, patterns, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  std::sort(files.begin(), files.end(), NameOrderLess);
  return files;
}

// Worked example: "clip2" against "clip10" matches "clip" case-folded, then compares the digit
// runs "2" and "10"; the run of length 1 is shorter, so "clip2" comes first.
bool NameOrderLess(const QString& a, const QString& b) {
  // Runs of digits compare by value, everything else without regard to case.
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype ei = i, ej = j;
      while (ei < a.size() && a[ei].isDigit()) ++ei;
      while (ej < b.size() && b[ej].isDigit()) ++ej;
      // Leading zeros aside, the longer run is the larger number.
      QStringView x = QStringView(a).mid(i, ei - i), y = QStringView(b).mid(j, ej - j);
      while (x.size() > 1 && x.front() == QLatin1Char('0')) x = x.mid(1);
      while (y.size() > 1 && y.front() == QLatin1Char('0')) y = y.mid(1);
      // Trimming keeps at least one digit, so "000" becomes "0". "a007" and "a7" then compare
      // equal, and neither is less than the other.
      if (x.size() != y.size()) return x.size() < y.size();
      if (const int c = x.compare(y); c != 0) return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    // Because of case folding, "A.avi" and "a.avi" are equal here; if both strings end together,
    // neither is less.
    const QChar p = a[i].toCaseFolded(), q = b[j].toCaseFolded();
    if (p != q) return p < q;
    ++i;
    ++j;
  }
  // Whatever remains decides the order: a string that ran out first sorts first, so "clip" comes
  // before "clip2".
  return a.size() - i < b.size() - j;
}

ProbeView ProbeViewOf(const TSourceFacts& source) {
  return {source.fileName.toStdString(), source.formatName, source.durationUs, source.audioTracks,
          source.subtitleTracks};
}

// Only this path sets readable; when ProbeSource fails to load a file, its facts keep readable
// false.
TSourceFacts SourceFactsOf(const TAVProbe& probe) {
  TSourceFacts facts;
  facts.fileName = QString::fromStdString(probe.GetFileName());
  facts.readable = true;
  facts.formatName = probe.GetFormatName();
  const TFileStreamInfo info = probe.GetFileStreamInfo();
  facts.durationUs = info.Duration;
  facts.audioTracks = info.AudioTracks;
  facts.subtitleTracks = info.SubtitleTracks;
  facts.fileSize = probe.GetFileSize();
  return facts;
}

// On a failed load the facts keep the given name and carry the probe's text and coded message. On
// success the caller's name replaces the probe's, so each result matches the path that was asked
// for.
TSourceFacts ProbeSource(TAVProbe& probe, const QString& fileName) {
  if (!probe.LoadFile(fileName.toStdString(), std::string())) {
    TSourceFacts facts;
    facts.fileName = fileName;
    facts.error = QString::fromStdString(probe.LastError());
    facts.message = probe.LastMessage();
    return facts;
  }
  ProbeCloser closer(probe);
  TSourceFacts facts = SourceFactsOf(probe);
  facts.fileName = fileName;
  return facts;
}

namespace {

// Shared by the worker and the GUI thread.
struct ScanState {
  // Set by the dialog's Cancel and read by the worker only between files, so a probe that is
  // already running still finishes.
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  std::atomic<int> probed{0};
  // Stays 0 until the folders have been expanded, so until then the dialog's range is 0..0.
  std::atomic<int> total{0};
  std::mutex mutex;  // guards current
  QString current;
};

}  // namespace

TSourceScan ScanSources(QWidget* parent, TAVProbe& probe, const QStringList& paths,
                        const QStringList& patterns) {
  ScanState state;
  TSourceScan scan;
  // The worker captures by reference. Only the worker writes scan.sources, and the GUI thread
  // reads it only after the join; finished is the last thing the worker sets.
  std::thread worker([&] {
    QStringList files;
    for (const QString& path : paths) {
      if (state.cancel) break;
      if (QFileInfo(path).isDir())
        files << MediaFilesIn(path, patterns);
      else
        files << path;
    }
    state.total = static_cast<int>(files.size());
    for (const QString& file : files) {
      if (state.cancel) break;
      {
        std::lock_guard lock(state.mutex);
        state.current = file;
      }
      scan.sources.push_back(ProbeSource(probe, file));
      ++state.probed;
    }
    state.finished = true;
  });

  // A 0..0 range makes the dialog show a busy indicator until the timer sets the real maximum.
  QProgressDialog progress(QCoreApplication::translate("TfrmMain", "正在读取文件…"),
                           QCoreApplication::translate("TfrmMain", "取消"), 0, 0, parent);
  progress.setObjectName(QStringLiteral("dlgScan"));
  progress.setWindowTitle(QCoreApplication::translate("TfrmMain", "添加视频"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400);
  // With auto reset and close off, a value that reaches the maximum does not reset or hide the
  // dialog before the timer sees finished.
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  QObject::connect(&progress, &QProgressDialog::canceled, [&state] { state.cancel = true; });

  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (state.finished) {
      loop.quit();
      return;
    }
    progress.setMaximum(state.total);
    QString current;
    {
      std::lock_guard lock(state.mutex);
      current = state.current;
    }
    if (!current.isEmpty()) progress.setLabelText(QFileInfo(current).fileName());
    progress.setValue(state.probed);  // also shows the dialog once the minimum duration has passed
  });
  poll.start(30);
  // A worker that finished before this point needs no loop; otherwise only the timer's quit ends
  // it.
  if (!state.finished) loop.exec();
  poll.stop();
  worker.join();  // it has already finished: only the thread object is left
  // Reports a cancel even when every file had already been probed by the time Cancel was pressed.
  scan.cancelled = state.cancel;
  return scan;
}
