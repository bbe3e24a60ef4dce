#pragma once
// The files of a folder (and of its subfolders, when recursive) that are new or have changed, told
// once each has stopped changing: its size and modification time have stayed the same, and no
// write has been seen, for the settle time. Linux's inotify; a folder created later is watched as
// soon as it is seen, and the files already in it are taken too. Hidden files and folders (a name
// starting with ".") are never told: temporary files, ours and other programs', are named so.
//
// Not thread-safe: one thread calls everything. Owns its inotify descriptor.

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

class FolderWatch {
 public:
  // folder: an absolute path. skipFolders: absolute folders never watched (an output folder inside
  // the watched one).
  FolderWatch(std::string folder, bool recursive, std::set<std::string> skipFolders);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Starts watching; every file already there counts as new. False with `error` set when the
  // folder cannot be watched.
  bool Start(std::string& error);
  // Reads what has happened, waiting up to `wait` for it. False with `error` set once the watched
  // folder itself is gone.
  bool Poll(std::chrono::milliseconds wait, std::string& error);
  // The files that have now stayed unchanged for `settle`; each is told once per change.
  std::vector<std::string> Settled(std::chrono::milliseconds settle);

 private:
  using Clock = std::chrono::steady_clock;
  struct Candidate {
    long long size = -1;
    long long modifiedNs = -1;
    Clock::time_point since;  // of the last change seen
  };

  bool AddFolder(const std::string& folder);
  void Touch(const std::string& path);

  std::string root_;
  bool recursive_;
  std::set<std::string> skip_;
  int fd_ = -1;
  std::map<int, std::string> folders_;  // by watch descriptor
  std::map<std::string, Candidate> candidates_;
  bool rootGone_ = false;
};
