// Track choices in presets and the kept task list: a preset speaks in languages, so that it picks
// the same tracks of the next file whatever their order; the task list keeps a task's choices as
// they are.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "builder/OptionBuilder.h"
#include "builder/TrackChoices.h"
#include "presets/DialogSettings.h"
#include "presets/PresetStore.h"
#include "presets/QueueFile.h"

namespace fs = std::filesystem;

namespace {

TTrackInfo Track(int number, std::string language, bool isDefault = false) {
  TTrackInfo t;
  t.Number = number;
  t.Language = std::move(language);
  t.Default = isDefault;
  return t;
}

TOutputOptions Built(const DialogSnapshot& settings, const std::vector<TTrackInfo>& audio,
                     const std::vector<TTrackInfo>& subtitles) {
  ProbeView source{"/films/next.mkv", "matroska", 60'000'000};
  source.audioTracks = audio;
  source.subtitleTracks = subtitles;
  NamingContext naming;
  naming.fileExists = [](const std::string&) { return false; };
  return BuildOutputOptions(settings, source, naming);
}

TEST(TrackPresets, TicksAreSavedAsLanguagesAndPickTheSameTracksOfTheNextFile) {
  // The first film: English (default) and Japanese sound; English, Japanese and an untagged
  // subtitle track. Japanese sound, the English and the untagged subtitles, Japanese burned.
  const std::vector<TTrackInfo> audio = {Track(1, "eng", true), Track(2, "jpn")};
  const std::vector<TTrackInfo> subtitles = {Track(1, "eng"), Track(2, "jpn"), Track(3, "")};
  DialogSnapshot ticked;
  ticked.audioTracksText = tracks::ChoiceOfTicks({false, true});
  ticked.subtitleTracksText = tracks::ChoiceOfTicks({true, false, true});
  ticked.subtitleBurnText = "burn:2";
  ticked.subtitleFiles = "/films/first.fr.srt";

  const fs::path folder =
      fs::temp_directory_path() / ("brelvane-tracks-" + std::to_string(std::random_device{}()));
  const PresetStore store(folder);
  std::string error;
  ASSERT_TRUE(store.Save("anime", tracks::SpokenInLanguages(ticked, audio, subtitles), error)) << error;
  const std::optional<DialogSnapshot> loaded = store.Load("anime", DialogSnapshot{}, error);
  fs::remove_all(folder);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->audioTracksText, "jpn");
  EXPECT_EQ(loaded->subtitleTracksText, "eng,3");  // the untagged track keeps its number
  EXPECT_EQ(loaded->subtitleBurnText, "burn:jpn");
  EXPECT_EQ(loaded->subtitleFiles, "");  // a file beside one film is no part of a preset

  // The next film has its tracks the other way round, French subtitles besides.
  const std::vector<TTrackInfo> audio2 = {Track(1, "ja"), Track(2, "eng", true)};
  const std::vector<TTrackInfo> subtitles2 = {Track(1, "jpn"), Track(2, "eng"), Track(3, "fre")};
  const TOutputOptions out = Built(*loaded, audio2, subtitles2);
  EXPECT_EQ(tracks::Picked(out.AudioTracks, audio2), (std::vector<bool>{true, false}));
  EXPECT_EQ(tracks::Picked(out.SubtitleTracks, subtitles2), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(out.SubtitleBurn, "burn:1");
  // A film without Japanese subtitles burns none rather than failing or burning another.
  EXPECT_EQ(Built(*loaded, audio2, {Track(1, "eng")}).SubtitleBurn, "");
}

TEST(TrackPresets, ANumberStaysWhereItsLanguageWouldTakeMore) {
  // The film's English sound and English commentary: only the film's sound was ticked.
  const std::vector<TTrackInfo> audio = {Track(1, "eng", true), Track(2, "eng"), Track(3, "jpn")};
  const std::vector<TTrackInfo> subtitles = {Track(1, "eng"), Track(2, "eng", false)};
  DialogSnapshot s;
  s.audioTracksText = "1,3";
  s.subtitleBurnText = "burn:2";  // the second English track: "eng" would name the first
  const DialogSnapshot spoken = tracks::SpokenInLanguages(s, audio, subtitles);
  EXPECT_EQ(spoken.audioTracksText, "1,jpn");
  EXPECT_EQ(spoken.subtitleBurnText, "burn:2");
  s.audioTracksText = "all";
  s.subtitleTracksText = "none";
  EXPECT_EQ(tracks::SpokenInLanguages(s, audio, subtitles).audioTracksText, "all");
  EXPECT_EQ(tracks::SpokenInLanguages(s, audio, subtitles).subtitleTracksText, "none");
}

TEST(TrackPresets, TheTaskListKeepsATasksChoicesAsTheyAreTheSessionLeavesItsFiles) {
  QueuedTask task{"/films/a.mkv", "/films/a_(new).mkv", TTaskState::Waiting, {}, {}};
  task.settings.audioTracksText = "2";
  task.settings.subtitleTracksText = "1,3";
  task.settings.subtitleBurnText = "forced";
  task.settings.subtitleFiles = "/films/a.en.srt|/subs/a.ja.ass";
  task.settings.deinterlaceIndex = 2;
  std::string error;
  const auto read = ReadQueueJson(WriteQueueJson({task}), error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front(), task);

  const DialogSnapshot session =
      SettingsFromFlat(SettingsToFlat(task.settings, SettingsScope::Session), SettingsScope::Session, {});
  EXPECT_EQ(session.subtitleFiles, "");
  EXPECT_EQ(session.audioTracksText, "2");
  EXPECT_EQ(session.deinterlaceIndex, 2);
}

}  // namespace
