#pragma once
// Streams of a source that FFmpeg cannot tell the kind or the codec of. A damaged header turns a
// picture's stream into one (an AVI whose stream header lost its "vids"): the sound beside it
// still converts, and a video format made from it would hold no picture without a word.
//
// Plain functions on an opened source; any thread.

#include <string>

#include "engine/api/Message.h"

struct AVFormatContext;

namespace ff {

// The first stream FFmpeg could not identify; -1 when there is none. A stream its container names
// by a tag of its own (a camera's time code track) is known for what it is.
int UnknownStreamIndex(const AVFormatContext& format);

// What an output that wants a picture (or sound) and found none in the source is to be told when
// the source holds a stream of unknown kind: that stream is taken for the damaged one. False with
// `error` and `coded` set then.
struct WantedKinds {
  bool picture = false;  // the output holds a picture and the source was to give it
  bool sound = false;
  bool pictureFound = false;  // the source has a stream of that kind
  bool soundFound = false;
};
bool UnknownStreamsLeaveNothingOut(const AVFormatContext& format, const WantedKinds& kinds,
                                   const std::string& fileName, std::string& error, TMessage& coded);

}  // namespace ff
