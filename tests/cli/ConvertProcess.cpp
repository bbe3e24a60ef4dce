/*
 * Runs brelvane-convert as a process for the tests, in one of two ways. Convert runs it through
 * the shell with popen, reads its stdout and collects its stderr from a file. Child forks and
 * execs it, sending both streams to files that Out, Err and WaitForMessage re-read. Child keeps
 * the exit status once Wait has reaped it; a child that was never reaped is killed and reaped on
 * destruction.
 */
#include "tests/cli/ConvertProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/MediaClips.h"

namespace fs = std::filesystem;

// Each embedded quote closes the quoting, adds an escaped quote and reopens it, so a'b becomes
// 'a'\''b'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

ProcessRun Convert(const std::vector<std::string>& args) {
  const std::string errFile = testclips::Folder() + "cli_stderr.txt";
  std::string command = Quoted(BRELVANE_CONVERT_EXE);
  for (const auto& a : args) command += " " + Quoted(a);
  // popen only captures stdout, so stderr goes to a file that is read after pclose, once the
  // program has ended.
  command += " 2>" + Quoted(errFile);
  ProcessRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // If popen fails, status stays -1 and out and err stay empty.
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int wait = pclose(pipe);
  // A signal-ended run gives -1 here, unlike Child::Wait.
  run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  run.err = ReadAll(errFile);
  return run;
}

std::string FreshFolder(const std::string& name) {
  const std::string folder = testclips::Folder() + name + "/";
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Child::Child(const std::vector<std::string>& args, const std::string& name) {
  out_ = testclips::Folder() + name + "_stdout.txt";
  err_ = testclips::Folder() + name + "_stderr.txt";
  pid_ = fork();
  // In the child, _exit(127) reports a failed execv without running the parent's destructors or
  // atexit handlers.
  if (pid_ == 0) {
    const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(BRELVANE_CONVERT_EXE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(BRELVANE_CONVERT_EXE, argv.data());
    _exit(127);
  }
}

Child::~Child() {
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

void Child::Signal(int signalNumber) const { kill(pid_, signalNumber); }

int Child::Wait() {
  if (status_ >= 0) return status_;
  int wait = 0;
  waitpid(pid_, &wait, 0);
  // For example, SIGKILL (9) gives 137 and SIGINT (2) gives 130.
  status_ = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
  return status_;
}

bool Child::WaitForMessage(const std::string& text) const {
  // 30000 polls 2 ms apart make the 60 s bound, not counting the file reads.
  for (int i = 0; i < 30000; ++i) {
    if (Err().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}
