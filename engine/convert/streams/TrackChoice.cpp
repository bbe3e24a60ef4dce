/*
 * Picks which of a source's tracks to keep from a choice text: empty, "default", "none", or a
 * comma list of 1-based track numbers and languages. Languages are compared through their
 * canonical codes, or, for an entry without a code, as written ignoring case. The result lists
 * places in ascending order, at most one when the muxer holds a single track, and says whether the
 * list named any track.
 */
#include "engine/convert/streams/TrackChoice.h"

#include <algorithm>
#include <cctype>

#include "formats/Languages.h"

namespace ff {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The places one entry of a list names: a track number, or every track of a language.
std::vector<int> Named(const std::vector<std::string>& languages, std::string_view entry) {
  std::vector<int> places;
  if (!entry.empty() && std::all_of(entry.begin(), entry.end(), [](char c) { return std::isdigit(c); })) {
    // More than six digits count as 0, which names no track and keeps stoul in range; "2" with
    // three tracks gives place 1.
    const size_t number = entry.size() > 6 ? 0 : std::stoul(std::string(entry));
    if (number >= 1 && number <= languages.size()) places.push_back(static_cast<int>(number) - 1);
    return places;
  }
  const std::string wanted = CanonicalLanguage(entry);
  const std::string asGiven = Lower(entry);
  for (size_t i = 0; i < languages.size(); ++i) {
    const std::string language = CanonicalLanguage(languages[i]);
    // An entry without a code matches only tracks spelt the same way, ignoring case.
    if ((!wanted.empty() && language == wanted) || (wanted.empty() && Lower(languages[i]) == asGiven))
      places.push_back(static_cast<int>(i));
  }
  return places;
}

}  // namespace

bool MuxerHoldsSeveralSoundTracks(std::string_view muxerName) {
  for (std::string_view several : {"matroska", "webm", "mp4", "mov", "ipod", "ogg", "dvd", "mpegts"})
    if (muxerName == several) return true;
  return false;
}

std::string CanonicalLanguage(std::string_view tag) { return formats::LanguageCode(tag); }

TrackChoiceResult ChooseTracks(const std::vector<std::string>& languages, std::string_view choice,
                               bool several, int defaultPlace) {
  TrackChoiceResult result;
  const std::string_view trimmed = Trimmed(choice);
  const std::vector<int> byDefault = defaultPlace >= 0 ? std::vector<int>{defaultPlace} : std::vector<int>{};
  if (trimmed.empty()) {
    // With no choice, a muxer of one track gets the default place, if any, and one of several
    // tracks gets every track.
    if (!several) {
      result.chosen = byDefault;
      return result;
    }
    for (size_t i = 0; i < languages.size(); ++i) result.chosen.push_back(static_cast<int>(i));
    return result;
  }
  const std::string word = Lower(trimmed);
  if (word == "default") {
    result.chosen = byDefault;
    return result;
  }
  if (word == "none") return result;
  std::vector<int> named;  // in the list's order
  // The <= also reads the entry after the last comma: "eng, 2" gives "eng" and "2", and a place
  // named twice is kept once.
  for (size_t from = 0; from <= trimmed.size();) {
    const size_t comma = std::min(trimmed.find(',', from), trimmed.size());
    for (int place : Named(languages, Trimmed(trimmed.substr(from, comma - from))))
      if (std::find(named.begin(), named.end(), place) == named.end()) named.push_back(place);
    from = comma + 1;
  }
  result.matched = !named.empty();
  // Trimmed before sorting, so the list's first entry wins: "3,1" keeps place 2.
  if (!several && !named.empty()) named.resize(1);
  std::sort(named.begin(), named.end());
  result.chosen = named;
  return result;
}

}  // namespace ff
