#pragma once
// Option lines of the records' ExtOptions: "name=value", each ended by CR LF (a lone line may
// have none). Lines are handed to the FFmpeg objects whose AVOptions know the name; the caller
// reports those that no object took.

#include <string>
#include <vector>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace ff {

struct OptionLine {
  std::string name;  // as written, a stream suffix (":v" or ":a") included
  std::string value;
  bool used = false;  // some FFmpeg object accepted it

  std::string Text() const { return name + "=" + value; }
  std::string BaseName() const;  // name without its ":v"/":a" suffix
  char StreamKind() const;       // 'v', 'a' or 0 when the line names no stream kind
};

// Splits the text into lines at CR and LF and each line at its first "="; blank lines are
// skipped, a line without "=" gets an empty value.
std::vector<OptionLine> ParseOptionLines(const std::string& text);

// True when a line with this base name is present with value "1" (or empty).
bool HasFlag(const std::vector<OptionLine>& lines, const std::string& name);

// Adds every line whose name the AVClass (searched with its children, as FFmpeg does for an
// object's private options) knows, and that fits streamKind ('v', 'a' or 0 for a muxer or
// demuxer), to dict. Lines whose base name is in `handled` are left out.
void CollectOptions(std::vector<OptionLine>& lines, const AVClass* generic, const AVClass* priv,
                    char streamKind, const std::vector<std::string>& handled, AVDictionary** dict);

// After an object was opened with dict: a line that the object left in the dictionary was not
// accepted; every other line that was offered counts as used.
void MarkConsumed(std::vector<OptionLine>& lines, const AVDictionary* offered, const AVDictionary* leftover);

}  // namespace ff
