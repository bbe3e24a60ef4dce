/*
 * Lists the subtitle files that go with a source. It scans the source's folder for .srt, .ass,
 * .ssa or .vtt files named after the source, with or without one language part, and sorts them by
 * path. It then appends each "|"-separated extra path that is not the same file as one already
 * found. Each file's language comes from the last dotted part of its name.
 */
#include "engine/convert/subtitles/SubtitleFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/convert/streams/TrackChoice.h"

namespace fs = std::filesystem;

namespace ff {

namespace {

bool IsSubtitleExtension(std::string extension) {
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".srt" || extension == ".ass" || extension == ".ssa" || extension == ".vtt";
}

// The language a name gives between the source's name and the extension: "film.en.srt" -> "eng".
std::string LanguageOfName(const std::string& stem) {
  // Only the text after the last dot counts: stem "film.en" passes "en" to CanonicalLanguage, and
  // a stem with no dot gives "".
  const size_t dot = stem.rfind('.');
  return dot == std::string::npos ? std::string() : CanonicalLanguage(stem.substr(dot + 1));
}

}  // namespace

std::vector<SubtitleFile> FindSubtitleFiles(const std::string& source, const std::string& extra) {
  std::vector<SubtitleFile> found;
  const fs::path sourcePath(source);
  const std::string base = sourcePath.stem().string();
  std::error_code ec;
  std::vector<std::string> beside;
  // A bare name such as "film.mkv" has an empty parent, so the current folder is scanned; an error
  // while listing ends the scan with what was found so far.
  for (fs::directory_iterator
           it(sourcePath.parent_path().empty() ? fs::path(".") : sourcePath.parent_path(), ec),
       end;
       !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    // Folders and other entries that are not regular files are skipped, whatever their extension.
    if (!IsSubtitleExtension(path.extension().string()) || !it->is_regular_file(ec)) continue;
    const std::string stem = path.stem().string();
    // "film.srt", or "film.LANG.srt" with a language this program knows.
    if (stem == base ||
        (stem.size() > base.size() + 1 && stem.compare(0, base.size() + 1, base + ".") == 0 &&
         stem.find('.', base.size() + 1) == std::string::npos && !LanguageOfName(stem).empty()))
      beside.push_back(path.string());
  }
  // Directory order is unspecified; sorting fixes it, e.g. "film.en.srt" comes before "film.srt"
  // because 'e' sorts before 's'.
  std::sort(beside.begin(), beside.end());
  for (const std::string& path : beside)
    found.push_back({path, LanguageOfName(fs::path(path).stem().string())});
  for (size_t from = 0; from < extra.size();) {
    // A missing bar gives npos, clamped to the end, so the last piece is read too; in
    // "a.srt||b.srt" the empty middle piece is skipped.
    const size_t bar = std::min(extra.find('|', from), extra.size());
    const std::string path = extra.substr(from, bar - from);
    from = bar + 1;
    if (path.empty()) continue;
    // fs::equivalent compares the files themselves, so another spelling of a path found earlier,
    // or a repeated extra, is not added twice; if either file cannot be checked it counts as new.
    const bool known = std::any_of(found.begin(), found.end(), [&](const SubtitleFile& f) {
      std::error_code same;
      return fs::equivalent(f.path, path, same);
    });
    if (!known) found.push_back({path, LanguageOfName(fs::path(path).stem().string())});
  }
  return found;
}

}  // namespace ff
