#pragma once
// What the conversions of a watched folder have done, kept across runs so that a restart converts
// only what is new: a file of JSON lines under $XDG_STATE_HOME/brelvane/ (~/.local/state/brelvane/),
// one line per source that was converted or that failed, appended as each ends:
//   {"source":"/abs/a.mp4","size":123,"modified_ns":..,"state":"converted","output":"/abs/a_(new).avi"}
// A source counts as done while its size and modification time are those recorded; a failed one
// is not tried again until it changes. The outputs recorded are never taken as sources.
//
// Not thread-safe: one thread calls everything.

#include <map>
#include <set>
#include <string>

// A version of a file: it is another once either changes.
struct FileVersion {
  long long size = -1;
  long long modifiedNs = -1;
  bool operator==(const FileVersion&) const = default;
};

// The version of the file at `path` now; size -1 when it cannot be read.
FileVersion VersionOf(const std::string& path);

class WatchState {
 public:
  // The state file of a watch of `folder` into `outFolder` (both absolute; outFolder empty when
  // the outputs go beside the sources). Empty with `error` set when no state folder is known.
  static std::string PathFor(const std::string& folder, const std::string& outFolder, std::string& error);

  // Reads what earlier runs recorded (a line cut short by a crash is passed over) and makes the
  // folder. False with `error` set when the file cannot be made.
  bool Open(const std::string& path, std::string& error);
  const std::string& Path() const { return path_; }

  // This version of the source has been converted, or has failed, before.
  bool Done(const std::string& source, const FileVersion& version) const;
  // A file this watch has written, or is about to write.
  bool IsOutput(const std::string& path) const;
  void NoteOutput(const std::string& path);
  // Writes the end of a source: converted (with the output kept) or failed (with its message).
  void Record(const std::string& source, const FileVersion& version, bool converted,
              const std::string& output, const std::string& error);

 private:
  std::string path_;
  std::map<std::string, FileVersion> done_;
  std::set<std::string> outputs_;
};
