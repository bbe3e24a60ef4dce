#pragma once
// Subtitle files that go with a source as media players find them: "film.srt", "film.en.srt",
// "film.ass", "film.vtt" beside "film.mkv", and the files a record names besides. Reads folder
// listings only; no state.

#include <string>
#include <vector>

namespace ff {

struct SubtitleFile {
  std::string path;
  std::string language;  // ISO 639-2 from the name ("film.en.srt": "eng"); "" when it names none
};

// The subtitle files beside `source` (same folder, its name without the extension, an optional
// language, then .srt, .ass, .ssa or .vtt), in name order, then those of `extra` ("|"-separated
// paths) that are not among them.
std::vector<SubtitleFile> FindSubtitleFiles(const std::string& source, const std::string& extra);

}  // namespace ff
