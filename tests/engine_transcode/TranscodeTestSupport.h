/*
 * Gathers everything a conversion reports into one RunOutcome: Convert hooks the log, progress and
 * preview callbacks to its fields and runs RunTranscode with default settings. OutPath ensures the
 * output folder exists, and FilesLike scans that same folder.
 */
#pragma once
// Shared helpers of the conversion tests: records as the option builder fills them, a run that
// collects the log, and output paths in the clips' temporary folder.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/convert/Transcoder.h"
#include "tests/support/MediaClips.h"

namespace transcodetest {

struct RunOutcome {
  TranscodeResult result;
  std::vector<std::string> infoLines;   // Info level
  std::vector<std::string> errorLines;  // Error level
  int progressCalls = 0;
  // Minus one marks that no progress call has happened yet.
  int64_t lastPositionMs = -1;
  int64_t lastTotalMs = -1;
  int64_t lastBytes = -1;
  int previews = 0;

  // Joins all info lines and then all error lines, each ending in a newline, so errors always
  // follow info whatever order they arrived in.
  std::string Log() const {
    std::string text;
    for (const auto* lines : {&infoLines, &errorLines})
      for (const auto& line : *lines) text += line + "\n";
    return text;
  }

  bool Logged(const std::string& part) const {
    for (const auto* lines : {&infoLines, &errorLines})
      for (const auto& line : *lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

inline std::string OutPath(const std::string& name) {
  const std::string folder = testclips::Folder() + "out/";
  // Called on every path request, so the folder exists before anything writes to or lists it.
  std::filesystem::create_directories(folder);
  return folder + name;
}

inline RunOutcome Convert(const TInputOptions& in, const TOutputOptions& out, PauseStop* control = nullptr,
                          bool wantPreview = false) {
  RunOutcome run;
  // Used only when the caller passes no control of its own.
  PauseStop own;
  TranscodeCallbacks callbacks;
  callbacks.log = [&](TLogLevel level, const std::string& line) {
    if (level == TLogLevel::Info) run.infoLines.push_back(line);
    // Lines at any other level are dropped.
    if (level == TLogLevel::Error) run.errorLines.push_back(line);
  };
  // The third progress argument is ignored.
  callbacks.progress = [&](int64_t pos, int64_t total, int, int64_t bytes) {
    ++run.progressCalls;
    run.lastPositionMs = pos;
    run.lastTotalMs = total;
    run.lastBytes = bytes;
  };
  callbacks.wantPreview = [wantPreview] { return wantPreview; };
  callbacks.previewFrame = [&](const TFramePicture&) { ++run.previews; };
  run.result = RunTranscode(in, out, TranscodeSettings{}, control ? *control : own, callbacks);
  return run;
}

inline TInputOptions InputFor(const std::string& path, const std::string& ext = {}) {
  TInputOptions in;
  in.FileName = path;
  in.ExtOptions = ext;
  return in;
}

// Every file in the output folder whose name holds `part`.
inline std::vector<std::string> FilesLike(const std::string& part) {
  std::vector<std::string> names;
  // OutPath("") gives the folder with its trailing slash and creates it, so listing an untouched
  // folder does not throw. Names come back in directory order, which is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(OutPath("")))
    if (entry.path().filename().string().find(part) != std::string::npos)
      names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace transcodetest
