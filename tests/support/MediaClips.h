#pragma once
// Tiny media files for tests, made with Debian's ffmpeg tool into a temporary folder that lives as
// long as the test process. A clip is made once per process and name.

#include <string>
#include <vector>

namespace testclips {

// The temporary folder (ends in "/").
const std::string& Folder();

// Runs `ffmpeg -y -hide_banner -loglevel error <args> <Folder()><name>` once and returns the path.
// Throws std::runtime_error when the tool fails.
std::string Make(const std::string& name, const std::string& args);

// Common clips.
std::string VideoWithAudio();  // 1 s, 160x120, 25 fps, stereo 44.1 kHz, mp4 (h264 + aac)
std::string OddVideo();        // 1 s, 161x121, 15 fps, mono 22.05 kHz, avi (mpeg4 + mp3)
std::string Surround();        // 1 s, 160x120, 25 fps, 5.1 48 kHz, mkv (h264 + ac3)
std::string AudioOnly();       // 1 s, stereo 44.1 kHz, wav
std::string StillImage();      // 160x120 png

// The engine's temporary outputs in `folder` (hidden names with the owner's tag).
std::vector<std::string> TemporaryOutputs(const std::string& folder);

}  // namespace testclips
