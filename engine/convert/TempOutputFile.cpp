/*
 * Checks the output's folder and name, then writes under a hidden temporary name beside the final
 * one and renames it only in Commit; the destructor deletes the temporary file unless Commit
 * succeeded. Prepare must run before Path or Commit. Where hard links exist and overwriting is
 * off, Commit links instead of renaming, so a file that appeared meanwhile under the final name is
 * kept.
 */
#include "engine/convert/TempOutputFile.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#if !defined(_WIN32)
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace ff {

namespace {

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool CheckFolderAndName(const fs::path& finalPath, bool overwrite, std::string& error) {
  std::error_code ec;
  // A bare file name lies in the current folder.
  const fs::path folder = finalPath.has_parent_path() ? finalPath.parent_path() : fs::current_path(ec);
  // A name ending in a separator has no file name.
  if (finalPath.filename().empty()) {
    error = "No output file name";
    return false;
  }
  if (!fs::is_directory(folder, ec)) {
    error = "The output folder \"" + Utf8Of(folder) + "\" does not exist";
    return false;
  }
  if (fs::exists(finalPath, ec)) {
    if (fs::is_directory(finalPath, ec)) {
      error = "The output \"" + Utf8Of(finalPath) + "\" is a folder";
      return false;
    }
    if (!overwrite) {
      error = "The output file \"" + Utf8Of(finalPath) + "\" already exists";
      return false;
    }
  }
  return true;
}

// A name that no other conversion of this or another process picks at the same time.
fs::path TempNameFor(const fs::path& finalPath) {
  // Shared by every TempOutputFile in the process, so two names made in the same tick still
  // differ.
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  // For "/out/movie.mp4" this gives "/out/.movie.part<ticks>_<n>.mp4"; the leading dot hides it on
  // Unix-like systems.
  std::string stem = "." + Utf8Of(finalPath.stem()) + ".part" + std::to_string(ticks % 1000000007) + "_" +
                     std::to_string(counter.fetch_add(1));
  // The muxer may look at the extension: keep it.
  return finalPath.parent_path() / PathOf(stem + Utf8Of(finalPath.extension()));
}

}  // namespace

TempOutputFile::~TempOutputFile() {
  // An empty temporary path means Prepare never succeeded, so there is nothing to remove.
  if (committed_ || tempPath_.empty()) return;
  std::error_code ec;
  fs::remove(PathOf(tempPath_), ec);
}

bool TempOutputFile::Prepare(const std::string& finalName, bool overwrite, std::string& error) {
  const fs::path finalPath = PathOf(finalName);
  if (!CheckFolderAndName(finalPath, overwrite, error)) return false;
  std::error_code ec;
  fs::path temp;
  // Picks names until one is free, so an earlier leftover is never overwritten.
  do temp = TempNameFor(finalPath);
  while (fs::exists(temp, ec));
  finalPath_ = finalName;
  tempPath_ = Utf8Of(temp);
  overwrite_ = overwrite;
  return true;
}

bool TempOutputFile::Commit(std::string& error) {
  std::error_code ec;
#if !defined(_WIN32)
  if (!overwrite_) {
    // link() fails when the name exists, so a file made meanwhile under it survives.
    if (::link(tempPath_.c_str(), finalPath_.c_str()) == 0) {
      committed_ = true;
      // The temporary name is only a second link now; removing it leaves the final file in place.
      fs::remove(PathOf(tempPath_), ec);
      return true;
    }
    // Folders without hard links (FAT, some network shares) fall back to a check and a rename.
    if (errno == EEXIST || fs::exists(PathOf(finalPath_), ec)) {
      error = "The output file \"" + finalPath_ + "\" appeared during the conversion: it was not replaced";
      return false;
    }
  }
#endif
  // Reached with overwrite on, on Windows, or when linking failed without a clash; on POSIX,
  // rename replaces an existing file.
  fs::rename(PathOf(tempPath_), PathOf(finalPath_), ec);
  if (ec) {
    error = "Cannot rename the finished output to \"" + finalPath_ + "\": " + ec.message();
    return false;
  }
  committed_ = true;
  return true;
}

bool CheckOutputPath(const std::string& finalName, bool overwrite, std::string& error) {
  const fs::path finalPath = PathOf(finalName);
  if (!CheckFolderAndName(finalPath, overwrite, error)) return false;
  std::error_code ec;
  fs::path probe;
  do probe = TempNameFor(finalPath);
  while (fs::exists(probe, ec));
  {
    // Creating and removing a probe file shows that the folder is writable, which the folder check
    // alone does not.
    std::ofstream file(probe, std::ios::binary);
    if (!file) {
      error = "Cannot write into the output folder of \"" + finalName + "\"";
      return false;
    }
  }
  fs::remove(probe, ec);
  return true;
}

}  // namespace ff
