// Measures how long the GUI thread goes without handling events while the window, with the real
// engine, runs a list of tasks, or adds the files of a dropped folder. Not a test: prints the
// figures for a benchmark script.
//   brelvane_window_stall <media file> [tasks=200] [at the same time=5]
//   brelvane_window_stall --add <folder>   (one dialog, MP4, the same settings for the rest)

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/Application.h"
#include "app/MainFrm.h"
#include "builder/OptionBuilder.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "tests/support/ScriptedDialogSeam.h"

namespace {

// The longest gap between turns of the GUI thread's event loop (nested ones included), per phase.
class StallClock {
 public:
  StallClock() {
    tick_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick_, &QTimer::timeout, [this] { Turn(); });
    clock_.start();
    tick_.start(2);
  }
  void Turn() {
    const qint64 now = clock_.elapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  // The longest stall since the last call; the gap up to now counts.
  qint64 EndPhase() {
    Turn();
    return std::exchange(longest_, 0);
  }
  qint64 Elapsed() const { return clock_.elapsed(); }

 private:
  QElapsedTimer clock_;
  QTimer tick_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

// Drops a folder on the list, answers the one settings dialog (MP4, the same settings for the
// rest) and prints the longest stalls until every file is in the list.
int MeasureAdding(const QString& folder) {
  ScriptedDialogSeam seam;
  QTemporaryDir work;
  TfrmMain window(seam, QCoreApplication::applicationDirPath(), {}, work.path());
  window.show();
  const int files = static_cast<int>(QDir(folder).entryList(QDir::Files).size());
  qint64 scanMs = -1, dialogMs = -1, addingMs = -1, addedAtMs = -1;
  StallClock stalls;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TfrmOption*>(QApplication::activeModalWidget());
    if (dialogMs < 0 && dialog && dialog->isVisible()) {
      if (scanMs < 0) {
        scanMs = stalls.EndPhase();  // from the drop to the dialog on screen
        return;
      }
      dialog->grpFormats->SetItemIndex(9);
      dialog->chkSameForRest->setChecked(true);
      dialogMs = stalls.EndPhase();  // the dialog's own work while it is shown
      dialog->done(1);
      return;
    }
    if (dialogMs >= 0 && addingMs < 0 && window.lvFiles->model()->rowCount() == files &&
        !QApplication::activeModalWidget()) {
      addingMs = stalls.EndPhase();
      addedAtMs = stalls.Elapsed();
      QCoreApplication::exit(0);
    }
  });
  watch.start(20);
  // The first drop loads the engine library; that stall is told apart from the adding's. The drop
  // comes a second after the window shows, as a person's would, while the library is read in
  // the background.
  qint64 engineMs = -1;
  QTimer::singleShot(1000, &window, [&] {
    stalls.EndPhase();
    window.FFVCL->LoadAVLib(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                            window.Config().AVLibFolder);
    engineMs = stalls.EndPhase();
    window.AddFiles({folder});
  });
  const int result = QCoreApplication::exec();
  std::printf(
      "files %d, added %d in %lld ms; longest GUI stall: adding %lld ms, reading the folder %lld ms, "
      "settings dialog %lld ms, loading the engine on first use %lld ms (timer 2 ms)\n",
      files, static_cast<int>(window.lvFiles->model()->rowCount()), static_cast<long long>(addedAtMs),
      static_cast<long long>(addingMs), static_cast<long long>(scanMs), static_cast<long long>(dialogMs),
      static_cast<long long>(engineMs));
  return result != 0 || window.lvFiles->model()->rowCount() != files ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Application application(argc, argv);
  if (argc > 2 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--add"))
    return MeasureAdding(QString::fromLocal8Bit(argv[2]));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <media file> [tasks] [at the same time] | --add <folder>\n", argv[0]);
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const int tasks = argc > 2 ? std::atoi(argv[2]) : 200;
  const QString concurrent = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("5");

  ScriptedDialogSeam seam;
  QTemporaryDir work;
  TfrmMain window(seam, QCoreApplication::applicationDirPath(), {}, work.path());
  if (!window.FFVCL->LoadAVLib(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                               window.Config().AVLibFolder)) {
    std::fprintf(stderr, "%s\n", qPrintable(window.FFVCL->LastErrMsg()));
    return 1;
  }
  // Every task writes its own MP4 into the temporary folder.
  DialogSnapshot settings;
  settings.formatIndex = 9;
  settings.outPath = (work.path() + QLatin1Char('/')).toStdString();
  TAVProbe& probe = window.FFVCL->Probe();
  for (int i = 0; i < tasks; ++i) {
    if (!probe.LoadFile(source.toStdString(), "")) {
      std::fprintf(stderr, "%s\n", probe.LastError().c_str());
      return 1;
    }
    const ProbeView view{probe.GetFileName(), probe.GetFormatName(), probe.GetFileStreamInfo().Duration};
    std::set<std::string> taken;
    for (const auto& entry : window.slOutputFiles()) taken.insert(entry.FileName.toStdString());
    window.AddTask(BuildInputOptions(settings, view),
                   BuildOutputOptions(settings, view, NamingContext{RegularFileExists, taken}));
    probe.Close();
  }
  if (window.lvFiles->model()->rowCount() != tasks) return 1;
  window.show();

  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
    if (window.btnClear->isEnabled()) QCoreApplication::exit(0);
  });
  window.tongshi->setText(concurrent);
  clock.start();
  tick.start(10);
  window.btnStart->click();
  const int result = QCoreApplication::exec();
  int done = 0;
  for (const auto& entry : window.slOutputFiles()) done += entry.Done ? 1 : 0;
  std::printf(
      "tasks %d, at the same time %d, done %d, run %lld ms, longest GUI stall %lld ms (timer 10 ms)\n", tasks,
      window.ConcurrentFiles, done, static_cast<long long>(clock.elapsed()), static_cast<long long>(longest));
  return result;
}
