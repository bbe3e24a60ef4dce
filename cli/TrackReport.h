#pragma once
// The dry run's account of a source's tracks: each sound and subtitle track the probe lists, and
// what the output records do with it (converted, kept, burned, left out), one "track." line each,
// then an empty line.

#include <ostream>
#include <vector>

#include "engine/api/Options.h"
#include "engine/api/Probe.h"

void PrintTracks(std::ostream& out, const std::vector<TTrackInfo>& audio,
                 const std::vector<TTrackInfo>& subtitles, const TInputOptions& input,
                 const TOutputOptions& output);
