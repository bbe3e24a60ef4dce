#pragma once
// The probe on FFmpeg's libraries. The source stays open between calls so that preview seeks reuse
// the demuxer, the decoder and the picture buffers; Close (or the next LoadFile) releases it.
//
// Times given to SeekFrame and reported in TFramePicture::PtsUs count from the source's start, so
// 0 is the first frame and GetFileStreamInfo().Duration the end.
// Ownership: the caller owns the probe. Threading: one thread at a time.

#include <memory>

#include "engine/api/Probe.h"

namespace ff {
class KnownSources;
}

// known: told what every source loaded holds, for the checks of the tasks added from it.
std::unique_ptr<TAVProbe> CreateMediaProbe(ff::KnownSources* known = nullptr);
