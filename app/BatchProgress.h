#pragma once
// The whole run at a glance: how many tasks ended, the overall percentage weighted by each task's
// source duration, the time used and left, and the conversion speed (media time per wall time).
//
// Plain values; GUI thread only.

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <vector>

struct TTaskProgress {
  qint64 totalMs = 0;      // the task's media length; 0 or less when unknown (it then weighs nothing)
  qint64 positionMs = 0;   // how far it got
  bool converted = false;  // counts whole for the percentage
  bool failed = false;     // counts whole too: nothing more of it will be converted
  // Any other task (waiting, converting, paused, stopped) counts as far as it got.
};

struct TRunFigures {
  int total = 0;
  int converted = 0;
  int failed = 0;
  int percent = 0;
  qint64 elapsedMs = 0;
  qint64 leftMs = -1;  // unknown until some media has been converted
  double speed = 0;    // 0: unknown
};

TRunFigures ComputeRunFigures(const std::vector<TTaskProgress>& tasks, qint64 elapsedMs);
enum class TRunPhase { Running, Paused, Ended };

// "已完成 2/5 个文件    总进度 40%    已用时间 00:01:05    剩余时间 约 00:01:38    速度 3.2x"; a paused
// run begins with "已暂停", and only a running one tells the time left.
QString RunFiguresText(const TRunFigures& figures, TRunPhase phase);
QString DurationText(qint64 ms);  // hh:mm:ss

// Wall time of a run with its pauses left out.
class TRunClock {
 public:
  void Start();
  void Pause();
  void Resume();
  qint64 ElapsedMs() const;

 private:
  QElapsedTimer running_;
  qint64 banked_ = 0;
};
