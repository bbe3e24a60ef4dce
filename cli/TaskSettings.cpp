/*
 * Builds one source's dialog snapshot from the command line's, and takes the requested clip only
 * after checking it against the probed length, reporting a bad clip through clipError.
 */
#include "cli/TaskSettings.h"

#include <cinttypes>
#include <cstdio>

#include "builder/PreviewRange.h"

namespace {

std::string SecondsText(int64_t ms) {
  char text[32];
  // 83500 ms gives "83.500".
  std::snprintf(text, sizeof text, "%" PRId64 ".%03" PRId64, ms / 1000, ms % 1000);
  return text;
}

}  // namespace

DialogSnapshot SnapshotForSource(const CliRequest& request, const ProbeView& probe, std::string& clipError) {
  clipError.clear();
  // A copy, so the request's snapshot stays as it was for the next source.
  DialogSnapshot dialog = request.dialog;
  // A new source starts with no clip, as loading it into the dialog does.
  dialog.cutClipEnabled = dialog.cutClipChecked = false;
  dialog.clipStartMs = dialog.clipEndMs = 0;
  if (!request.clip) return dialog;

  const ClipRequest& clip = *request.clip;
  // The clip as it will read in either message.
  const std::string typed = SecondsText(clip.startMs) + "-" + SecondsText(clip.endMs);
  // The probe gives microseconds; whole milliseconds are kept.
  const int64_t durationMs = probe.durationUs / 1000;
  if (!HasPreviewSlider(probe.formatName) || durationMs <= 0) {
    clipError = "--clip " + typed + ": " + probe.fileName + " has no known length to clip";
    return dialog;
  }
  // For a source of 90000 ms, 10000-90000 is taken; 10000-90001, a negative start, or an end not
  // after the start is refused.
  if (clip.startMs < 0 || clip.endMs <= clip.startMs || clip.endMs > durationMs) {
    clipError = "--clip " + typed + ": the clip lies outside " + probe.fileName + ", which lasts " +
                SecondsText(durationMs) + " s";
    return dialog;
  }
  // Within the source, so both fit the records' 32-bit milliseconds.
  dialog.clipStartMs = static_cast<int32_t>(clip.startMs);
  dialog.clipEndMs = static_cast<int32_t>(clip.endMs);
  dialog.cutClipEnabled = dialog.cutClipChecked = true;
  return dialog;
}
