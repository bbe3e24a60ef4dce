/*
 * Keeps one inotify descriptor, a map from watch descriptor to folder path, and a map of candidate
 * files holding the size and modification time last seen and when they last changed. Start opens
 * the descriptor and watches the root. AddFolder watches a folder and then lists it, going into
 * subfolders when recursive and making each regular file a candidate. Poll drains the events into
 * both maps, and Settled then stats each candidate and hands back, once, those that stayed
 * unchanged long enough. Start must come first; Settled only sees what earlier Poll calls
 * gathered.
 */
#include "cli/FolderWatch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// IN_ONLYDIR makes adding a watch fail on anything but a folder; close-write and attribute events
// count as changes, so a file still being written keeps restarting its clock.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB |
                                   IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Also drops "." and "..", which readdir lists; callers pass only non-empty names.
bool Hidden(const char* name) { return name[0] == '.'; }

std::string Joined(const std::string& folder, const char* name) {
  // Needs a non-empty folder; the root "/" gives "/name", not "//name".
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// Trailing slashes are trimmed so that the root equals the stored folder paths in Poll's root-gone
// test: "/data/in//" becomes "/data/in", while "/" stays.
FolderWatch::FolderWatch(std::string folder, bool recursive, std::set<std::string> skipFolders)
    : root_(std::move(folder)), recursive_(recursive), skip_(std::move(skipFolders)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) close(fd_);
}

bool FolderWatch::Start(std::string& error) {
  // Non-blocking, so Poll's read loop ends once the queue is empty instead of waiting.
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    error = std::string("cannot watch folders: ") + std::strerror(errno);
    return false;
  }
  if (!AddFolder(root_)) {
    error = "cannot watch " + root_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Watches first, then lists: a file created in between is seen twice, never missed.
bool FolderWatch::AddFolder(const std::string& folder) {
  // A skipped folder is neither watched nor listed, so its files never become candidates; the path
  // must match exactly.
  if (skip_.count(folder)) return true;
  const int wd = inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
  if (wd < 0) return false;  // gone already, not ours to read, or no watches left
  // inotify gives an already watched folder its old descriptor, so re-adding it after an overflow
  // overwrites this entry rather than adding a second one.
  folders_[wd] = folder;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be listed stays watched, so its later events still arrive.
  if (!dir) return true;
  while (const dirent* entry = readdir(dir)) {
    if (Hidden(entry->d_name)) continue;
    const std::string path = Joined(folder, entry->d_name);
    struct stat st;
    // stat follows links, so a link counts as whatever it points at.
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // A subfolder that cannot be watched is passed over; only the root's failure reaches Start.
      if (recursive_) AddFolder(path);
    } else if (S_ISREG(st.st_mode)) {
      Touch(path);
    }
  }
  closedir(dir);
  return true;
}

void FolderWatch::Touch(const std::string& path) {
  // A new path gets size -1, so its first look in Settled always counts as a change; a known path
  // keeps its figures and only its clock restarts.
  Candidate& c = candidates_[path];
  c.since = Clock::now();
}

bool FolderWatch::Poll(std::chrono::milliseconds wait, std::string& error) {
  pollfd ready{fd_, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(wait.count())) > 0) {
    // Aligned so the cast below is valid; each event's len includes the padding that keeps the
    // next one aligned.
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Advanced before the event is handled, so every continue moves on to the next event.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          // Events were lost: look at everything again.
          for (const auto& [wd, folder] : std::map<int, std::string>(folders_)) AddFolder(folder);
          continue;
        }
        const auto folder = folders_.find(event->wd);
        if (folder == folders_.end()) continue;
        // Only the root's loss ends the watch; a removed subfolder's watch goes through
        // IN_IGNORED.
        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
          if (folder->second == root_) rootGone_ = true;
          continue;
        }
        if (event->mask & IN_IGNORED) {
          // Dropped so that a watch number inotify hands out again cannot map to the old path.
          folders_.erase(folder);
          continue;
        }
        // Events about the watched folder itself carry no name.
        if (event->len == 0 || Hidden(event->name)) continue;
        const std::string path = Joined(folder->second, event->name);
        if (event->mask & IN_ISDIR) {
          // A folder moved in already has files; AddFolder lists them.
          if (recursive_ && (event->mask & (IN_CREATE | IN_MOVED_TO))) AddFolder(path);
        } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
          // A rename within the folder arrives as IN_MOVED_TO under the new name and is touched in
          // the branch below.
          candidates_.erase(path);
        } else {
          Touch(path);
        }
      }
    }
  }
  // rootGone_ is never reset, so every later Poll fails too.
  if (rootGone_) {
    error = root_ + " is gone";
    return false;
  }
  return true;
}

std::vector<std::string> FolderWatch::Settled(std::chrono::milliseconds settle) {
  std::vector<std::string> settled;
  const auto now = Clock::now();
  for (auto it = candidates_.begin(); it != candidates_.end();) {
    Candidate& c = it->second;
    struct stat st;
    // Gone, or no longer a regular file: dropped without being told.
    if (stat(it->first.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      it = candidates_.erase(it);
      continue;
    }
    const long long modifiedNs =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (st.st_size != c.size || modifiedNs != c.modifiedNs) {
      // Changed since the last look, whether or not an event told of it (a network folder).
      c.size = st.st_size;
      c.modifiedNs = modifiedNs;
      c.since = now;
    } else if (now - c.since >= settle) {
      settled.push_back(it->first);
      // Erased so it is told once; a later event makes it a candidate again with size -1, so it
      // waits a full settle time anew.
      it = candidates_.erase(it);
      continue;
    }
    ++it;
  }
  return settled;
}
