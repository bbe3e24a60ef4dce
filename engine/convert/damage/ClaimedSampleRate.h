#pragma once
// A sound stream's header that claims a sample rate no recording has (a flipped byte turns
// 32000 Hz into 10517760 Hz) is damaged, not an order: converted as it stands, the sound plays for
// a few milliseconds. Uncompressed sound whose byte rate still gives a rate recordings have is
// converted at that rate; any other such stream fails.
//
// Plain function on an opened source's stream, before its decoder opens; any thread.

#include <string>

#include "engine/api/Message.h"
#include "engine/convert/output/EncoderChoice.h"

struct AVStream;

namespace ff {

// The highest sample rate recordings are made at (DXD's 768 kHz).
inline constexpr int kHighestSampleRate = 768000;

// True when the stream's rate is one recordings have, or was mended (note says so); false with
// `error` and `coded` set.
bool MendClaimedSampleRate(AVStream& stream, const std::string& fileName, const Note& note,
                           std::string& error, TMessage& coded);

}  // namespace ff
