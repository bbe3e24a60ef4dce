// Measures how long the GUI thread goes without handling events while the window runs a list of
// tasks with the real engine. Not a test: prints the figures for a benchmark script.
//   brelvane_window_stall <media file> [tasks=200] [at the same time=5]

#include "app/Application.h"
#include "app/MainFrm.h"
#include "tests/support/ScriptedDialogSeam.h"
#include "builder/OptionBuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  Application application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <media file> [tasks] [at the same time]\n", argv[0]);
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const int tasks = argc > 2 ? std::atoi(argv[2]) : 200;
  const QString concurrent = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("5");

  ScriptedDialogSeam seam;
  QTemporaryDir work;
  TfrmMain window(seam, QCoreApplication::applicationDirPath(), {}, work.path());
  if (!window.FFVCL->LoadAVLib(QCoreApplication::applicationDirPath() + QLatin1Char('/') + window.AVLibFolder)) {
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
    for (const auto& entry : window.slOutputFiles) taken.insert(entry.FileName.toStdString());
    TInputOptions input;
    TOutputOptions output;
    BuildOutputOptions(settings, view, NamingContext{RegularFileExists, taken}, output);
    BuildInputOptions(settings, view, input);
    window.AddTask(input, output);
    probe.Close();
  }
  if (window.lvFiles->rowCount() != tasks) return 1;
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
  for (const auto& entry : window.slOutputFiles) done += entry.Done ? 1 : 0;
  std::printf("tasks %d, at the same time %d, done %d, run %lld ms, longest GUI stall %lld ms (timer 10 ms)\n", tasks,
              window.ConcurrentFiles, done, static_cast<long long>(clock.elapsed()), static_cast<long long>(longest));
  return result;
}
