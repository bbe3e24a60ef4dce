#pragma once
// What the dialog would hold for one source: the command line's settings plus its clip.

#include <string>

#include "builder/OptionBuilder.h"
#include "cli/CommandLine.h"

// The clip goes to the builder as typed, to the millisecond. A clip that this source cannot hold
// (a still image or a source of unknown length has none; a clip must lie within the source) sets
// `clipError` and leaves the snapshot without a clip: the caller treats it as bad usage.
DialogSnapshot SnapshotForSource(const CliRequest& request, const ProbeView& probe, std::string& clipError);
