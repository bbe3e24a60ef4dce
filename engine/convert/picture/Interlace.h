#pragma once
// Interlaced sources: whether a source's picture is made of two fields and which comes first, found
// from the decoder's field flags or, for frames that claim to be progressive, from a comb check of
// the first frames; and what a conversion does about it: deinterlace for a progressive output, or
// keep the fields for an MPEG-2 output that shows the picture at the source's height and rate.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/Options.h"
#include "engine/convert/streams/InputSource.h"
#include "engine/convert/streams/OptionLines.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace ff {

// The record's Deinterlace values.
enum class DeinterlaceChoice : int32_t { Automatic = 0, Always = 1, Never = 2 };

enum class FieldOrder { Progressive, TopFirst, BottomFirst };

struct InterlaceFinding {
  FieldOrder order = FieldOrder::Progressive;
  bool checked = false;  // the source's first frames were looked at
  bool flagged = false;  // the decoder's field flags say the frames are interlaced
  // The comb check's counts over the frames looked at.
  int frames = 0;
  int combed = 0;
  int progressive = 0;

  bool Interlaced() const { return order != FieldOrder::Progressive; }
  // "interlaced, top field first (its frames say so)", "progressive (2 of 48 frames combed)".
  std::string Text() const;
};

// Looks at the first frames of the conversion's source with a decoder of its own: from the clip's
// start (the conversion seeks there again), or else from where the source is read next, the
// packets kept in its read-ahead for the conversion to take first. A picture that cannot be
// decoded is taken as progressive.
InterlaceFinding FindInterlace(InputSource& source, const std::vector<OptionLine>& inputLines,
                               std::optional<int64_t> clipStartUs);

enum class FieldAction { None, Deinterlace, KeepFields };

struct InterlacePlan {
  FieldAction action = FieldAction::None;
  FieldOrder order = FieldOrder::Progressive;  // the fields' order, deinterlaced or kept
  bool flagged = false;                        // the order comes from each frame's own flags
};

// keepsFields: the encoder codes fields (MPEG-2) and the output has the source's height and frame
// rate, unturned and uncut at the top and bottom, so each field stays a field.
InterlacePlan PlanInterlace(const InterlaceFinding& found, DeinterlaceChoice choice, bool keepsFields);

// The filter put first in the picture's chain ("" for none), and the one put last that flags the
// frames' fields for the encoder ("" for none).
std::string DeinterlaceFilter(const InterlacePlan& plan);
std::string FieldFlagFilter(const InterlacePlan& plan);
// An encoder that keeps the fields codes them as fields, their order in its stream's parameters.
void EncodeFields(const InterlacePlan& plan, AVCodecContext& encoder);
// The line the log gets once; "" when there is nothing to say.
std::string InterlaceNote(const InterlaceFinding& found, const InterlacePlan& plan);

}  // namespace ff
