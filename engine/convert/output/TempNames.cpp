#include "engine/convert/output/TempNames.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/common/Utf8Path.h"
#include "engine/convert/output/OutputNames.h"

#if !defined(_WIN32)
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace fs = std::filesystem;

namespace ff {

namespace {

constexpr std::string_view kMarker = ".brelvane-";
constexpr std::string_view kPartEnd = ".part";
// A longer extension is left out of the temporary name; the muxer is always named, not guessed.
constexpr size_t kMaxKeptExtensionBytes = 32;

std::string HostHash() {
  char host[256] = {};
#if !defined(_WIN32)
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
#endif
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char* c = host; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

// The start time of a process in clock ticks since boot, from /proc; 0 when unknown.
uint64_t ProcessStartTicks(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!stat || !std::getline(stat, text)) return 0;
  // The command name in parentheses may hold blanks; the fields after it are plain.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  // After the name: state is field 3, starttime field 22.
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return 0;
  try {
    return std::stoull(field);
  } catch (...) {
    return 0;
  }
}

struct Owner {
  std::string host;
  long pid = 0;
  uint64_t start = 0;
};

const Owner& Self() {
  static const Owner self = [] {
    Owner o;
    o.host = HostHash();
#if !defined(_WIN32)
    o.pid = static_cast<long>(getpid());
#endif
    o.start = ProcessStartTicks(o.pid);
    return o;
  }();
  return self;
}

bool AllDigits(std::string_view text) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Takes the text up to the next "-" off `rest`.
std::string_view TakeField(std::string_view& rest) {
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view field = rest.substr(0, dash);
  rest.remove_prefix(dash + 1);
  return field;
}

bool ParseTempName(std::string_view name, Owner& owner) {
  if (name.empty() || name[0] != '.') return false;
  const size_t marker = name.rfind(kMarker);
  if (marker == std::string_view::npos || marker == 0) return false;
  std::string_view rest = name.substr(marker + kMarker.size());
  const std::string_view host = TakeField(rest);
  const std::string_view pid = TakeField(rest);
  const std::string_view start = TakeField(rest);
  const size_t partEnd = rest.find(kPartEnd);
  if (host.size() != 8 || !AllDigits(pid) || !AllDigits(start) || partEnd == std::string_view::npos)
    return false;
  if (!AllDigits(rest.substr(0, partEnd))) return false;
  const std::string_view extension = rest.substr(partEnd + kPartEnd.size());
  if (!extension.empty() && extension[0] != '.') return false;
  for (char c : host)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  owner.host = std::string(host);
  try {
    owner.pid = std::stol(std::string(pid));
    owner.start = std::stoull(std::string(start));
  } catch (...) {
    return false;
  }
  return owner.pid > 0;
}

bool OwnerRuns(const Owner& owner) {
#if defined(_WIN32)
  (void)owner;
  return true;  // no way to tell here: keep the file
#else
  if (owner.pid == Self().pid) return owner.start == Self().start || Self().start == 0;
  const bool procKnown = ProcessStartTicks(Self().pid) != 0;
  if (procKnown && owner.start != 0) {
    // Gone, or its id now belongs to a process that started at another time. A process whose
    // entry cannot be read (a confined conversion sees only its own) is asked below instead.
    const uint64_t start = ProcessStartTicks(owner.pid);
    if (start != 0) return start == owner.start;
  }
  return ::kill(static_cast<pid_t>(owner.pid), 0) == 0 || errno == EPERM;
#endif
}

}  // namespace

std::string TempNameFor(const std::string& finalPath) {
  static std::atomic<unsigned> counter{0};
  const fs::path path = PathOf(finalPath);
  std::string extension = Utf8Of(path.extension());
  if (extension.size() > kMaxKeptExtensionBytes) extension.clear();
  const Owner& self = Self();
  const std::string tag = std::string(kMarker) + self.host + "-" + std::to_string(self.pid) + "-" +
                          std::to_string(self.start) + "-" + std::to_string(counter.fetch_add(1)) +
                          std::string(kPartEnd) + extension;
  const std::string name = FittedName("." + Utf8Of(path.stem()), tag, "");
  return Utf8Of(path.parent_path() / PathOf(name));
}

bool IsDeadOwnersTempName(const std::string& name) {
  Owner owner;
  return ParseTempName(name, owner) && owner.host == Self().host && !OwnerRuns(owner);
}

std::vector<std::string> RemoveLeftoverTemps(const std::string& folder) {
  std::vector<std::string> removed;
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::current_path(ec) : PathOf(folder);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8Of(it->path().filename());
    if (name.empty() || name[0] != '.' || name.find(kMarker) == std::string::npos) continue;
    std::error_code statError;
    if (!it->is_regular_file(statError) || it->is_symlink(statError)) continue;
    if (!IsDeadOwnersTempName(name)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) removed.push_back(Utf8Of(it->path()));
  }
  return removed;
}

}  // namespace ff
