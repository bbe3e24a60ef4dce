#pragma once
// The output is written under a temporary name in its own folder and only renamed to its real
// name when it is complete, so that a failure never leaves a half-written file under that name
// nor destroys an existing one. The temporary file is removed unless Commit succeeded.

#include <string>

namespace ff {

class TempOutputFile {
 public:
  TempOutputFile() = default;
  ~TempOutputFile();
  TempOutputFile(const TempOutputFile&) = delete;
  TempOutputFile& operator=(const TempOutputFile&) = delete;

  // Chooses a free temporary name beside finalName. False with `error` when the folder is
  // missing or finalName exists and may not be replaced.
  bool Prepare(const std::string& finalName, bool overwrite, std::string& error);
  const std::string& Path() const { return tempPath_; }
  // Renames the temporary file to the final name; replaces an existing file only when Prepare was
  // told it may (a file that appeared under that name during the conversion is never replaced).
  bool Commit(std::string& error);

 private:
  std::string finalPath_;
  std::string tempPath_;
  bool overwrite_ = false;
  bool committed_ = false;
};

// The checks of Prepare without keeping anything: the folder exists and a file can be created
// in it; an existing output only with overwrite.
bool CheckOutputPath(const std::string& finalName, bool overwrite, std::string& error);

}  // namespace ff
