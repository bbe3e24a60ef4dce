#pragma once
// The probe's readable description of a source: container, duration, bit rate and one line per
// stream, lines ended by "\n".

#include <cstdint>
#include <string>

#include "engine/common/FFmpegPtr.h"

std::string DescribeSource(const AVFormatContext& context, const std::string& fileName, int64_t fileSize);

// "HH:MM:SS.mmm" for a time in microseconds; "N/A" when negative or unknown.
std::string FormatDurationUs(int64_t us);
