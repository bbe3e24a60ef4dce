#pragma once
// What openings of sources found out, by file, so that the checks made when a task is added need
// not open again a source that the probe has just read. An entry holds only while its file is
// unchanged: the same device, inode, size, modification and change times as before it was opened.
//
// Threading: any thread; the probe may read a batch of sources on a worker thread.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/convert/streams/InputSource.h"

namespace ff {

// What a file looked like on disk at one moment; equal stamps mean an unchanged file.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; nothing for anything else or when it cannot be read.
std::optional<FileStamp> StampOf(const std::string& path);

// What an opening with format detection found.
struct KnownSource {
  std::string formatName;  // the demuxer's name
  StreamChoice streams;    // video and audio as a conversion picks them
};

class KnownSources {
 public:
  // stamp: taken before the file was opened, so that a change made while it was read shows.
  void Remember(const std::string& fileName, const FileStamp& stamp, const KnownSource& source);
  // What was found of the file, when it is unchanged since.
  std::optional<KnownSource> Find(const std::string& fileName) const;

 private:
  static constexpr size_t kMaxEntries = 4096;  // the oldest are forgotten beyond this

  struct Entry {
    FileStamp stamp;
    KnownSource source;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::deque<std::string> order_;  // file names, oldest first
};

}  // namespace ff
