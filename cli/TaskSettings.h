#pragma once
// What the dialog would hold for one source: the command line's settings plus the clip placed on
// that source's track bar, and the window's reading of its concurrency edit.

#include "builder/OptionBuilder.h"
#include "cli/CommandLine.h"

#include <string_view>

// The dialog's preview track bar is 220 pixels wide; only the step search matters here.
inline constexpr int kPreviewTrackBarWidthPx = 220;

// The in and out points land on the track-bar units at or below the requested times, as a user
// dragging the slider can only reach whole units; chkCutClip is enabled and ticked when the points
// form a valid pair. A still image has no slider and so no clip.
DialogSnapshot SnapshotForSource(const CliRequest& request, const ProbeView& probe);

// Text that is not a whole number gives 1; then clamped to 1..5 and to the number of tasks.
int ConcurrentFiles(std::string_view text, int taskCount);
