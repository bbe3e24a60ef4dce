#pragma once
// The output is written under a temporary name in its own folder (see TempNames.h) and only gets
// a real name when it is closed, so that a failure never leaves a half-written file under the
// output's name nor destroys an existing one. The temporary file is removed unless it was given a
// name. While it exists, its path is registered for a process that must end at once.
//
// One conversion's object; not shared between threads.

#include <string>
#include <vector>

#include "engine/api/Message.h"

namespace ff {

// What the end of a finished conversion may do to a file found under the output's name.
struct CommitRule {
  bool replaceExisting = false;  // the user asked for it to be replaced
  std::string fileExt;           // the record's suffix, kept by a "_(new_N)" name
  // Files that are never replaced whatever the rule says (the batch's sources).
  const std::vector<std::string>* untouchable = nullptr;
};

class TempOutputFile {
 public:
  TempOutputFile() = default;
  ~TempOutputFile();
  TempOutputFile(const TempOutputFile&) = delete;
  TempOutputFile& operator=(const TempOutputFile&) = delete;

  // Chooses a free temporary name beside finalName and removes the temporary files that ended
  // processes left in that folder (their paths in removedLeftovers). False with `error` when the
  // folder is missing or finalName exists and may not be replaced (`coded`, when given, gets it
  // as a code).
  bool Prepare(const std::string& finalName, bool overwrite, std::string& error, TMessage* coded = nullptr);
  const std::string& Path() const { return tempPath_; }

  // Gives the finished file its name. A file found under it is replaced only when the rule allows
  // it; otherwise the output takes the next free "_(new_N)" name, so nothing is ever lost.
  bool Commit(const CommitRule& rule, std::string& error);
  // Keeps a stopped conversion's file under the first free "_(partial)" name; replaces nothing.
  bool KeepPartial(std::string& error);
  // Where the file went; empty until Commit or KeepPartial succeeded.
  const std::string& NamedPath() const { return namedPath_; }

  std::vector<std::string> removedLeftovers;

 private:
  bool PlaceWithoutReplacing(const std::string& name, bool& taken, std::string& error);
  void Forget();

  std::string finalPath_;
  std::string tempPath_;
  std::string namedPath_;
  int registrySlot_ = -1;
};

// The checks of Prepare without keeping anything: the folder exists and a file can be created
// in it; an existing output only with overwrite. `coded`, when given, gets a refusal as a code.
bool CheckOutputPath(const std::string& finalName, bool overwrite, std::string& error,
                     TMessage* coded = nullptr);

}  // namespace ff
