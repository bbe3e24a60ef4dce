#pragma once
// Blu-ray (PGS) subtitles written from nothing, as FFmpeg has no encoder for them: a ".sup" file of
// display sets (presentation, window, palette, object and end segments, 90 kHz times) whose
// pictures are run-length coded boxes. Plain C++, for fixtures that are muxed with the ffmpeg tool.

#include <cstdint>
#include <string>
#include <vector>

namespace testclips {

struct PgsCue {
  int startMs = 0, endMs = 0;
  int x = 0, y = 0, width = 0, height = 0;  // on the plane, pixels
  uint32_t rgb = 0xFFFFFF;                  // 0xRRGGBB, opaque, inside a one-pixel black border
  bool forced = false;                      // shown even when only forced subtitles are
};

// The bytes of a .sup with these cues (each cleared at its end) on a plane of this size.
std::vector<uint8_t> PgsBytes(int planeWidth, int planeHeight, const std::vector<PgsCue>& cues);

// Writes PgsBytes to `path`; throws std::runtime_error when it cannot.
void WritePgs(const std::string& path, int planeWidth, int planeHeight, const std::vector<PgsCue>& cues);

// PGS's run-length code of one picture, rows of palette indices (a row ends in 00 00).
std::vector<uint8_t> PgsRunLengths(const std::vector<uint8_t>& indices, int width, int height);

}  // namespace testclips
