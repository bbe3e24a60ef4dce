/*
 * Lists every dialog setting once, as rows of an X-macro, so the snapshot, the saved keys and the
 * command line all expand from one place. The types and helpers here only describe a row's flag:
 * its name, how its value is read, what --help shows, and how many edits a TurnOn value fills. The
 * constexpr helpers cover the common kinds. Rows that need another kind (FrameSize, Folder,
 * Subtitles, AddFile) build a Flag directly.
 */
#pragma once
// Every setting of the settings dialog, each one row:
//   X(Type, member, default, key, choices, flag, saved)
// - Type, member, default: the DialogSnapshot member that holds it and the dialog's first value;
// - key: the name it is saved under (presets, the remembered session, the kept task list); part of
//   those files' format, never rename one;
// - choices: for an item index, its items' names, which the files store instead of the index;
// - flag: the brelvane-convert flag that sets it and its --help text; the flag's parsing, --help,
//   the manual page's options and the bash completion are all made from these rows;
// - saved: whether presets hold it too, or only the remembered session.
// The snapshot's members (DialogSnapshot.h), the saved keys (presets/SettingsFields.h) and the
// command line (cli/) are expanded from this list; the dialog's build fails while a row has no
// control (options/SettingsBinding.cpp).

#include <string_view>

#include "builder/Choices.h"

namespace setting {

// How a flag's value is read into the row's member. Each kind is tied to the member type of the
// rows that use it, e.g. Choice rows hold an int index, and Switch, SwitchOff and TurnOn rows hold
// a bool.
enum class FlagKind {
  // The kind of kNoFlag: rows with it have no command-line flag, such as the text rows after a
  // TurnOn check box and the watermark check boxes.
  None,
  Choice,     // the value names one of the row's choices, in any case
  // Used only by the frameSizeIndex row. Unlike Choice, it also takes a WxH size besides the item
  // names.
  FrameSize,  // "original" or a frame size's WxH
  Switch,     // takes no value; checks the box
  SwitchOff,  // takes no value; clears the box
  // In the list, each TurnOn row is followed by the text rows its parts cover. For example, cropOn
  // is followed by cropTop, cropBottom, cropLeft and cropRight, in the T,B,L,R order its value
  // names; volume, bit rates, scale and rotate cover one row each.
  TurnOn,     // checks the box and fills the `parts` edits after it with the value's comma-separated parts
  // Carried by the image, text, position, size, colour and times rows. The watermark check boxes
  // (image, text, times) have no flag of their own. --watermark-at names X,Y and sits on the
  // left-margin row, with the top-margin row after it.
  Watermark,  // a watermark's value, read as the command line's watermark flags read it (WatermarkFlags)
  // Used only by outPath, whose default is the same-as-input text. OutputBaseName joins a chosen
  // folder straight to the file name, which is why the delimiter at its end is kept.
  Folder,     // an existing folder, kept with a delimiter at its end
  // Used by the audio and subtitle track rows, both defaulting to "all". Their value texts differ
  // ("all|default|LIST" against "all|none|LIST"), so the allowed words come from each row.
  Tracks,     // one of the words of `value` but LIST, or a LIST of track numbers and languages
  Subtitles,  // one of the words of `value`, burn:N reading as burn: and a track number or language
  // Used only by subtitleFiles, which is saved TaskOnly because the files belong to one source.
  // Each use adds one path, so the flag may be given several times.
  AddFile,    // an existing file, added to the "|"-separated list the setting holds
};

// Rows that build a Flag with braces wrap it in parentheses, because the preprocessor splits macro
// arguments at every comma not inside parentheses. The helper calls below need no wrapping, since
// their own parentheses protect the commas.
struct Flag {
  // Rows with an empty name are left out of the flag parsing, --help, the manual page and the
  // completion that are made from these rows.
  std::string_view name;  // "--norm"; empty: no flag sets this setting
  FlagKind kind = FlagKind::None;
  // For a Choice with an empty value, --help lists the choice names instead. --format gives "NAME"
  // because its list is long.
  std::string_view value;  // how --help names the value ("T,B,L,R"); empty for a choice: its names
  std::string_view help;
  // Only TurnOn passes a value other than the default of 1; --crop and --pad pass 4.
  int parts = 1;  // TurnOn: how many edits after the check box the value fills
};

// InPresets: presets, the remembered session and the kept task list; SessionOnly: not presets;
// TaskOnly: only the kept task list (it belongs to one source, as its clip does).
enum class Saved { InPresets, SessionOnly, TaskOnly };

// All members are at their defaults: an empty name, FlagKind::None, an empty value and help, and
// parts 1.
inline constexpr Flag kNoFlag{};

// The argument order is name, help, value, unlike TurnOn, Watermark and Tracks, which take name,
// value, help. Swapping them puts the help text where --help names the value.
constexpr Flag Choose(std::string_view name, std::string_view help, std::string_view value = {}) {
  return {name, FlagKind::Choice, value, help};
}
// The box-checking form, used by the flip, negate and copy switches, whose members all default to
// false.
constexpr Flag Switch(std::string_view name, std::string_view help) {
  return {name, FlagKind::Switch, {}, help};
}
// Used only by --no-overwrite, whose member defaults to true, so the flag is the only way the
// command line clears it.
constexpr Flag SwitchOff(std::string_view name, std::string_view help) {
  return {name, FlagKind::SwitchOff, {}, help};
}
// parts defaults to 1 for the single-edit settings; the value text (e.g. "T,B,L,R") is what --help
// shows for the comma-separated parts.
constexpr Flag TurnOn(std::string_view name, std::string_view value, std::string_view help, int parts = 1) {
  return {name, FlagKind::TurnOn, value, help, parts};
}
// Every watermark flag shares this kind. Its value is read the way the command line's watermark
// flags read it, not split into edits like TurnOn.
constexpr Flag Watermark(std::string_view name, std::string_view value, std::string_view help) {
  return {name, FlagKind::Watermark, value, help};
}

// The allowed words and LIST form are named by the value text, e.g. "all|default|LIST". LIST holds
// track numbers from 1 and languages.
constexpr Flag Tracks(std::string_view name, std::string_view value, std::string_view help) {
  return {name, FlagKind::Tracks, value, help};
}

// Passes the same name list as both parts of the ChoiceList. The format row instead gives two
// different lists.
template <class Names>
constexpr choices::ChoiceList Items(const Names& names) {
  return {names, names};
}

}  // namespace setting

// clang-format off
#define BRELVANE_DIALOG_SETTINGS(X)                                                                          \
  X(int, formatIndex, choices::kDefaultFormat, "format",                                                     \
    (choices::ChoiceList{formats::kFormatNames, choices::kFormatListed}),                                    \
    setting::Choose("--format", "", "NAME"), setting::Saved::InPresets)                                      \
  X(int, normIndex, 0, "norm", setting::Items(choices::kNormNames),                                          \
    setting::Choose("--norm", "television norm of VCD, SVCD and DVD"), setting::Saved::InPresets)            \
  X(int, audioChannelsIndex, 0, "audioChannels", setting::Items(choices::kAudioChannelNames),                \
    setting::Choose("--channels", "audio channels"), setting::Saved::InPresets)                              \
  X(int, audioSampleRateIndex, 0, "audioSampleRate", setting::Items(choices::kAudioSampleRateNames),         \
    setting::Choose("--sample-rate", "audio samples per second"), setting::Saved::InPresets)                 \
  X(int, frameRateIndex, 0, "frameRate", setting::Items(choices::kFrameRateNames),                           \
    setting::Choose("--fps", "video frames per second"), setting::Saved::InPresets)                          \
  X(int, aspectRatioIndex, 0, "aspectRatio", setting::Items(choices::kAspectRatioNames),                     \
    setting::Choose("--aspect", "display aspect ratio"), setting::Saved::InPresets)                          \
  X(int, audioCodecIndex, 0, "audioCodec", setting::Items(choices::kAudioCodecNames),                        \
    setting::Choose("--audio-codec", "audio encoder"), setting::Saved::InPresets)                            \
  X(int, videoCodecIndex, 0, "videoCodec", setting::Items(choices::kVideoCodecNames),                        \
    setting::Choose("--video-codec", "video encoder"), setting::Saved::InPresets)                            \
  X(int, frameSizeIndex, 0, "frameSize", setting::Items(choices::kFrameSizeNames),                           \
    (setting::Flag{"--size", setting::FlagKind::FrameSize, "original|WxH", "one of:"}),                      \
    setting::Saved::InPresets)                                                                               \
  X(bool, audioVolumeChecked, false, "audioVolumeOn", choices::kNoChoices,                                   \
    setting::TurnOn("--volume", "TEXT", "volume factor, 256 = unchanged"), setting::Saved::InPresets)        \
  X(std::string, audioVolumeText, "256", "audioVolume", choices::kNoChoices, setting::kNoFlag,               \
    setting::Saved::InPresets)                                                                               \
  X(bool, videoBitRateChecked, false, "videoBitRateOn", choices::kNoChoices,                                 \
    setting::TurnOn("--video-bitrate", "TEXT", "video bit rate, Kbps"), setting::Saved::InPresets)           \
  X(std::string, videoBitRateText, "200", "videoBitRate", choices::kNoChoices, setting::kNoFlag,             \
    setting::Saved::InPresets)                                                                               \
  X(bool, audioBitRateChecked, false, "audioBitRateOn", choices::kNoChoices,                                 \
    setting::TurnOn("--audio-bitrate", "TEXT", "audio bit rate, Kbps"), setting::Saved::InPresets)           \
  X(std::string, audioBitRateText, "64", "audioBitRate", choices::kNoChoices, setting::kNoFlag,              \
    setting::Saved::InPresets)                                                                               \
  X(bool, cropChecked, false, "cropOn", choices::kNoChoices,                                                 \
    setting::TurnOn("--crop", "T,B,L,R", "pixels removed at the top, bottom, left and right", 4),            \
    setting::Saved::InPresets)                                                                               \
  X(std::string, cropTopText, "0", "cropTop", choices::kNoChoices, setting::kNoFlag,                         \
    setting::Saved::InPresets)                                                                               \
  X(std::string, cropBottomText, "0", "cropBottom", choices::kNoChoices, setting::kNoFlag,                   \
    setting::Saved::InPresets)                                                                               \
  X(std::string, cropLeftText, "0", "cropLeft", choices::kNoChoices, setting::kNoFlag,                       \
    setting::Saved::InPresets)                                                                               \
  X(std::string, cropRightText, "0", "cropRight", choices::kNoChoices, setting::kNoFlag,                     \
    setting::Saved::InPresets)                                                                               \
  X(bool, padChecked, false, "padOn", choices::kNoChoices,                                                   \
    setting::TurnOn("--pad", "T,B,L,R", "black pixels added at the top, bottom, left and right", 4),         \
    setting::Saved::InPresets)                                                                               \
  X(std::string, padTopText, "0", "padTop", choices::kNoChoices, setting::kNoFlag,                           \
    setting::Saved::InPresets)                                                                               \
  X(std::string, padBottomText, "0", "padBottom", choices::kNoChoices, setting::kNoFlag,                     \
    setting::Saved::InPresets)                                                                               \
  X(std::string, padLeftText, "0", "padLeft", choices::kNoChoices, setting::kNoFlag,                         \
    setting::Saved::InPresets)                                                                               \
  X(std::string, padRightText, "0", "padRight", choices::kNoChoices, setting::kNoFlag,                       \
    setting::Saved::InPresets)                                                                               \
  X(bool, vertFlipChecked, false, "vertFlip", choices::kNoChoices,                                           \
    setting::Switch("--vflip", "turn the picture upside down"), setting::Saved::InPresets)                   \
  X(bool, horiFlipChecked, false, "horiFlip", choices::kNoChoices,                                           \
    setting::Switch("--hflip", "mirror the picture"), setting::Saved::InPresets)                             \
  X(bool, negateChecked, false, "negate", choices::kNoChoices,                                               \
    setting::Switch("--negate", "show the picture's negative"), setting::Saved::InPresets)                   \
  X(bool, scaleChecked, false, "scaleOn", choices::kNoChoices,                                               \
    setting::TurnOn("--scale", "TEXT", "scale filter argument, e.g. 320:240"), setting::Saved::InPresets)    \
  X(std::string, scaleText, "320:240", "scale", choices::kNoChoices, setting::kNoFlag,                       \
    setting::Saved::InPresets)                                                                               \
  X(bool, rotateChecked, false, "rotateOn", choices::kNoChoices,                                             \
    setting::TurnOn("--rotate", "TEXT", "degrees, a whole number"), setting::Saved::InPresets)               \
  X(std::string, rotateText, "45", "rotate", choices::kNoChoices, setting::kNoFlag,                          \
    setting::Saved::InPresets)                                                                               \
  X(bool, hookImgChecked, false, "watermarkImageOn", choices::kNoChoices, setting::kNoFlag,                  \
    setting::Saved::InPresets)                                                                               \
  X(std::string, hookImagePath, "", "watermarkImage", choices::kNoChoices,                                   \
    setting::Watermark("--watermark-image", "FILE", "burn a BMP, PNG or JPEG picture into the video"),       \
    setting::Saved::InPresets)                                                                               \
  X(bool, hookTxtChecked, false, "watermarkTextOn", choices::kNoChoices, setting::kNoFlag,                   \
    setting::Saved::InPresets)                                                                               \
  X(std::string, hookText, "Brelvane", "watermarkText", choices::kNoChoices,                                 \
    setting::Watermark("--watermark-text", "TEXT", "burn a text into the video (Noto Sans CJK)"),            \
    setting::Saved::InPresets)                                                                               \
  X(std::string, hookLeftText, "10", "watermarkLeft", choices::kNoChoices,                                   \
    setting::Watermark("--watermark-at", "X,Y",                                                              \
                       "the watermark's left and top margins in pixels (default 10,20)"),                    \
    setting::Saved::InPresets)                                                                               \
  X(std::string, hookTopText, "20", "watermarkTop", choices::kNoChoices, setting::kNoFlag,                   \
    setting::Saved::InPresets)                                                                               \
  X(std::string, hookSizeText, "16", "watermarkSize", choices::kNoChoices,                                   \
    setting::Watermark("--watermark-size", "N", "text size in pixels (default 16)"),                         \
    setting::Saved::InPresets)                                                                               \
  X(std::string, hookTextColor, "FFFFFF", "watermarkColor", choices::kNoChoices,                             \
    setting::Watermark("--watermark-color", "RRGGBB", "text colour (default FFFFFF)"),                       \
    setting::Saved::InPresets)                                                                               \
  X(bool, ptssChecked, false, "watermarkTimesOn", choices::kNoChoices, setting::kNoFlag,                     \
    setting::Saved::InPresets)                                                                               \
  X(std::string, ptssText, "0-5000,10000-15000", "watermarkTimes", choices::kNoChoices,                      \
    setting::Watermark("--watermark-times", "SPANS",                                                         \
                       "show the watermark only in these spans of the output, milliseconds, "                \
                       "e.g. 0-5000,10000-15000 (default: throughout)"),                                     \
    setting::Saved::InPresets)                                                                               \
  X(bool, copyTimestampChecked, false, "copyTimestamps", choices::kNoChoices,                                \
    setting::Switch("--copy-timestamps", "keep the source's time stamps"), setting::Saved::InPresets)        \
  X(bool, copyCompatibleChecked, false, "copyCompatible", choices::kNoChoices,                               \
    setting::Switch("--copy-compatible", "copy a stream that no setting changes instead of converting it"),  \
    setting::Saved::InPresets)                                                                               \
  X(int, deinterlaceIndex, 0, "deinterlace", setting::Items(choices::kDeinterlaceNames),                     \
    setting::Choose("--deinterlace",                                                                         \
                    "make an interlaced picture progressive: auto when the source is found interlaced"),     \
    setting::Saved::InPresets)                                                                               \
  X(std::string, audioTracksText, "all", "audioTracks", choices::kNoChoices,                                 \
    setting::Tracks("--audio-tracks", "all|default|LIST",                                                    \
                    "sound tracks converted: all (where the format holds several), the default one, or "     \
                    "a comma list of track numbers (from 1) and ISO 639 languages, e.g. jpn,eng"),           \
    setting::Saved::InPresets)                                                                               \
  X(std::string, subtitleTracksText, "all", "subtitleTracks", choices::kNoChoices,                           \
    setting::Tracks("--subtitle-tracks", "all|none|LIST",                                                    \
                    "subtitle tracks kept where the format holds them: all, none, or a comma list of "       \
                    "track numbers (from 1; files beside the source after the source's own) and "            \
                    "languages"),                                                                            \
    setting::Saved::InPresets)                                                                               \
  X(std::string, subtitleBurnText, "keep", "subtitles", choices::kNoChoices,                                 \
    (setting::Flag{"--subtitles", setting::FlagKind::Subtitles, "keep|keep-or-burn|burn:N|forced|none",      \
                   "keep the subtitles where the format holds them and burn none; keep them and burn the "   \
                   "first that the format cannot hold; burn subtitle track N (or the first of a language, "  \
                   "burn:eng) into the picture; burn only the cues marked forced; or no subtitles at all"}), \
    setting::Saved::InPresets)                                                                               \
  X(std::string, subtitleFiles, "", "subtitleFiles", choices::kNoChoices,                                    \
    (setting::Flag{"--subtitle-file", setting::FlagKind::AddFile, "PATH",                                    \
                   "take an SRT, ASS/SSA or WebVTT file as a subtitle track of each source, numbered after "  \
                   "its own and those beside it (may be given again)"}),                                     \
    setting::Saved::TaskOnly)                                                                                \
  X(bool, overwriteChecked, true, "overwrite", choices::kNoChoices,                                          \
    setting::SwitchOff("--no-overwrite", "never replace an existing output; pick a _(new_N) name"),          \
    setting::Saved::InPresets)                                                                               \
  X(std::string, outPath, std::string(choices::kSameAsInput), "outputFolder", choices::kNoChoices,           \
    (setting::Flag{"--out", setting::FlagKind::Folder, "DIR",                                                \
                   "output folder (default: beside each source)"}),                                          \
    setting::Saved::SessionOnly)
// clang-format on
