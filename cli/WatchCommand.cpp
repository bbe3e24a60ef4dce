/*
 * Watches a folder and, each time files settle, converts them as one batch. A WatchState file
 * records which source versions were converted or failed and which files are outputs, so that none
 * of them is taken again. The loop waits up to 250 ms for events, converts, and ends on a stop
 * request or when the folder is gone. Only a start that fails or a vanished folder gives status 1.
 */
#include "cli/WatchCommand.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include "builder/Choices.h"
#include "builder/OutputNaming.h"
#include "cli/Batch.h"
#include "cli/FolderWatch.h"
#include "cli/WatchState.h"

namespace {

std::string AbsoluteFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error code is ignored; lexically_normal removes "." and ".." parts, and u8path reads the
  // folder as UTF-8 bytes.
  const std::u8string text = fs::absolute(fs::u8path(folder), ec).lexically_normal().u8string();
  std::string path(text.begin(), text.end());
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool IsPartialOutputName(const std::string& path) {
  const std::string_view stem = FileNameWithoutExtension(path);
  const size_t tag = stem.rfind("_(partial");
  // "clip_(partial)" and "clip_(partial_2)" match; "clip_(partial_x)" and "clip_(partial_)" do
  // not.
  if (tag == std::string_view::npos || stem.back() != ')') return false;
  // 9 is the length of "_(partial"; 10 adds the closing ")".
  const std::string_view rest = stem.substr(tag + 9, stem.size() - tag - 10);  // between the tag and ")"
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest[0] != '_') return false;
  return rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

int RunWatchCommand(const CliRequest& request, IMediaEngine& engine, const ConsoleOutput& console,
                    const std::function<int()>& interrupts) {
  const std::string folder = AbsoluteFolder(request.watch.folder);
  const bool besideSources = request.dialog.outPath == choices::kSameAsInput;
  const std::string outFolder = besideSources ? std::string() : AbsoluteFolder(request.dialog.outPath);

  std::string error;
  WatchState state;
  // The path depends on both folders, so each pairing keeps its own record.
  const std::string statePath = WatchState::PathFor(folder, outFolder, error);
  if (statePath.empty() || !state.Open(statePath, error)) {
    console.messages << "brelvane-convert: " << error << '\n';
    return 1;
  }
  // An output folder inside the watched one holds only what we write.
  FolderWatch watch(folder, request.watch.recursive,
                    {outFolder, std::filesystem::path(statePath).parent_path().string()});
  if (!watch.Start(error)) {
    console.messages << "brelvane-convert: " << error << '\n';
    return 1;
  }

  const std::unique_ptr<RunReport> report = request.json ? MakeJsonReport(console) : MakeTextReport(console);
  report->Note("Watching " + folder + (request.watch.recursive ? " and its subfolders" : "") +
               "; what is converted is remembered in " + statePath + ". Ctrl-C stops.");
  BatchRunner runner(engine, request, *report);
  const std::chrono::milliseconds settle(request.watch.settleMs);
  RunCounts counts;
  int status = 0;
  bool folderGone = false;
  // Passed to the runner so that events keep being drained during a long conversion, without
  // waiting, and a vanished folder is noticed then too.
  const auto watchMeanwhile = [&] {
    folderGone = folderGone || !watch.Poll(std::chrono::milliseconds(0), error);
  };
  while (interrupts() == 0 && !folderGone) {
    // The 250 ms wait bounds how late a stop request is seen.
    folderGone = !watch.Poll(std::chrono::milliseconds(250), error);
    std::vector<std::string> files;
    std::map<std::string, FileVersion> versions;
    for (const std::string& path : watch.Settled(settle)) {
      // Outputs, ours and partial ones, never become sources.
      if (state.IsOutput(path) || IsPartialOutputName(path)) continue;
      const FileVersion version = VersionOf(path);
      // A size below zero means the file could not be read; Done means this version was already
      // handled.
      if (version.size < 0 || state.Done(path, version)) continue;
      files.push_back(path);
      versions[path] = version;
    }
    if (files.empty()) continue;

    // Each batch is a fresh list: its outputs are named as a list of these files would name them.
    engine.ClearInputFiles();
    NamingContext naming{RegularFileExists, SourceNames(files)};
    AddSettings settings;
    settings.clipFailsTheFile = true;
    std::string usageError;
    TaskQueue tasks = AddTasks(request, files, naming, engine, *report, settings, usageError);
    for (const ListedTask& t : tasks.Tasks())
      if (t.state == TTaskState::Waiting && t.task.index >= 0) state.NoteOutput(t.outputFile);
    runner.Convert(tasks, interrupts, watchMeanwhile);
    for (const ListedTask& t : tasks.Tasks()) {
      // A stopped or unstarted file is taken again by the next run.
      const std::string& source = t.task.input.FileName;
      if (t.state == TTaskState::Done) {
        state.NoteOutput(t.outputFile);
        state.Record(source, versions[source], true, t.outputFile, {});
      } else if (t.state == TTaskState::Failed) {
        // A failure is recorded with its version too, so the file is taken again only once it
        // changes.
        state.Record(source, versions[source], false, {}, t.failure);
      }
      counts.Count(t.state);
    }
    report->BatchEnded(tasks);
  }
  if (folderGone) {
    report->Note("brelvane-convert: " + error);
    status = 1;
  }
  report->RunEnded(counts);
  return status;
}
