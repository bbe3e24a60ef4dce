#pragma once
// Seeking to where a clip starts so that its first picture can be decoded. Containers without an
// index (MPEG-TS, MPEG-PS) land on whatever packet carries the time asked for, key frame or not,
// and the decoder then drops the pictures up to the next key frame: seconds of the clip in a
// recording of long groups of pictures, all of it in a short one.

#include <cstdint>

#include "engine/convert/streams/InputSource.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace ff {

// Seeks `format` to `targetUs` or before it, stepping further back, down to `floorUs` (the source's
// start), until the first packet of stream `videoIndex` (-1: no picture to care for) after the
// seek is a key frame. FFmpeg's error of the first seek; 0 on success.
int SeekBeforeKeyFrame(AVFormatContext* format, int videoIndex, int64_t targetUs, int64_t floorUs);
// The same for a conversion's source, from its start, dropping the packets it read ahead.
int SeekBeforeKeyFrame(InputSource& source, int64_t targetUs);

}  // namespace ff
