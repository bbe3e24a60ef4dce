#pragma once
// The settings' track choices, as the dialog, the command line and presets speak them, and what
// they pick among a source's tracks:
// - sound tracks: "all", "default", or a LIST;
// - subtitle tracks kept: "all", "none", or a LIST;
// - subtitles burned: "keep", "keep-or-burn", "burn:N" (N a track number or a language), "forced"
//   or "none" (no subtitles at all, whatever the kept tracks say).
// A LIST is comma-separated track numbers (from 1) and ISO 639 languages ("2,jpn"). Plain C++;
// pure functions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/DialogSnapshot.h"
#include "engine/api/Probe.h"

namespace tracks {

inline constexpr std::string_view kAll = "all";
inline constexpr std::string_view kDefault = "default";
inline constexpr std::string_view kNone = "none";
inline constexpr std::string_view kKeep = "keep";
inline constexpr std::string_view kKeepOrBurn = "keep-or-burn";
inline constexpr std::string_view kForced = "forced";
inline constexpr std::string_view kBurnPrefix = "burn:";

// The list in its usual spelling (lower case, no blanks), or nullopt when it is no LIST.
std::optional<std::string> TrackList(std::string_view text);

// The subtitle burn choice in its usual spelling, or nullopt.
std::optional<std::string> BurnChoice(std::string_view text);

// Whether a track's language is the language named (ISO 639-1 or either 639-2 form, any case).
bool SameLanguage(std::string_view trackLanguage, std::string_view named);

// Which of `list`'s tracks a choice picks: "all" every one, "none" none, "default" the one marked
// default (else the first), a LIST the tracks it names by number or language.
std::vector<bool> Picked(std::string_view choice, const std::vector<TTrackInfo>& list);

// The choice that ticks exactly `ticked` of `list`: "all" when every track is ticked, else the
// ticked tracks' numbers ("none" when no track is).
std::string ChoiceOfTicks(const std::vector<bool>& ticked);

// The choice as it applies to the next file too: each number of a LIST becomes its track's language
// when that language picks exactly the tracks the list picks of it (a track without a language, or
// one whose language the list takes only in part, keeps its number). A burn choice "burn:N" likewise.
std::string InLanguages(std::string_view choice, const std::vector<TTrackInfo>& list);
std::string BurnInLanguage(std::string_view burn, const std::vector<TTrackInfo>& subtitles);

// `settings` with its track choices as they apply to the next file too (InLanguages), for a preset.
DialogSnapshot SpokenInLanguages(DialogSnapshot settings, const std::vector<TTrackInfo>& audio,
                                 const std::vector<TTrackInfo>& subtitles);

// The subtitle track that "burn:N" names among `subtitles` (its Number), or 0: N may be a language,
// which names the first track of it.
int BurnedTrack(std::string_view burn, const std::vector<TTrackInfo>& subtitles);

}  // namespace tracks
