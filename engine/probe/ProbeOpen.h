#pragma once
// Opening a source for the probe: the checks that turn a missing, empty or unreadable file into a
// clear message, and the choice of the still-picture demuxer for single image files.

#include <cstdint>
#include <string>

#include "engine/api/Message.h"
#include "engine/common/FFmpegPtr.h"

struct ProbeInput {
  ff::InputContext context;  // null when opening failed
  int64_t fileSize = 0;
  std::string error;  // why opening failed
  TMessage message;   // the same, coded
};

// formatName forces the demuxer ("" detects it). Stream information is read before returning.
ProbeInput OpenProbeInput(const std::string& fileName, const std::string& formatName);

// Video streams that carry a picture sequence: cover art and other attached pictures are not video.
bool IsMovingVideo(const AVStream* stream);
