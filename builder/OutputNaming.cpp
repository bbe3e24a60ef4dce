/*
 * Builds the output path from the source's path and the chosen folder. It then moves through
 * numbered names until one is neither promised to another task nor, with overwriting off, already
 * a file on disk.
 */
#include "builder/OutputNaming.h"

#include "builder/Choices.h"

namespace {

#ifdef _WIN32
// The colon also ends a drive part, so "C:a.mp4" has the folder part "C:" and the name "a.mp4".
constexpr std::string_view kDelimiters = "\\/:";
#else
constexpr std::string_view kDelimiters = "/";
#endif

}  // namespace

std::string_view FolderPart(std::string_view path) {
  const size_t last = path.find_last_of(kDelimiters);
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

// For example, "/v/a.b.mp4" gives "a.b", and a name that starts with its only dot, such as
// "/v/.cfg", gives an empty name.
std::string_view FileNameWithoutExtension(std::string_view path) {
  std::string_view name = path.substr(FolderPart(path).size());
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string OutputBaseName(std::string_view sourcePath, std::string_view outPath) {
  // With the same-as-input choice, the source's folder part is used, delimiter included; otherwise
  // outPath is put in front of the name as it stands.
  std::string base(outPath == choices::kSameAsInput ? FolderPart(sourcePath) : outPath);
  base += FileNameWithoutExtension(sourcePath);
  return base;
}

std::string FreeOutputName(const std::string& baseName, const std::string& fileExt, const NameQuery& query) {
  auto taken = [&](const std::string& name) {
    if (query.takenNames && query.takenNames->count(name)) return true;
    return !query.overwrite && query.fileExists && query.fileExists(name);
  };
  // For example, base "/v/a" and ".mp4" try "/v/a_(new).mp4", then "/v/a_(new_1).mp4",
  // "/v/a_(new_2).mp4" and so on. A missing query function or set counts as nothing taken.
  std::string name = baseName + "_(new)" + fileExt;
  for (unsigned long long n = 1; taken(name); ++n)
    name = baseName + "_(new_" + std::to_string(n) + ")" + fileExt;
  return name;
}
