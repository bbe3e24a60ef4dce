#pragma once
// Which of a source's sound and subtitle tracks go into an output: every track where the container
// holds several, else the one the user chose, else the source's default-marked one. Plain choices
// over the tracks' numbers and languages; no state.

#include <string>
#include <string_view>
#include <vector>

namespace ff {

// Containers whose players offer a choice of sound tracks. AVI, ASF, FLV and the like store a
// second track too, but the players and devices they are made for play only the first.
bool MuxerHoldsSeveralSoundTracks(std::string_view muxerName);

// A language as ISO 639-2 three letters ("en" and "fre" read as "eng" and "fra"); "" when `tag`
// is no language code this program knows.
std::string CanonicalLanguage(std::string_view tag);

struct TrackChoiceResult {
  std::vector<int> chosen;  // places in the list given, in the source's order
  bool matched = true;      // false: a list named no track of the source
};

// Places in `languages` (one per track, the source's order, "" when untagged) chosen by `choice`:
// "" every track when `several`, else `defaultPlace`; "default" `defaultPlace`; "none" nothing;
// a comma list of 1-based track numbers and languages, all the tracks it names when `several`,
// else the first of them in the list's order. `defaultPlace` < 0: no default (nothing taken).
TrackChoiceResult ChooseTracks(const std::vector<std::string>& languages, std::string_view choice,
                               bool several, int defaultPlace);

}  // namespace ff
