/*
 * Makes small media fixtures by running the ffmpeg command line through the shell, writing into
 * one temporary folder shared by the whole process. Folder creates that folder on first use as a
 * function-local static, and its destructor deletes the folder and its contents when the process
 * exits normally. Make runs under one mutex and caches each path by clip name, so each name is
 * made at most once per process, even across threads. The named clip functions only pass fixed
 * lavfi generator arguments to Make. TemporaryOutputs is separate: it lists tagged hidden files in
 * any folder.
 */
#include "tests/support/MediaClips.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace testclips {

namespace {

struct TempFolder {
  std::string path;
  TempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, which works because a std::string's data() is
    // writable since C++17.
    std::string tmpl = (std::filesystem::temp_directory_path() / "brelvane-clips-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    // The trailing slash lets callers append a file name directly.
    path = tmpl + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Wraps a string in POSIX shell single quotes. An embedded quote closes the quoting, adds an
// escaped quote and reopens it, so "it's" becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

const std::string& Folder() {
  static TempFolder folder;
  return folder.path;
}

// The cache key is the name alone, so a later call with the same name but other args returns the
// first file without running ffmpeg.
std::string Make(const std::string& name, const std::string& args) {
  static std::mutex mutex;
  static std::map<std::string, std::string> made;
  std::lock_guard lock(mutex);
  if (auto it = made.find(name); it != made.end()) return it->second;
  const std::string path = Folder() + name;
  // Only the output path is quoted, and args reach the shell as written. This is why Surround
  // wraps its -af filter in single quotes: unquoted, '|' would start a pipe.
  const std::string command = "ffmpeg -nostdin -y -hide_banner -loglevel error " + args + " " + quote(path);
  // On failure nothing is cached, so the next call with that name runs ffmpeg again.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + command);
  made[name] = path;
  return path;
}

std::string VideoWithAudio() {
  return Make("av.mp4",
              "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i "
              "sine=frequency=440:sample_rate=44100:duration=1 "
              "-ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest");
}

std::string OddVideo() {
  return Make(
      "odd.avi",
      "-f lavfi -i testsrc=size=161x121:rate=15:duration=1 -f lavfi -i sine=sample_rate=22050:duration=1 "
      "-ac 1 -c:v mpeg4 -c:a libmp3lame -shortest");
}

std::string Surround() {
  return Make(
      "surround.mkv",
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=sample_rate=48000:duration=1 "
      "-af 'pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0' -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
      "-c:a ac3 -shortest");
}

std::string AudioOnly() {
  return Make("tone.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2");
}

std::string StillImage() { return Make("still.png", "-f lavfi -i testsrc=size=160x120:rate=1 -frames:v 1"); }

std::vector<std::string> TemporaryOutputs(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Matches a name that starts with a dot and also contains ".brelvane-". For example,
    // ".clip.brelvane-1" matches, but "clip.brelvane-1" does not. The order follows directory
    // iteration, which is unspecified.
    if (name[0] == '.' && name.find(".brelvane-") != std::string::npos) names.push_back(name);
  }
  return names;
}

}  // namespace testclips
