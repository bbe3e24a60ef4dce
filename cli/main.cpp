// brelvane-convert: the converter without its window, for scripts and machines without a display.

#include <iostream>
#include <memory>

#include "BuildConfig.h"
#include "cli/CommandLine.h"
#include "cli/ConvertCommand.h"
#include "cli/Interrupt.h"
#include "cli/WatchCommand.h"
#include "engine/api/MediaEngine.h"

#ifdef _WIN32
#include <io.h>
// These are the Windows names for the terminal test used below.
#define isatty _isatty
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  // argv[0], the program's own name, is left out.
  const ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "brelvane-convert: " << parsed.error << '\n';
    // A bad command line gives 2, which sets it apart from 1 for an engine that cannot start.
    return 2;
  }
  const CliRequest& request = parsed.request;
  if (request.action == CliRequest::Action::Help) {
    std::cout << UsageText();
    return 0;
  }
  if (request.action == CliRequest::Action::ListPresets) {
    for (const std::string& name : PresetStore(PresetStore::DefaultFolder()).Names())
      std::cout << name << '\n';
    return 0;
  }
  if (request.action == CliRequest::Action::Version) {
    std::cout << "brelvane-convert " << buildconfig::kVersion << '\n';
    return 0;
  }

  char error[512] = {};
  // The check runs before the engine is created, so mismatched FFmpeg libraries are reported by
  // the library's name instead of failing later.
  if (brelvane_engine_check(error, sizeof error) != 0) {
    std::cerr << "brelvane-convert: " << error << '\n';
    return 1;
  }
  const std::unique_ptr<IMediaEngine> engine(brelvane_engine_create());
  if (!engine) {
    std::cerr << "brelvane-convert: the conversion engine could not be created\n";
    return 1;
  }
  // The handler is installed only once an engine exists; an interrupt then removes the temporary
  // files of the conversions under way.
  InstallInterruptHandler(brelvane_engine_remove_temporary_files);
  const ConsoleOutput console{std::cout, std::cerr, isatty(STDERR_FILENO) != 0};
  // A watch folder selects watch mode. Both modes are given InterruptCount to learn of stop
  // requests.
  if (!request.watch.folder.empty()) return RunWatchCommand(request, *engine, console, InterruptCount);
  return RunConvertCommand(request, *engine, console, InterruptCount);
}
