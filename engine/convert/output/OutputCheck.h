#pragma once
// The last look at a finished output before it gets its name: read back as a player would read
// it, it must open, hold every stream the conversion wrote (a video format keeps its picture), each
// with at least one packet, and last about as long as what was converted into it. A damaged source
// can leave an output that the muxer closed without complaint and that still is none of these: a
// 0-byte AAC file, an RM with no picture, a third of what the source holds.
//
// Reads the file on the calling thread; no state.

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/avutil.h>
}

namespace ff {

struct OutputExpectation {
  bool video = false;  // the output must hold a picture
  bool audio = false;  // the output must hold sound
  // How long the frames that went into each last, end to end; 0 or less: not judged. A stream
  // shorter than half of it, less the tolerance, is too short.
  int64_t videoUs = 0;
  int64_t audioUs = 0;
  int64_t toleranceUs = 0;
};

// Empty when the output is whole; otherwise what is missing, as a sentence for the user.
// `lacking`, when given, gets the kind of stream that is missing or empty (AVMEDIA_TYPE_UNKNOWN
// when the file as a whole fails).
std::string CheckFinishedOutput(const std::string& path, const OutputExpectation& expected,
                                AVMediaType* lacking = nullptr);

}  // namespace ff
