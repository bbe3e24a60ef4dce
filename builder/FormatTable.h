#pragma once
// The output formats as data: what each format forces into the output record and the suffix it
// gives the output name. The per-format step and the naming step read only this table.

#include "engine/api/Options.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class FormatMatch {
  Exact,        // the working suffix equals the row's suffix
  DiscTargets,  // the working suffix occurs in ".vcd.svcd.dvd"
};

struct FormatRule {
  std::string_view formatExt{};  // "." + the item text in lower case
  FormatMatch match = FormatMatch::Exact;
  std::string_view suffix{};      // replaces the working suffix; empty: kept
  std::string_view fileFormat{};  // container forced by name
  std::string_view videoCodec{};
  std::string_view audioCodec{};
  std::string_view frameRate{};
  std::string_view frameSize{};
  int32_t audioChannels = 0;
  int32_t audioSampleRate = 0;
  int32_t audioBitrate = 0;
  bool flashSampleRate = false;  // only 11025, 22050 and 44100 Hz survive; anything else is 22050
  bool disableVideo = false;
};

// In the order the per-format step tries them; the first match applies. The last rows force
// nothing: only their suffix follows the format.
extern const std::array<FormatRule, 24> kFormatRules;

inline constexpr std::string_view kDiscTargets = ".vcd.svcd.dvd";

bool IsDiscTarget(std::string_view formatExt);

// The per-format step: may change codecs, rates, frame size, the container and the working suffix,
// and sets the disc target with the norm of grpNorm.
void ApplyFormatOverrides(int normIndex, std::string& formatExt, TOutputOptions& out);

// "_vcd_pal.mpg" for ".vcd" with the norm PAL; the suffix unchanged for anything but a disc target.
std::string DiscTargetSuffix(const std::string& formatExt, int32_t normType);
