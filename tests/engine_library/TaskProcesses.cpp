/*
 * Locates the process converting each engine task. It hands the engine a private temporary folder
 * through an environment variable, then polls that folder for a per-task pid file. Processes are
 * examined through /proc/<pid>/stat. NoteTaskProcesses has to run first, so that the folder is
 * empty and the variable is set before the workers read it.
 */
#include "tests/engine_library/TaskProcesses.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace enginetest {

namespace {

const std::string& PidFolder() {
  static const std::string folder = [] {
    // mkdtemp replaces the trailing XXXXXX in place with a unique name, so the buffer is passed as
    // writable data.
    std::string pattern = (std::filesystem::temp_directory_path() / "brelvane-pids-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern;
  }();
  return folder;
}

}  // namespace

void NoteTaskProcesses() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(PidFolder(), ec))
    std::filesystem::remove(entry.path(), ec);
  setenv("BRELVANE_TEST_WORKER_PIDS", PidFolder().c_str(), 1);
}

pid_t TaskProcess(int index, std::chrono::seconds timeout) {
  const std::string name = PidFolder() + "/task-" + std::to_string(index) + ".pid";
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The do-while reads the file at least once, even with a zero timeout, and retries every 5 ms
  // until the deadline.
  do {
    std::ifstream file(name);
    long pid = 0;
    if (file >> pid && pid > 0) return static_cast<pid_t>(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
  return -1;
}

std::vector<std::string> ProcessStat(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return {};
  // rfind is used for the closing parenthesis because the process name inside the parentheses may
  // itself contain ')'.
  const size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return {};
  // Element 0 is a blank so that indexes match proc(5)'s numbering from 1. open - 1 drops the
  // space before '(' from the pid field.
  std::vector<std::string> fields{"", text.substr(0, open - 1), text.substr(open + 1, close - open - 1)};
  std::istringstream rest(text.substr(close + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

bool ProcessRuns(pid_t pid) {
  const std::vector<std::string> stat = ProcessStat(pid);
  // Field 3 is the process state; Z (zombie) and X (dead) count as not running.
  return stat.size() > 3 && stat[3] != "Z" && stat[3] != "X";
}

}  // namespace enginetest
