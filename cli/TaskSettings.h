#pragma once
// What the dialog would hold for one source: the command line's settings plus the clip placed on
// that source's track bar.

#include "builder/OptionBuilder.h"
#include "cli/CommandLine.h"

// The dialog's preview track bar is 220 pixels wide; only the step search matters here.
inline constexpr int kPreviewTrackBarWidthPx = 220;

// The in and out points land on the track-bar units at or below the requested times, as a user
// dragging the slider can only reach whole units; chkCutClip is enabled and ticked when the points
// form a valid pair. A still image has no slider and so no clip.
DialogSnapshot SnapshotForSource(const CliRequest& request, const ProbeView& probe);
