// What becomes of an HDR source in the chosen format, said under the formats: the engine keeps HDR
// only where the format's encoder keeps more than 8 bits, and tone-maps it to SDR everywhere else,
// which a user who picks MP4 for a phone's HDR video would not otherwise learn.

#include <QLabel>

#include "formats/OutputFormats.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"

void TfrmOption::UpdateHdrLabel() {
  const int index = grpFormats->ItemIndex();
  const TFileStreamInfo source = FProbe ? FProbe->GetFileStreamInfo() : TFileStreamInfo{};
  if (!source.VideoIsHdr || index < 0 || index >= static_cast<int>(formats::kFormatCount) ||
      formats::kOutputFormats[index].audioOnly) {
    lblHdr->hide();
    return;
  }
  lblHdr->setText(formats::KeepsHdr(formats::kOutputFormats[index], source.VideoBitDepth)
                      ? tr("HDR 来源：此格式保持 HDR（10 位）")
                      : tr("HDR 来源：此格式会转换为 SDR（色调映射）"));
  lblHdr->show();
}
