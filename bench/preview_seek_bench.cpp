// Times the settings dialog's preview: from a track-bar move to the frame painted in the preview,
// with the probe the engine library lends the window (answered by its probe process), at random
// positions of one clip. Prints one line per move ("move <time us> <ms>") and a summary;
// bench/preview_seek.sh compares it with the ffmpeg tool and with "in-process" (the media probe
// in the bench's own process).
//
//   brelvane_preview_seek_bench <clip> <moves> <seed> [in-process]

#include <dlfcn.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/api/MediaEngine.h"
#include "engine/probe/MediaProbe.h"
#include "options/Image.h"
#include "options/OptionFrm.h"
#include "options/TrackBar.h"
#include "seam/DialogSeam.h"

namespace {

// The bench never asks the user anything.
class SilentSeam : public IDialogSeam {
 public:
  MsgAnswer ShowMessage(QWidget*, const QString&, const QString&, MsgIcon, MsgButtons) override {
    return MsgAnswer::Ok;
  }
  std::optional<QString> ChooseOpenFile(QWidget*, const OpenFileRequest&) override { return std::nullopt; }
  std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return std::nullopt; }
  std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
  bool OpenWithDesktop(const QUrl&) override { return false; }
};

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const bool inProcess = argc == 5 && std::string(argv[4]) == "in-process";
  if (argc != 4 && !inProcess) {
    std::fprintf(stderr, "usage: %s <clip> <moves> <seed> [in-process]\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int moves = std::atoi(argv[2]);
  std::mt19937 random(static_cast<unsigned>(std::atoi(argv[3])));

  // The engine library's probe, or (for a comparison in the same conditions) the media probe in
  // this process, as the window had it before the probe process.
  std::unique_ptr<IMediaEngine> engine;
  std::unique_ptr<TAVProbe> ownProbe;
  TAVProbe* probe = nullptr;
  if (inProcess) {
    ownProbe = CreateMediaProbe();
    probe = ownProbe.get();
  } else {
    const std::string library = std::string(BRELVANE_BENCH_ENGINE_DIR) + "libbrelvane_engine.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto create =
        handle ? reinterpret_cast<BrelvaneEngineCreateFn>(dlsym(handle, kEngineCreateSymbol)) : nullptr;
    if (!create) {
      std::fprintf(stderr, "cannot load the engine library %s\n", library.c_str());
      return 1;
    }
    engine.reset(create());
    probe = &engine->Probe();
  }
  if (!probe->LoadFile(argv[1], "")) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], probe->LastError().c_str());
    return 1;
  }
  SilentSeam seam;
  TfrmOption dialog(nullptr, seam);
  dialog.show();
  auto start = std::chrono::steady_clock::now();
  dialog.LoadProbe(probe);
  dialog.imgPreview->repaint();
  std::printf("load %.3f\n", MsSince(start));

  TTrackBar* bar = dialog.trcPreview;
  std::uniform_int_distribution<int> positions(0, bar->Max());
  std::vector<double> times;
  for (int i = 0; i < moves; ++i) {
    int position = positions(random);
    while (position == bar->Position()) position = positions(random);
    start = std::chrono::steady_clock::now();
    bar->SetPosition(position);
    dialog.imgPreview->repaint();
    const double ms = MsSince(start);
    times.push_back(ms);
    const int64_t timeUs = position == bar->Max() ? probe->GetFileStreamInfo().Duration
                                                  : static_cast<int64_t>(position) * dialog.TimeStep();
    std::printf("move %lld %.3f\n", static_cast<long long>(timeUs), ms);
  }
  std::sort(times.begin(), times.end());
  const double median = times.size() % 2 ? times[times.size() / 2]
                                         : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  std::printf("median %.3f\nworst %.3f\n", median, times.back());
  return 0;
}
