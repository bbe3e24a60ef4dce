#pragma once
// What a file says about itself, carried from the source into the output: its global tags (title,
// creation time, location, artist, comment …), each stream's language and title, and its
// chapters moved and cut to the part converted. The muxer writes what its container holds and
// leaves the rest. Call before the header is written; one thread at a time.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ff {

// The part converted, in source time (microseconds), and what is taken off every time stamp.
struct MetadataWindow {
  int64_t startUs = 0;
  int64_t endUs = INT64_MAX;
  int64_t shiftUs = 0;
};

// Pairs of a source stream and the output stream made from it.
using StreamPairs = std::vector<std::pair<const AVStream*, AVStream*>>;

// Ogg keeps what a file says about itself in its streams' comments, chapters as CHAPTERnn
// comments, which FFmpeg's muxer writes only for Opus: they go into the first stream's comments.
void CopyMetadata(const AVFormatContext& source, const StreamPairs& streams, const MetadataWindow& window,
                  const std::string& muxerName, AVFormatContext& output);

// Muxer options that let the container keep the tags copied: QuickTime's own keys (a phone's
// location) in MOV and MP4. Added to `options` unless an option line set them.
void AddMetadataMuxerOptions(const std::string& muxerName, const AVFormatContext& output,
                             AVDictionary** options);

}  // namespace ff
