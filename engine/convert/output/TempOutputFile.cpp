/*
 * Writes a conversion's output under a fresh temporary name beside its final path, then moves it
 * to a real name. Prepare checks the folder and name, clears temporaries left by ended processes,
 * picks a free temporary name and registers it for removal on an abrupt end. Commit or KeepPartial
 * then place the file, and each successful placement calls Forget to drop that registration. The
 * destructor deletes the temporary file when it never got a name. CheckOutputPath runs the same
 * checks and proves the folder writable by creating and deleting a probe file.
 */
#include "engine/convert/output/TempOutputFile.h"

#include <filesystem>
#include <fstream>

#include "engine/common/Utf8Path.h"
#include "engine/convert/output/OutputNames.h"
#include "engine/convert/output/TempNames.h"
#include "engine/convert/output/TempRegistry.h"

#if !defined(_WIN32)
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace fs = std::filesystem;

namespace ff {

namespace {

// Tried names before giving up on finding a free one.
constexpr int kMaxNameTries = 10000;

// A bare file name has no parent, so the current folder is used; if current_path fails, an empty
// path comes back and the is_directory check refuses it.
fs::path FolderOf(const fs::path& finalPath) {
  std::error_code ec;
  return finalPath.has_parent_path() ? finalPath.parent_path() : fs::current_path(ec);
}

bool CheckFolderAndName(const fs::path& finalPath, bool overwrite, std::string& error, TMessage* coded) {
  std::error_code ec;
  const fs::path folder = FolderOf(finalPath);
  // Fills the plain text and, when `coded` is given, a code with the path as its argument; returns
  // false so each check can return it directly.
  const auto refuse = [&](std::string text, TMessageCode code, const std::string& arg) {
    error = std::move(text);
    if (coded) *coded = {code, {arg}, {}};
    return false;
  };
  // A path ending in a separator, such as "out/", has an empty file name.
  if (finalPath.filename().empty())
    return refuse("No output file name", TMessageCode::OutputIsFolder, Utf8Of(finalPath));
  if (!fs::is_directory(folder, ec))
    return refuse("The output folder \"" + Utf8Of(folder) + "\" does not exist",
                  TMessageCode::OutputFolderMissing, Utf8Of(folder));
  // Errors from these queries are swallowed into ec, so a path that cannot be queried counts as
  // absent.
  if (fs::exists(finalPath, ec)) {
    if (fs::is_directory(finalPath, ec))
      return refuse("The output \"" + Utf8Of(finalPath) + "\" is a folder", TMessageCode::OutputIsFolder,
                    Utf8Of(finalPath));
    if (!overwrite)
      return refuse("The output file \"" + Utf8Of(finalPath) + "\" already exists",
                    TMessageCode::OutputExists, Utf8Of(finalPath));
  }
  return true;
}

// Compares file identity, so a source spelled differently (relative, absolute, through a link)
// still matches; equivalent yields false when either file is missing.
bool IsUntouchable(const fs::path& path, const CommitRule& rule) {
  if (!rule.untouchable) return false;
  std::error_code ec;
  for (const std::string& file : *rule.untouchable)
    if (fs::equivalent(path, PathOf(file), ec)) return true;
  return false;
}

// Each TempNameFor call returns a different name (its counter grows), so the loop ends at the
// first name not already on disk.
std::string FreshTempName(const fs::path& finalPath) {
  std::error_code ec;
  std::string temp;
  do temp = TempNameFor(Utf8Of(finalPath));
  while (fs::exists(PathOf(temp), ec));
  return temp;
}

}  // namespace

TempOutputFile::~TempOutputFile() {
  // A named file now lives under its new name, and an empty tempPath_ means Prepare never ran;
  // either way there is nothing to delete.
  if (!namedPath_.empty() || tempPath_.empty()) return;
  std::error_code ec;
  fs::remove(PathOf(tempPath_), ec);
  Forget();
}

// UnregisterTemp ignores -1, so calling Forget a second time does nothing.
void TempOutputFile::Forget() {
  UnregisterTemp(registrySlot_);
  registrySlot_ = -1;
}

bool TempOutputFile::Prepare(const std::string& finalName, bool overwrite, std::string& error,
                             TMessage* coded) {
  const fs::path finalPath = PathOf(finalName);
  if (!CheckFolderAndName(finalPath, overwrite, error, coded)) return false;
  removedLeftovers = RemoveLeftoverTemps(Utf8Of(FolderOf(finalPath)));
  finalPath_ = finalName;
  tempPath_ = FreshTempName(finalPath);
  // May return -1 (path too long, slots full); the file is then simply not deleted on an abrupt
  // end.
  registrySlot_ = RegisterTemp(tempPath_);
  return true;
}

// Gives the temporary file `name` unless a file is there; `taken` tells that case from a failure.
bool TempOutputFile::PlaceWithoutReplacing(const std::string& name, bool& taken, std::string& error) {
  taken = false;
  std::error_code ec;
#if !defined(_WIN32)
  // link() fails when the name exists, so a file made under it meanwhile survives.
  if (::link(tempPath_.c_str(), name.c_str()) == 0) {
    namedPath_ = name;
    fs::remove(PathOf(tempPath_), ec);
    Forget();
    return true;
  }
  // Any error other than EEXIST falls through to the check-and-rename path below.
  if (errno == EEXIST) {
    taken = true;
    return false;
  }
  // Folders without hard links (FAT, some network shares) fall back to a check and a rename.
#endif
  // exists() follows links and is false for a dangling one, so is_symlink also counts such a link
  // as taken.
  if (fs::exists(PathOf(name), ec) || fs::is_symlink(PathOf(name), ec)) {
    taken = true;
    return false;
  }
  fs::rename(PathOf(tempPath_), PathOf(name), ec);
  if (ec) {
    error = "Cannot give the output the name \"" + name + "\": " + ec.message();
    return false;
  }
  namedPath_ = name;
  Forget();
  return true;
}

bool TempOutputFile::Commit(const CommitRule& rule, std::string& error) {
  const fs::path finalPath = PathOf(finalPath_);
  std::error_code ec;
  // Replacing skips a batch source and a folder; those cases fall through to non-replacing
  // placement.
  if (rule.replaceExisting && !IsUntouchable(finalPath, rule) && !fs::is_directory(finalPath, ec)) {
    fs::rename(PathOf(tempPath_), finalPath, ec);
    if (ec) {
      error = "Cannot rename the finished output to \"" + finalPath_ + "\": " + ec.message();
      return false;
    }
    namedPath_ = finalPath_;
    Forget();
    return true;
  }
  bool taken = false;
  if (PlaceWithoutReplacing(finalPath_, taken, error)) return true;
  // Continues only while names are taken; a real error stops the loop with the error
  // PlaceWithoutReplacing set.
  for (int n = 1; taken && n <= kMaxNameTries; ++n)
    if (PlaceWithoutReplacing(NumberedOutputName(finalPath_, rule.fileExt, n), taken, error)) return true;
  if (taken) error = "No free name for the output beside \"" + finalPath_ + "\"";
  return false;
}

bool TempOutputFile::KeepPartial(std::string& error) {
  bool taken = true;
  // taken starts true so the loop runs, and the unnumbered name is never tried: the first
  // candidate is partial name 1.
  for (int n = 1; taken && n <= kMaxNameTries; ++n)
    if (PlaceWithoutReplacing(PartialOutputName(finalPath_, n), taken, error)) return true;
  if (taken) error = "No free name for the stopped output beside \"" + finalPath_ + "\"";
  return false;
}

bool CheckOutputPath(const std::string& finalName, bool overwrite, std::string& error, TMessage* coded) {
  const fs::path finalPath = PathOf(finalName);
  if (!CheckFolderAndName(finalPath, overwrite, error, coded)) return false;
  const fs::path probe = PathOf(FreshTempName(finalPath));
  {
    // ofstream reports no reason, so errno is cleared first and read after the failure; a zero
    // errno gives a message without a reason.
    errno = 0;
    std::ofstream file(probe, std::ios::binary);
    if (!file) {
      const std::string reason = errno != 0 ? std::strerror(errno) : std::string();
      error = "Cannot write into the output folder of \"" + finalName + "\"" +
              (reason.empty() ? "" : ": " + reason);
      if (coded) *coded = {TMessageCode::OutputFolderUnwritable, {finalName}, reason};
      return false;
    }
  }
  std::error_code ec;
  // The probe was never registered, so it is deleted here; a failed removal is ignored.
  fs::remove(probe, ec);
  return true;
}

}  // namespace ff
