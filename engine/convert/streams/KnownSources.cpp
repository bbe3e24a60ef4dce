/*
 * Keeps what openings of sources found, keyed by file name, and returns it only while a new stat
 * of the file equals the stamp stored with it. Remember and Find share the map and its age queue
 * under one mutex; Remember needs a stamp taken before the file was opened.
 */
#include "engine/convert/streams/KnownSources.h"

#include <sys/stat.h>

#include <algorithm>

namespace ff {

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  constexpr int64_t kNs = 1000000000;
  FileStamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  // Seconds and nanoseconds become one count, so 5 s and 200 ns give 5000000200.
  stamp.modifiedNs = int64_t{st.st_mtim.tv_sec} * kNs + st.st_mtim.tv_nsec;
  stamp.changedNs = int64_t{st.st_ctim.tv_sec} * kNs + st.st_ctim.tv_nsec;
  return stamp;
}

void KnownSources::Remember(const std::string& fileName, const FileStamp& stamp, const KnownSource& source) {
  std::lock_guard lock(mutex_);
  const auto [entry, added] = entries_.insert_or_assign(fileName, Entry{stamp, source});
  // A file remembered again moves to the back of the queue; entries_ and order_ hold the same
  // names.
  if (!added) order_.erase(std::find(order_.begin(), order_.end(), fileName));
  order_.push_back(fileName);
  if (order_.size() > kMaxEntries) {
    entries_.erase(order_.front());
    order_.pop_front();
  }
}

std::optional<KnownSource> KnownSources::Find(const std::string& fileName) const {
  const std::optional<FileStamp> now = StampOf(fileName);
  // Stamped outside the lock; a file that is gone or not regular finds nothing.
  if (!now) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto entry = entries_.find(fileName);
  if (entry == entries_.end() || !(entry->second.stamp == *now)) return std::nullopt;
  return entry->second.source;
}

}  // namespace ff
