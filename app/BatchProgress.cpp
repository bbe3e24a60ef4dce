/*
 * Reduces each task's progress to figures for the whole run and formats them as one status text.
 * TRunClock measures the run's wall time with pauses left out; its ElapsedMs is what
 * ComputeRunFigures takes.
 */
#include "app/BatchProgress.h"

#include <QCoreApplication>
#include <algorithm>

#include "engine/api/ClockText.h"

TRunFigures ComputeRunFigures(const std::vector<TTaskProgress>& tasks, qint64 elapsedMs) {
  TRunFigures f;
  f.total = static_cast<int>(tasks.size());
  f.elapsedMs = elapsedMs;
  qint64 weight = 0, reached = 0, convertedMedia = 0;
  for (const TTaskProgress& t : tasks) {
    f.converted += t.converted ? 1 : 0;
    f.failed += t.failed ? 1 : 0;
    // A task of unknown length still counts as converted or failed, but it adds no weight.
    if (t.totalMs <= 0) continue;
    const qint64 position = std::clamp<qint64>(t.positionMs, 0, t.totalMs);
    weight += t.totalMs;
    // Two tasks of 60 000 and 40 000 ms, the first converted and the second at 10 000 ms, give
    // weight 100 000, reached 70 000 and percent 70.
    reached += t.converted || t.failed ? t.totalMs : position;
    // A failed task counts whole toward the percentage, but only its position counts toward the
    // speed, since only that much was converted.
    convertedMedia += t.converted ? t.totalMs : position;
  }
  if (weight > 0) f.percent = static_cast<int>(reached * 100 / weight);
  if (convertedMedia > 0 && elapsedMs > 0) {
    f.speed = static_cast<double>(convertedMedia) / static_cast<double>(elapsedMs);
    // Time left is the remaining media divided by the speed: 30 000 ms left at 2.0x gives 15 000
    // ms.
    f.leftMs = static_cast<qint64>(static_cast<double>(weight - reached) / f.speed);
  }
  return f;
}

QString DurationText(qint64 ms) { return QString::fromStdString(ClockText(ms > 0 ? ms * 1000 : 0, false)); }

QString RunFiguresText(const TRunFigures& f, TRunPhase phase) {
  const QString gap = QStringLiteral("    ");
  QString text =
      phase == TRunPhase::Paused ? QCoreApplication::translate("TfrmMain", "已暂停") + gap : QString();
  text += QCoreApplication::translate("TfrmMain", "已完成 %1/%2 个文件").arg(f.converted).arg(f.total);
  if (f.failed > 0) text += QCoreApplication::translate("TfrmMain", "，失败 %1 个").arg(f.failed);
  text += gap + QCoreApplication::translate("TfrmMain", "总进度 %1%").arg(f.percent);
  text += gap + QCoreApplication::translate("TfrmMain", "已用时间 %1").arg(DurationText(f.elapsedMs));
  if (phase == TRunPhase::Running && f.leftMs >= 0)
    text += gap + QCoreApplication::translate("TfrmMain", "剩余时间 约 %1").arg(DurationText(f.leftMs));
  if (f.speed > 0) text += gap + QCoreApplication::translate("TfrmMain", "速度 %1x").arg(f.speed, 0, 'f', 1);
  return text;
}

void TRunClock::Start() {
  banked_ = 0;
  running_.start();
}

void TRunClock::Pause() {
  if (!running_.isValid()) return;
  // The running stretch is banked and the timer invalidated, so a second Pause finds it invalid
  // and does nothing.
  banked_ += running_.elapsed();
  running_.invalidate();
}

void TRunClock::Resume() {
  // Only a stopped timer restarts, so resuming a clock that is still running does not lose its
  // current stretch.
  if (!running_.isValid()) running_.start();
}

qint64 TRunClock::ElapsedMs() const { return banked_ + (running_.isValid() ? running_.elapsed() : 0); }
