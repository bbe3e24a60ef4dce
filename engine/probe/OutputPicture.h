#pragma once
// The dialog's preview of the output: one frame of the source as a conversion with the given
// records would write it. The frame goes through the very video stage that the conversion sets
// up (its turn, crop, effects, frame size, watermark, pad and encoder adjustments), so the
// preview and the converted file cannot disagree.
//
// Opens the source afresh for each call and frees everything before returning; any thread, one
// call at a time per picture.

#include <cstdint>
#include <string>

#include "engine/api/Options.h"
#include "engine/api/Probe.h"

// timeUs: the time in the source, from its start, as TAVProbe::SeekFrame takes it. False with
// `error` set when the output has no video or the frame cannot be made.
bool ReadOutputPicture(const TInputOptions& input, const TOutputOptions& output, int64_t timeUs,
                       TFramePicture& picture, std::string& error);
