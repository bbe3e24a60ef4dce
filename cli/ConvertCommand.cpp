/*
 * Runs one conversion. AddTasks turns the files into tasks, and a usage error stops the run with
 * status 2 before anything converts. A dry run only records the tasks; otherwise BatchRunner
 * converts them and the report gets the end counts.
 */
#include "cli/ConvertCommand.h"

#include <vector>

#include "cli/Batch.h"

int RunConvertCommand(const CliRequest& request, IMediaEngine& engine, const ConsoleOutput& console,
                      const std::function<int()>& interrupts) {
  const std::unique_ptr<RunReport> report = request.json ? MakeJsonReport(console) : MakeTextReport(console);
  std::string usageError;
  NamingContext naming{RegularFileExists, SourceNames(request.files)};
  AddSettings settings;
  if (request.dryRun) settings.records = &console.results;
  TaskQueue tasks = AddTasks(request, request.files, naming, engine, *report, settings, usageError);
  if (!usageError.empty()) {
    console.messages << "brelvane-convert: " << usageError << '\n';
    return 2;
  }
  if (request.dryRun) {
    for (const ListedTask& t : tasks.Tasks())
      if (t.state == TTaskState::Failed) return 1;
    return 0;
  }
  BatchRunner(engine, request, *report).Convert(tasks, interrupts);
  report->BatchEnded(tasks);

  RunCounts counts;
  for (const ListedTask& t : tasks.Tasks()) counts.Count(t.state);
  report->RunEnded(counts);
  // Only Done counts as converted, so any failed, stopped or never-started task gives status 1.
  return counts.converted == tasks.Count() ? 0 : 1;
}
