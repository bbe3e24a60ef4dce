/*
 * Remembers across runs which versions of watched sources were converted or failed, and which
 * files are outputs, in an append-only file of JSON lines. PathFor names the file, and Open must
 * run before Done, IsOutput or Record, since Open fills the map and set and keeps the path that
 * Record appends to. Every lookup goes through Key, so names read back from the file and names met
 * live compare alike.
 */
#include "cli/WatchState.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/JsonLine.h"

namespace {

// FNV-1a: a short, stable name for the folders' state file.
std::string HashText(const std::string& text) {
  uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (int shift = 60; shift >= 0; shift -= 4) hex += digits[(hash >> shift) & 15];
  return hex;
}

// Names as the state file holds them (see JsonLine: invalid UTF-8 replaced), so that a name is
// found again after a restart whatever its bytes.
std::string Key(const std::string& path) { return nlohmann::json::parse(JsonLine(path)).get<std::string>(); }

}  // namespace

FileVersion VersionOf(const std::string& path) {
  struct stat st;
  // A missing or unreadable file gives the default version, with size and time both -1.
  if (stat(path.c_str(), &st) != 0) return {};
  // The time is in whole nanoseconds: 2 s and 500 ns give 2000000500.
  return {static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

std::string WatchState::PathFor(const std::string& folder, const std::string& outFolder, std::string& error) {
  std::string base;
  // A relative XDG_STATE_HOME or HOME is ignored, as if it were unset.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
    base = state;
  else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    base = std::string(home) + "/.local/state";
  if (base.empty()) {
    error = "no folder for the watch's state: set XDG_STATE_HOME or HOME";
    return {};
  }
  // The newline keeps apart pairs that would otherwise join into the same text, such as folder /a
  // with output /b and folder /a/b with outputs beside the sources.
  return base + "/brelvane/watch-" + HashText(folder + '\n' + outFolder) + ".jsonl";
}

bool WatchState::Open(const std::string& path, std::string& error) {
  path_ = path;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    error = "cannot make the folder of " + path + ": " + ec.message();
    return false;
  }
  // A missing file leaves both containers empty.
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // No exception is thrown: a broken line parses as discarded and is skipped by the check below.
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object() || !entry.contains("source") || !entry["source"].is_string()) continue;
    // A later line for the same source replaces an earlier one, so the last recorded end counts.
    done_[entry["source"].get<std::string>()] = {entry.value("size", -1LL), entry.value("modified_ns", -1LL)};
    if (entry.contains("output") && entry["output"].is_string())
      outputs_.insert(entry["output"].get<std::string>());
  }
  // Opening for append creates the file when it is absent, without cutting it short, and shows
  // that it can be written.
  std::ofstream touch(path, std::ios::app);
  if (!touch) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool WatchState::Done(const std::string& source, const FileVersion& version) const {
  const auto found = done_.find(Key(source));
  return found != done_.end() && found->second == version;
}

bool WatchState::IsOutput(const std::string& path) const { return outputs_.count(Key(path)) != 0; }

void WatchState::NoteOutput(const std::string& path) { outputs_.insert(Key(path)); }

void WatchState::Record(const std::string& source, const FileVersion& version, bool converted,
                        const std::string& output, const std::string& error) {
  done_[Key(source)] = version;
  nlohmann::ordered_json entry = {{"source", source},
                                  {"size", version.size},
                                  {"modified_ns", version.modifiedNs},
                                  {"state", converted ? "converted" : "failed"}};
  if (converted) {
    entry["output"] = output;
    outputs_.insert(Key(output));
  } else {
    entry["error"] = error;
  }
  // Each end is flushed as its own line, so a stop loses no earlier record.
  std::ofstream(path_, std::ios::app) << JsonLine(entry) << '\n' << std::flush;
}
