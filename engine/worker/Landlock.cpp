#include "engine/worker/Landlock.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/common/LeakCheck.h"

namespace worker {

namespace {

namespace fs = std::filesystem;

// The rights of the first Landlock version, which every kernel that has Landlock knows. Execution
// is left alone (it reads nothing that the read rules do not already allow), and so are the later
// versions' rights: renames across folders stay refused, and a conversion renames only within its
// output folder.
constexpr __u64 kReadFile = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr __u64 kReadDir = LANDLOCK_ACCESS_FS_READ_DIR;
constexpr __u64 kRead = kReadFile | kReadDir;
constexpr __u64 kWrite =
    kRead | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_REMOVE_FILE;
constexpr __u64 kHandled = kWrite | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                           LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_SOCK |
                           LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                           LANDLOCK_ACCESS_FS_MAKE_SYM;

std::string Folder(const std::string& file) {
  const fs::path path(file);
  return path.has_parent_path() ? path.parent_path().string() : std::string(".");
}

std::string Env(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

class Ruleset {
 public:
  explicit Ruleset(int fd) : fd_(fd) {}
  ~Ruleset() {
    if (fd_ >= 0) ::close(fd_);
  }
  Ruleset(const Ruleset&) = delete;
  Ruleset& operator=(const Ruleset&) = delete;

  // A path that cannot be opened is skipped; a file gets only the rights that apply to files.
  bool Allow(const std::string& path, __u64 rights) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) rights &= kReadFile | LANDLOCK_ACCESS_FS_WRITE_FILE;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = rights;
    rule.parent_fd = fd;
    const long done = ::syscall(SYS_landlock_add_rule, fd_, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(fd);
    return done == 0;
  }
  bool Apply() {
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_landlock_restrict_self, fd_, 0) == 0;
  }

 private:
  int fd_;
};

}  // namespace

FolderAccess ConversionAccess(const std::string& source, const std::string& output,
                              const std::string& watermark, const std::string& subtitleFiles) {
  FolderAccess access;
  access.readable.push_back(Folder(source));
  // A source that is a link to a file elsewhere is read where the file lies.
  std::error_code ec;
  const fs::path resolved = fs::canonical(source, ec);
  if (!ec) access.readable.push_back(Folder(resolved.string()));
  if (!watermark.empty()) access.readable.push_back(watermark);
  // Subtitle files named besides those found in the source's folder.
  for (size_t from = 0; from < subtitleFiles.size();) {
    const size_t bar = std::min(subtitleFiles.find('|', from), subtitleFiles.size());
    if (bar > from) access.readable.push_back(subtitleFiles.substr(from, bar - from));
    from = bar + 1;
  }
  // The system: libraries loaded later (codec helpers), configuration, fonts and their caches, and
  // the processors and memory nodes that encoders size their thread pools by.
  for (const char* path :
       {"/usr", "/lib", "/lib64", "/lib32", "/etc/fonts", "/etc/ld.so.cache", "/etc/localtime",
        "/var/cache/fontconfig", "/sys/devices/system/cpu", "/sys/devices/system/node", "/dev/null",
        "/dev/zero", "/dev/urandom", "/dev/random", "/proc/self"})
    access.readable.emplace_back(path);
  const std::string home = Env("HOME", "");
  if (!home.empty()) {
    access.readable.push_back(Env("XDG_CACHE_HOME", home + "/.cache") + "/fontconfig");
    access.readable.push_back(Env("XDG_CONFIG_HOME", home + "/.config") + "/fontconfig");
    access.readable.push_back(Env("XDG_DATA_HOME", home + "/.local/share") + "/fonts");
    access.readable.push_back(home + "/.fonts");
    access.readable.push_back(home + "/.fontconfig");
  }
  // A sanitizer build's leak check reads its suppressions when it first finds a leak, which is
  // after the conversion was confined.
  if (ff::kLeakChecked) {
    const std::string options = Env("LSAN_OPTIONS", "");
    if (const size_t at = options.find("suppressions="); at != std::string::npos) {
      const size_t from = at + std::strlen("suppressions=");
      access.readable.push_back(options.substr(from, options.find(':', from) - from));
    }
  }
  access.writable.push_back(Folder(output));
  return access;
}

Confinement Confine(const FolderAccess& access, std::string& detail) {
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) {
    detail = errno == ENOSYS ? "the kernel has no Landlock (Linux 5.13 or later)"
                             : std::string("Landlock is switched off: ") + std::strerror(errno);
    return Confinement::NotOffered;
  }
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = kHandled;
  Ruleset rules(static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0)));
  bool ok = true;
  for (const std::string& path : access.readable) ok = rules.Allow(path, kRead) && ok;
  for (const std::string& path : access.writable) ok = rules.Allow(path, kWrite) && ok;
  if (!ok || !rules.Apply()) {
    detail = std::string("Landlock refused the rules: ") + std::strerror(errno);
    return Confinement::Failed;
  }
  return Confinement::Applied;
}

}  // namespace worker
