/*
 * Describes each sound and subtitle track the probe lists and what the output records do with it,
 * deciding with the same track-choice rules as builder/TrackChoices, so that the account matches
 * the picking.
 */
#include "cli/TrackReport.h"

#include <string>

#include "builder/TrackChoices.h"
#include "cli/RecordPrinter.h"

namespace {

// "1 jpn ac3 \"Commentary\" default forced", as far as the probe knows it.
std::string Described(const TTrackInfo& t) {
  std::string text = std::to_string(t.Number);
  // An unknown language reads "und"; an empty codec is left out.
  for (const std::string& part : {t.Language.empty() ? std::string("und") : t.Language, t.Codec})
    if (!part.empty()) text += " " + part;
  if (!t.Title.empty()) text += " \"" + EscapeFieldText(t.Title) + "\"";
  if (!t.FileName.empty()) text += " file " + EscapeFieldText(t.FileName);
  if (t.Default) text += " default";
  if (t.Forced) text += " forced";
  return text;
}

// The records' empty choice takes every track.
std::string_view ChoiceOf(const std::string& field) { return field.empty() ? tracks::kAll : field; }

}  // namespace

void PrintTracks(std::ostream& out, const std::vector<TTrackInfo>& audio,
                 const std::vector<TTrackInfo>& subtitles, const TInputOptions& input,
                 const TOutputOptions& output) {
  if (audio.empty() && subtitles.empty()) {
    out << "track: the source lists no sound or subtitle tracks\n\n";
    return;
  }
  // Picked gives one flag per track, in the tracks' order.
  const std::vector<bool> sound = tracks::Picked(ChoiceOf(output.AudioTracks), audio);
  for (size_t i = 0; i < audio.size(); ++i) {
    out << "track.sound " << Described(audio[i]) << ": ";
    if (!sound[i])
      out << "left out";
    else if (output.AudioTracks.empty() && audio.size() > 1)
      out << "converted (a format of one sound track takes the default one alone)";
    else
      out << "converted";
    out << '\n';
  }

  // With the picture turned off by the record, or by "vn=1" found anywhere in the input's extra
  // options, every subtitle is left out.
  const bool noPicture = output.DisableVideo || input.ExtOptions.find("vn=1") != std::string::npos;
  const std::string& burn = output.SubtitleBurn;
  // The chosen track is matched by its Number, not its position in the list.
  const int burned = tracks::BurnedTrack(burn, subtitles);
  const std::vector<bool> kept = tracks::Picked(ChoiceOf(output.SubtitleTracks), subtitles);
  for (size_t i = 0; i < subtitles.size(); ++i) {
    out << "track.subtitle " << Described(subtitles[i]) << ": ";
    // The order of the tests decides: no picture or burning none outweighs everything, and the
    // burned track reads burned even when the choice would not keep it.
    if (noPicture || burn == tracks::kNone)
      out << "left out";
    else if (burned == subtitles[i].Number)
      out << "burned into the picture";
    else if (!kept[i])
      out << "left out";
    else if (burn == tracks::kKeepOrBurn)
      out << "kept where the format holds it; the first the format cannot hold is burned";
    else if (burn == tracks::kForced)
      out << "kept where the format holds it; its cues marked forced are burned";
    else
      out << "kept where the format holds it, else left out";
    out << '\n';
  }
  out << '\n';
}
