// Putting a task's clip back into the dialog (its other settings go back with ApplySettings), and
// the "same settings for the rest" box of a batch of files.

#include <QCheckBox>

#include "options/OptionFrm.h"
#include "options/TrackBar.h"

void TfrmOption::RestoreClip(const DialogSnapshot& s) {
  // The subtitle files added to this source, which LoadProbe let go of as it does the clip.
  FSubtitleFiles = s.subtitleFiles;
  ShowTracks();
  // The points are kept in source time; on this source's scale they fall on these positions.
  if (FTimeStep <= 0 || s.clipEndMs <= s.clipStartMs) return;
  const auto position = [this](int32_t ms) { return static_cast<int>(int64_t{ms} * 1000 / FTimeStep); };
  if (position(s.clipEndMs) > trcPreview->Max()) return;
  trcPreview->SetPosition(position(s.clipStartMs));
  btnStartTimeClick();
  trcPreview->SetPosition(position(s.clipEndMs));
  btnEndTimeClick();
  chkCutClip->setChecked(s.cutClipChecked);
}

void TfrmOption::SetRestCount(int n) {
  chkSameForRest->setChecked(false);
  chkSameForRest->setVisible(n > 0);
  if (n > 0) chkSameForRest->setText(tr("对其余 %1 个文件使用相同设置").arg(n));
}

bool TfrmOption::SameForRest() const {
  return chkSameForRest->isVisibleTo(this) && chkSameForRest->isChecked();
}
