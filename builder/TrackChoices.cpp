/*
 * Parses, normalises and applies track choices. TrackList and BurnChoice turn typed text into
 * lower case with blanks removed. Picked turns a choice into one flag per track, and ChoiceOfTicks
 * turns ticks back into a choice. InLanguages and BurnInLanguage rewrite track numbers as
 * languages where the language picks the same tracks, and SpokenInLanguages applies both to a
 * settings snapshot. BurnedTrack resolves a burn choice back to a track number. Every function is
 * free of state, and each language comparison goes through Canonical.
 */
#include "builder/TrackChoices.h"

#include <algorithm>

#include "formats/Languages.h"

namespace tracks {

namespace {

// Only ASCII letters change. Every other byte, UTF-8 included, passes through as it is, so the
// result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// One to three digits with no leading zero, so "1" to "999" pass while "0" and "07" fail. Because
// of this limit, std::stoi on an accepted entry cannot overflow.
bool IsNumber(std::string_view s) {
  return !s.empty() && s.size() <= 3 && s[0] != '0' &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Two or three lower-case ASCII letters. Callers lower the text first, so "JPN" passes as "jpn".
bool IsLanguage(std::string_view s) {
  return (s.size() == 2 || s.size() == 3) &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Splits at every comma and keeps empty entries: "a,,b" gives three entries, and "" gives one
// empty entry. IsNumber and IsLanguage later reject empty entries.
std::vector<std::string> Entries(std::string_view list) {
  std::vector<std::string> entries;
  size_t begin = 0;
  while (true) {
    const size_t comma = list.find(',', begin);
    // When no comma is left, npos as the count takes the rest of the text.
    entries.emplace_back(list.substr(begin, comma == std::string_view::npos ? comma : comma - begin));
    if (comma == std::string_view::npos) return entries;
    begin = comma + 1;
  }
}

// The inverse of Entries for non-empty entries: {"2","jpn"} gives "2,jpn".
std::string Joined(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& e : entries) text += (text.empty() ? "" : ",") + e;
  return text;
}

// A language of the table by its terminology code; any other tag as it is, in lower case.
std::string Canonical(std::string_view language) {
  std::string code = formats::LanguageCode(language);
  return code.empty() ? Lower(language) : code;
}

}  // namespace

// Lowers the text, splits it and removes spaces (not tabs) from each entry. The whole text is
// rejected at the first entry that is neither a number nor a language. For example, " 2, JPN"
// gives "2,jpn", while "2,,3" gives nullopt because of its empty entry.
std::optional<std::string> TrackList(std::string_view text) {
  std::vector<std::string> entries;
  for (std::string entry : Entries(Lower(text))) {
    entry.erase(std::remove(entry.begin(), entry.end(), ' '), entry.end());
    if (!IsNumber(entry) && !IsLanguage(entry)) return std::nullopt;
    entries.push_back(std::move(entry));
  }
  return Joined(entries);
}

// The fixed words must match the whole text, in any case. Otherwise the text needs the burn prefix
// followed by one number or one language, so "Burn:JPN" gives "burn:jpn". Blanks are not removed
// here, so "burn: 2" gives nullopt.
std::optional<std::string> BurnChoice(std::string_view text) {
  const std::string lower = Lower(text);
  for (const std::string_view word : {kKeep, kKeepOrBurn, kForced, kNone})
    if (lower == word) return lower;
  if (!lower.starts_with(kBurnPrefix)) return std::nullopt;
  const std::string_view track = std::string_view(lower).substr(kBurnPrefix.size());
  if (!IsNumber(track) && !IsLanguage(track)) return std::nullopt;
  return lower;
}

// An empty track language matches nothing. Both sides go through Canonical, so languages of the
// table compare by their code and other tags compare by their lower-case text.
bool SameLanguage(std::string_view trackLanguage, std::string_view named) {
  return !trackLanguage.empty() && Canonical(trackLanguage) == Canonical(named);
}

std::vector<bool> Picked(std::string_view choice, const std::vector<TTrackInfo>& list) {
  // The result always has one flag per track. A choice that is no LIST, and an empty list, pick
  // nothing.
  std::vector<bool> picked(list.size(), false);
  if (choice == kAll) {
    picked.assign(list.size(), true);
  } else if (choice == kDefault) {
    const auto marked = std::find_if(list.begin(), list.end(), [](const TTrackInfo& t) { return t.Default; });
    // Picks the first track marked Default, or else track 0. With an empty list nothing is picked.
    if (!list.empty()) picked[marked == list.end() ? 0 : static_cast<size_t>(marked - list.begin())] = true;
  } else if (choice != kNone && TrackList(choice)) {
    // A number entry matches the track whose Number equals it, not the track at that position. A
    // language entry picks every track of that language. For example, "2,jpn" on tracks numbered 1
    // to 3, with track 3 in Japanese, picks tracks 2 and 3.
    for (const std::string& entry : Entries(*TrackList(choice)))
      for (size_t i = 0; i < list.size(); ++i)
        if (IsNumber(entry) ? list[i].Number == std::stoi(entry) : SameLanguage(list[i].Language, entry))
          picked[i] = true;
  }
  return picked;
}

// Numbers are positions plus one, so tracks are taken as numbered 1, 2, 3 in list order. An empty
// vector passes all_of and gives "all".
std::string ChoiceOfTicks(const std::vector<bool>& ticked) {
  if (std::all_of(ticked.begin(), ticked.end(), [](bool t) { return t; })) return std::string(kAll);
  std::vector<std::string> numbers;
  for (size_t i = 0; i < ticked.size(); ++i)
    if (ticked[i]) numbers.push_back(std::to_string(i + 1));
  return numbers.empty() ? std::string(kNone) : Joined(numbers);
}

namespace {

// The language that names exactly the tracks `picked` holds of it, or "" when none does.
std::string LanguageOf(const TTrackInfo& track, const std::vector<TTrackInfo>& list,
                       const std::vector<bool>& picked) {
  // A track without a language can only keep its number.
  if (track.Language.empty()) return {};
  // The language stands in for the number only when every track of it is picked. A single unpicked
  // track of the same language keeps the number.
  for (size_t i = 0; i < list.size(); ++i)
    if (SameLanguage(list[i].Language, track.Language) && !picked[i]) return {};
  // The language is lowered but not canonicalised, so the saved word keeps the code the track was
  // tagged with.
  return Lower(track.Language);
}

// Returns the first track with that Number, or nullptr when no track has it.
const TTrackInfo* TrackNumbered(const std::vector<TTrackInfo>& list, int number) {
  for (const TTrackInfo& t : list)
    if (t.Number == number) return &t;
  return nullptr;
}

}  // namespace

// The fixed words, and text that is no LIST, come back unchanged. Each number is rewritten through
// LanguageOf against the choice's own picks, and duplicates are dropped, keeping the first place.
// For example, with tracks 1 and 2 both "eng", the choice "1,2" gives "eng".
std::string InLanguages(std::string_view choice, const std::vector<TTrackInfo>& list) {
  const std::optional<std::string> entries = TrackList(choice);
  if (choice == kAll || choice == kNone || choice == kDefault || !entries) return std::string(choice);
  const std::vector<bool> picked = Picked(choice, list);
  std::vector<std::string> spoken;
  for (const std::string& entry : Entries(*entries)) {
    std::string word = entry;
    if (IsNumber(entry))
      if (const TTrackInfo* track = TrackNumbered(list, std::stoi(entry)))
        if (std::string language = LanguageOf(*track, list, picked); !language.empty()) word = language;
    if (std::find(spoken.begin(), spoken.end(), word) == spoken.end()) spoken.push_back(word);
  }
  return Joined(spoken);
}

// Only a numbered burn whose track has a language can be rewritten; anything else is returned as
// given. For example, "burn:3" becomes "burn:jpn" when track 3 is the first "jpn" subtitle, and
// stays "burn:3" when track 2 is also "jpn".
std::string BurnInLanguage(std::string_view burn, const std::vector<TTrackInfo>& subtitles) {
  if (!burn.starts_with(kBurnPrefix)) return std::string(burn);
  const std::string_view n = burn.substr(kBurnPrefix.size());
  const TTrackInfo* track = IsNumber(n) ? TrackNumbered(subtitles, std::stoi(std::string(n))) : nullptr;
  if (!track || track->Language.empty()) return std::string(burn);
  // The language names its first track: only then does it name this one on the next file too.
  for (const TTrackInfo& t : subtitles)
    if (SameLanguage(t.Language, track->Language))
      return &t == track ? std::string(kBurnPrefix) + Lower(track->Language) : std::string(burn);
  return std::string(burn);
}

// Takes the snapshot by value and returns the changed copy. The burn choice is checked against the
// same subtitle list as the kept subtitle tracks.
DialogSnapshot SpokenInLanguages(DialogSnapshot settings, const std::vector<TTrackInfo>& audio,
                                 const std::vector<TTrackInfo>& subtitles) {
  settings.audioTracksText = InLanguages(settings.audioTracksText, audio);
  settings.subtitleTracksText = InLanguages(settings.subtitleTracksText, subtitles);
  settings.subtitleBurnText = BurnInLanguage(settings.subtitleBurnText, subtitles);
  return settings;
}

// Returns 0 when the text has no burn prefix or names a language that no subtitle has. A number is
// returned as it is, even when no track carries it. A language gives the Number of its first
// track, which is the one case BurnInLanguage rewrites.
int BurnedTrack(std::string_view burn, const std::vector<TTrackInfo>& subtitles) {
  if (!burn.starts_with(kBurnPrefix)) return 0;
  const std::string_view n = burn.substr(kBurnPrefix.size());
  if (IsNumber(n)) return std::stoi(std::string(n));
  for (const TTrackInfo& t : subtitles)
    if (SameLanguage(t.Language, n)) return t.Number;
  return 0;
}

}  // namespace tracks
