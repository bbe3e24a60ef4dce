#include "builder/OptionBuilder.h"

#include "builder/AudioVideoParams.h"
#include "builder/Choices.h"
#include "builder/ClipRange.h"
#include "builder/FilterChain.h"
#include "builder/FormatTable.h"
#include "builder/OutputNaming.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view kAudioOnlyFormats = "aac ac3 mp2 mp3 wav wma";

// The radio group always has a chosen item; a snapshot outside the list counts as the form's own.
std::string ChosenFormatLower(const DialogSnapshot& dialog) {
  const int index = dialog.formatIndex >= 0 && dialog.formatIndex < static_cast<int>(choices::kFormats.size())
                        ? dialog.formatIndex
                        : choices::kDefaultFormat;
  std::string text(choices::kFormats[static_cast<size_t>(index)]);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

bool RegularFileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::u8path(path), ec);
}

void BuildOutputOptions(const DialogSnapshot& dialog, const ProbeView& probe, const NamingContext& naming,
                        TOutputOptions& output) {
  TOutputOptions out;
  InitOutputOptions(out);
  std::string formatExt = "." + ChosenFormatLower(dialog);

  ApplyAudioVideoChoices(dialog, out);
  if (ClipSelected(dialog)) out.Duration = GetClipLength(dialog, probe.durationUs);
  out.CopyTimestamp = dialog.copyTimestampChecked;
  out.VideoFilters = BuildVideoFilters(dialog);

  ApplyFormatOverrides(dialog.normIndex, formatExt, out);
  // Rate limits belong to the engine's disc targets and encoders, never to a user choice.
  out.VideoMaxRate = 0;
  out.VideoBufSize = 0;
  // The watermark box reaches neither record: its hook switches are always off.
  out.HookTimeRange = false;
  out.HookBeforeEvent = false;

  ApplyCropAndPad(dialog, out);

  out.FileExt = DiscTargetSuffix(formatExt, out.NormType);
  const NameQuery query{naming.fileExists ? naming.fileExists : RegularFileExists, &naming.takenNames,
                        dialog.overwriteChecked};
  out.FileName = FreeOutputName(OutputBaseName(probe.fileName, dialog.outPath), out.FileExt, query);
  out.Overwrite = true;

  output = out;
}

void BuildInputOptions(const DialogSnapshot& dialog, const ProbeView& probe, TInputOptions& input) {
  TInputOptions in;
  InitInputOptions(in);
  in.FileName = probe.fileName;
  in.FileFormat = probe.formatName;
  if (ClipSelected(dialog)) in.StartTime = GetClipStart(dialog, probe.durationUs);
  if (kAudioOnlyFormats.find(ChosenFormatLower(dialog)) != std::string_view::npos) in.ExtOptions = "vn=1";
  input = in;
}
