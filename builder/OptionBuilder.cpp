#include "builder/OptionBuilder.h"

#include <filesystem>
#include <system_error>

#include "builder/AudioVideoParams.h"
#include "builder/ClipRange.h"
#include "builder/FilterChain.h"
#include "builder/FormatStep.h"
#include "builder/OutputNaming.h"
#include "builder/TrackChoices.h"
#include "builder/Watermark.h"

namespace {

// The radio group always has a chosen item; a snapshot outside the list counts as the form's own.
const formats::OutputFormat& ChosenFormat(const DialogSnapshot& dialog) {
  const bool inList = dialog.formatIndex >= 0 && dialog.formatIndex < static_cast<int>(formats::kFormatCount);
  return formats::kOutputFormats[inList ? static_cast<size_t>(dialog.formatIndex) : formats::kDefaultFormat];
}

// The tracks the output takes and the subtitle burned into its picture. "all" and "keep" are the
// records' defaults; "none" leaves every subtitle out, the kept ones too.
void ApplyTrackChoices(const DialogSnapshot& dialog, const ProbeView& probe, TOutputOptions& out) {
  if (dialog.audioTracksText != tracks::kAll) out.AudioTracks = dialog.audioTracksText;
  if (dialog.subtitleTracksText != tracks::kAll) out.SubtitleTracks = dialog.subtitleTracksText;
  const std::string& burn = dialog.subtitleBurnText;
  if (burn == tracks::kNone) {
    out.SubtitleBurn = tracks::kNone;
    out.SubtitleTracks = tracks::kNone;
  } else if (burn.starts_with(tracks::kBurnPrefix)) {
    // A language the source has no track of burns nothing.
    if (const int number = tracks::BurnedTrack(burn, probe.subtitleTracks); number > 0)
      out.SubtitleBurn = std::string(tracks::kBurnPrefix) + std::to_string(number);
  } else if (burn != tracks::kKeep) {
    out.SubtitleBurn = burn;
  }
  out.SubtitleFiles = dialog.subtitleFiles;
}

}  // namespace

bool RegularFileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::u8path(path), ec);
}

TOutputOptions BuildOutputOptions(const DialogSnapshot& dialog, const ProbeView& probe,
                                  const NamingContext& naming) {
  TOutputOptions out;
  InitOutputOptions(out);
  const formats::OutputFormat& format = ChosenFormat(dialog);

  ApplyAudioVideoChoices(dialog, out);
  if (ClipSelected(dialog)) out.Duration = GetClipLength(dialog, probe.durationUs);
  out.CopyTimestamp = dialog.copyTimestampChecked;
  out.CopyCompatible = dialog.copyCompatibleChecked;
  out.VideoFilters = BuildVideoFilters(dialog);
  if (dialog.deinterlaceIndex >= 0 &&
      static_cast<size_t>(dialog.deinterlaceIndex) < choices::kDeinterlace.size())
    out.Deinterlace = dialog.deinterlaceIndex;
  ApplyTrackChoices(dialog, probe, out);

  ApplyFormatOverrides(format, dialog.normIndex, out);
  // Rate limits belong to the engine's disc targets and encoders, never to a user choice.
  out.VideoMaxRate = 0;
  out.VideoBufSize = 0;
  ApplyWatermark(dialog, out);
  out.HookBeforeEvent = false;

  ApplyCropAndPad(dialog, out);

  out.FileExt = formats::OutputSuffix(format, out.NormType);
  const NameQuery query{naming.fileExists ? naming.fileExists : RegularFileExists, &naming.takenNames,
                        dialog.overwriteChecked};
  out.FileName = FreeOutputName(OutputBaseName(probe.fileName, dialog.outPath), out.FileExt, query);
  out.Overwrite = true;
  return out;
}

TInputOptions BuildInputOptions(const DialogSnapshot& dialog, const ProbeView& probe) {
  TInputOptions in;
  InitInputOptions(in);
  in.FileName = probe.fileName;
  in.FileFormat = probe.formatName;
  if (ClipSelected(dialog)) in.StartTime = GetClipStart(dialog, probe.durationUs);
  if (ChosenFormat(dialog).audioOnly) in.ExtOptions = "vn=1";
  return in;
}
