#pragma once
// One conversion as the window runs it (the checks before a run, then the conversion), failing the
// test with the log when either refuses.

#include <gtest/gtest.h>

#include <string>

#include "engine/convert/Transcoder.h"

inline void ConvertOrFail(const TInputOptions& in, const TOutputOptions& out) {
  PauseStop control;
  std::string log;
  TranscodeCallbacks callbacks;
  callbacks.log = [&log](TLogLevel, const std::string& line) { log += line + "\n"; };
  std::string checkError;
  ASSERT_TRUE(CheckOutput(in, out, checkError)) << checkError;
  const TranscodeResult result = RunTranscode(in, out, TranscodeSettings{}, control, callbacks);
  ASSERT_TRUE(result.finished && !result.failed) << result.message << "\n" << log;
}
