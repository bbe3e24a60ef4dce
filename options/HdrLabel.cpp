// What becomes of an HDR source in the chosen format, said under the formats: the engine keeps HDR
// only where the format's encoder keeps more than 8 bits, and tone-maps it to SDR everywhere else,
// which a user who picks MP4 for a phone's HDR video would not otherwise learn. A stream copied
// unchanged ("兼容时直接复制") stays as it is, HDR included; whether the engine copies it depends on
// the source's codec and on every other setting, so the line only says that it may.

#include <QCheckBox>
#include <QLabel>

#include "formats/OutputFormats.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"

void TfrmOption::UpdateHdrLabel() {
  const int index = grpFormats->ItemIndex();
  const TFileStreamInfo source = FProbe ? FProbe->GetFileStreamInfo() : TFileStreamInfo{};
  if (!source.VideoIsHdr || index < 0 || index >= static_cast<int>(formats::kFormatCount) ||
      formats::kOutputFormats[static_cast<size_t>(index)].audioOnly) {
    lblHdr->hide();
    return;
  }
  const formats::OutputFormat& format = formats::kOutputFormats[static_cast<size_t>(index)];
  if (formats::KeepsHdr(format, source.VideoBitDepth))
    lblHdr->setText(tr("HDR 来源：此格式保持 HDR（10 位）"));
  else if (chkCopyCompatible->isChecked() && format.discTarget == 0)  // discs are always encoded
    lblHdr->setText(tr("HDR 来源：此格式会转换为 SDR（色调映射），直接复制时除外"));
  else
    lblHdr->setText(tr("HDR 来源：此格式会转换为 SDR（色调映射）"));
  lblHdr->show();
}
