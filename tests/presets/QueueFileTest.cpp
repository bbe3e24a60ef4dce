// The kept task list's format: every setting of a task survives the round trip, the clip and the
// watermark kinds the engine could draw included, and texts that need escaping come back whole.

#include <gtest/gtest.h>

#include "presets/QueueFile.h"

namespace {

// Every member away from its first-showing value.
DialogSnapshot EverySettingChanged() {
  // Every member differs from its default, so a field the writer or reader drops makes the
  // whole-snapshot comparison fail. outPath and hookText carry quotes, backslashes, non-ASCII
  // characters, a newline and a tab to exercise escaping.
  DialogSnapshot s;
  s.formatIndex = 7;
  s.normIndex = 1;
  s.audioChannelsIndex = 1;
  s.audioSampleRateIndex = 2;
  s.frameRateIndex = 3;
  s.aspectRatioIndex = 1;
  s.audioCodecIndex = 1;
  s.videoCodecIndex = 1;
  s.frameSizeIndex = 4;
  s.audioVolumeChecked = true;
  s.audioVolumeText = "300";
  s.videoBitRateChecked = true;
  s.videoBitRateText = "900";
  s.audioBitRateChecked = true;
  s.audioBitRateText = "128";
  s.cropChecked = true;
  s.cropTopText = "2";
  s.cropBottomText = "4";
  s.cropLeftText = "6";
  s.cropRightText = "8";
  s.padChecked = true;
  s.padTopText = "1";
  s.padBottomText = "3";
  s.padLeftText = "5";
  s.padRightText = "7";
  s.copyTimestampChecked = true;
  s.copyCompatibleChecked = true;
  s.overwriteChecked = false;
  s.outPath = "/home/u/输出 \"a\\b\"/";
  s.vertFlipChecked = true;
  s.horiFlipChecked = true;
  s.negateChecked = true;
  s.scaleChecked = true;
  s.scaleText = "640:480";
  s.rotateChecked = true;
  s.rotateText = "90";
  // Unlike sessions and presets, the task list keeps the clip, its enabled flag and both times.
  s.cutClipEnabled = true;
  s.cutClipChecked = true;
  s.clipStartMs = 2500;
  s.clipEndMs = 7250;
  s.externalHookChecked = false;
  // The enabled flags of both watermark kinds are saved along with their ticks and texts.
  s.hookImgEnabled = true;
  s.hookImgChecked = true;
  s.hookImagePath = "/pics/logo.png";
  s.hookTxtEnabled = true;
  s.hookTxtChecked = true;
  s.hookText = "水印\n\t";
  s.hookLeftText = "11";
  s.hookTopText = "22";
  s.hookSizeText = "33";
  s.hookTextColor = "00FF00";
  s.ptssEnabled = true;
  s.ptssChecked = true;
  s.ptssText = "0-2000";
  s.beforeHookChecked = true;
  return s;
}

}  // namespace

TEST(QueueFile, EveryTaskAndSettingComesBackAsItWasWritten) {
  // The three tasks cover three states, default and changed settings, a raw UTF-8 source path, and
  // one list of partial output files.
  const std::vector<QueuedTask> tasks = {
      {"/v/a b.avi", "/v/a b_(new).mkv", TTaskState::Converting, EverySettingChanged(), {}},
      {"/v/\xe8\xa7\x86\xe9\xa2\x91.mp4",
       "/o/x_(partial).mp4",
       TTaskState::Stopped,
       DialogSnapshot{},
       {"/o/x_(partial).mp4", "/o/x_(partial_2).mp4"}},
      {"/v/c.avi", "/v/c_(new).mp4", TTaskState::Done, DialogSnapshot{}, {}},
  };
  std::string error;
  const auto read = ReadQueueJson(WriteQueueJson(tasks), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(*read, tasks);
  // An empty list also writes and reads back without error.
  ASSERT_TRUE(ReadQueueJson(WriteQueueJson({}), error));
}

TEST(QueueFile, SettingsOfTheWrongKindKeepTheirFirstValues) {
  // Every setting here is invalid except overwrite: a format out of range, a negative clip start,
  // a string for a tick, an integer for a text, and an unknown array. The task still loads.
  const std::string text =
      R"({"kind":"brelvane task list","version":1,"tasks":[{"source":"/a.avi","output":"/a.mp4",)"
      R"("state":"paused","settings":{"format":999,"clipStartMs":-5,"cutClip":"yes","videoBitRate":7,)"
      R"("overwrite":false,"unknown":[1,2]}}]})";
  std::string error;
  const auto read = ReadQueueJson(text, error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->size(), 1u);
  DialogSnapshot expected;
  expected.overwriteChecked = false;
  // The invalid settings fall back to defaults, so only overwrite differs from a default snapshot.
  EXPECT_EQ(read->front().settings, expected);
  EXPECT_EQ(read->front().state, TTaskState::Paused);
}
