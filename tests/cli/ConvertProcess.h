#pragma once
// brelvane-convert run as a process by the tests: to the end with its output read, or as a child
// that the test can signal while it runs.

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A shell word that stands for `s` as it is.
std::string Quoted(const std::string& s);
// Runs brelvane-convert with `args` to its end.
ProcessRun Convert(const std::vector<std::string>& args);
// An empty folder of this name in the test clips' folder, ending in "/".
std::string FreshFolder(const std::string& name);
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& text);

// brelvane-convert as a child process that the test can signal; killed, if still running, when
// it goes. Its standard output and error go to files named after `name`.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args, const std::string& name = "child");
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  void Signal(int signalNumber) const;
  // The exit status, or 128 + the signal that ended it.
  int Wait();
  std::string Out() const { return ReadAll(out_); }
  std::string Err() const { return ReadAll(err_); }
  // True once `text` shows in what the program wrote to stderr, within 60 s.
  bool WaitForMessage(const std::string& text) const;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string out_, err_;
};
