/*
 * Calls a visitor with each field's name and a reference to that field, one call per field in
 * declaration order, so code such as printing can walk a record without naming its members. Record
 * is a template parameter, so a const record gives read-only references and a non-const one lets
 * the visitor write. The visitor receives strings, 32-bit integers and booleans, so it must accept
 * each of these types.
 */
#pragma once
// Field lists of the two records, in record order, for code that must name every field (printing).
// Add a field here when it is added to the record; comparison needs no list (operator== is defaulted).

#include "engine/api/Options.h"

// These four fields are the whole of TInputOptions.
template <class Record, class Visitor>
void VisitInputFields(Record& r, Visitor&& v) {
  v("FileName", r.FileName);
  v("FileFormat", r.FileFormat);
  v("StartTime", r.StartTime);
  v("ExtOptions", r.ExtOptions);
}

// A field left out here is never visited. The names match the members' own spelling.
template <class Record, class Visitor>
void VisitOutputFields(Record& r, Visitor&& v) {
  v("FileName", r.FileName);
  v("FileExt", r.FileExt);
  v("FileFormat", r.FileFormat);
  v("AudioCodec", r.AudioCodec);
  v("AudioVolume", r.AudioVolume);
  v("AudioChannels", r.AudioChannels);
  v("AudioSampleRate", r.AudioSampleRate);
  v("AudioBitrate", r.AudioBitrate);
  v("VideoCodec", r.VideoCodec);
  v("DisableVideo", r.DisableVideo);
  v("FrameRate", r.FrameRate);
  v("FrameSize", r.FrameSize);
  v("AspectRatio", r.AspectRatio);
  v("CropTop", r.CropTop);
  v("CropBottom", r.CropBottom);
  v("CropLeft", r.CropLeft);
  v("CropRight", r.CropRight);
  v("PadTop", r.PadTop);
  v("PadBottom", r.PadBottom);
  v("PadLeft", r.PadLeft);
  v("PadRight", r.PadRight);
  v("PadColor", r.PadColor);
  v("VideoBitrate", r.VideoBitrate);
  v("VideoTag", r.VideoTag);
  v("VideoFilters", r.VideoFilters);
  v("Overwrite", r.Overwrite);
  v("CopyTimestamp", r.CopyTimestamp);
  v("CopyCompatible", r.CopyCompatible);
  v("Duration", r.Duration);
  v("VideoMaxRate", r.VideoMaxRate);
  v("VideoBufSize", r.VideoBufSize);
  v("TargetType", r.TargetType);
  v("NormType", r.NormType);
  v("TargetMode", r.TargetMode);
  v("ExtOptions", r.ExtOptions);
  v("WatermarkImage", r.WatermarkImage);
  v("WatermarkText", r.WatermarkText);
  v("WatermarkLeft", r.WatermarkLeft);
  v("WatermarkTop", r.WatermarkTop);
  v("WatermarkTextSize", r.WatermarkTextSize);
  v("WatermarkTextColor", r.WatermarkTextColor);
  v("WatermarkTimes", r.WatermarkTimes);
  v("HookTimeRange", r.HookTimeRange);
  v("HookBeforeEvent", r.HookBeforeEvent);
  v("AudioTracks", r.AudioTracks);
  v("SubtitleTracks", r.SubtitleTracks);
  v("SubtitleFiles", r.SubtitleFiles);
}
