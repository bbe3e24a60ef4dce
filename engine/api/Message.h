#pragma once
// What the engine tells a person when it refuses a file or a conversion fails, as a code with its
// arguments, so that a window can word it in its own language. The engine's English text (what
// LastError() and the end-of-task message hold, and what the command line prints) is made beside
// it and stays as it was; Detail is FFmpeg's or the system's own text, shown after the worded one.
//
// The codes travel between processes (the conversion processes report their results to the
// engine library over a socket): their numbers are fixed, new codes take new numbers.
//
// Plain values; any thread.

#include <string>
#include <vector>

enum class TMessageCode : int {
  None = 0,                 // no code: Detail holds the engine's English text as it stands
  FileNotFound = 1,         // Args: file
  IsFolder = 2,             // Args: file
  NotRegularFile = 3,       // Args: file, kind ("fifo", "socket", "device" or "other")
  EmptyFile = 4,            // Args: file
  NotMedia = 5,             // Args: file; Detail: FFmpeg's text
  StreamsUnreadable = 6,    // Args: file; Detail: FFmpeg's text
  UnknownInputFormat = 7,   // Args: format name
  NoAudioForAudioOnly = 8,  // Args: container
  NoVideoForVideoOnly = 9,  // Args: container
  DiskFull = 10,            // Args: output file; Detail: the system's text
  ProcessEnded = 11,        // Args: file, "signal", "exit" or "wait", the number, a signal's name ("SIGKILL")
  Stalled = 12,             // Args: file, seconds without progress
  StopTooLong = 13,         // Args: file, seconds
  NoAudioStream = 14,       // Args: file
  NoStreams = 15,           // Args: file
  CutShort = 16,            // Args: file, bytes there, bytes its index refers to
  NothingDecodable = 17,    // Args: file
  NoPicture = 18,           // Args: file; Detail: the decoder's text
  NoSound = 19,             // Args: file; Detail: the decoder's text
  OutputFolderMissing = 20,     // Args: folder
  OutputIsFolder = 21,          // Args: output file
  OutputExists = 22,            // Args: output file
  OutputFolderUnwritable = 23,  // Args: output file; Detail: the system's text, when there is one
  OutputNotNamed = 24,          // Args: output file; Detail: the engine's text with the system's
  ConversionFailed = 25,        // Args: file; Detail: the engine's text (a failure no other code names)
  EncodingFailed = 26,          // Args: file, encoder; Detail: FFmpeg's text
  FilteringFailed = 27,         // Args: file; Detail: FFmpeg's text
  WatermarkUnreadable = 28,     // Args: picture file
  SourceDamaged = 29,  // Args: file, "picture", "sound" or "" (all), where it ended, its length or ""
  TimesDamaged = 30,   // Args: file, where; Detail: the engine's text
  CannotConvert = 31,  // Args: file; Detail: the engine's text (a refusal before a run no other code names)
  ProbeEnded = 32,     // Args: file, then as ProcessEnded: how, the number, a signal's name
  ProbeStalled = 33,   // Args: file, seconds without an answer
};

struct TMessage {
  TMessageCode Code = TMessageCode::None;
  std::vector<std::string> Args;
  std::string Detail;

  bool HasCode() const { return Code != TMessageCode::None; }
  // The argument at i, or "" when the sender gave fewer (a message from an older sender).
  std::string Arg(size_t i) const { return i < Args.size() ? Args[i] : std::string(); }
};

// A message without a code, carrying an English text as it stands.
inline TMessage UncodedMessage(const std::string& englishText) {
  return {TMessageCode::None, {}, englishText};
}
