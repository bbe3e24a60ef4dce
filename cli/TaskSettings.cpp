#include "cli/TaskSettings.h"

#include "builder/PreviewRange.h"

DialogSnapshot SnapshotForSource(const CliRequest& request, const ProbeView& probe) {
  DialogSnapshot dialog = request.dialog;
  // A new source starts with no clip, as loading it into the dialog does.
  dialog.cutClipEnabled = dialog.cutClipChecked = false;
  dialog.selStart = dialog.selEnd = 0;
  if (!HasPreviewSlider(probe.formatName)) return dialog;

  const PreviewRange range = ComputePreviewRange(probe.durationUs, kPreviewTrackBarWidthPx);
  dialog.timeStepUs = range.timeStepUs;
  if (!request.clip) return dialog;
  dialog.selStart = PositionAtOrBelow(request.clip->startMs * 1000, range);
  dialog.selEnd = PositionAtOrBelow(request.clip->endMs * 1000, range);
  dialog.cutClipEnabled = dialog.cutClipChecked = dialog.selEnd > 0 && dialog.selEnd > dialog.selStart;
  return dialog;
}
