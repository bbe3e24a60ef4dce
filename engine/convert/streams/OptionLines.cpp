/*
 * Turns the ExtOptions text into option lines and offers each to the FFmpeg objects whose AVOption
 * classes know its name. A caller parses once, calls CollectOptions for each object to fill the
 * dictionary it opens that object with, then MarkConsumed with the dictionary FFmpeg hands back,
 * so that the used flags build up across objects.
 */
#include "engine/convert/streams/OptionLines.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>

namespace ff {

std::string OptionLine::BaseName() const {
  const auto colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(0, colon);
}

char OptionLine::StreamKind() const {
  const auto colon = name.find(':');
  // A colon at the very end, as in "crf:", names no kind, the same as no colon.
  if (colon == std::string::npos || colon + 1 >= name.size()) return 0;
  return name[colon + 1];
}

std::vector<OptionLine> ParseOptionLines(const std::string& text) {
  std::vector<OptionLine> lines;
  size_t start = 0;
  // The <= reads the segment after the last separator; CR LF leaves an empty segment between them,
  // which the blank check drops.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    // An all-blank line has no non-blank character, so the min clamps the erase to the whole line.
    line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
    if (!line.empty()) {
      const auto eq = line.find('=');
      OptionLine option;
      option.name = line.substr(0, eq);
      if (eq != std::string::npos) option.value = line.substr(eq + 1);
      lines.push_back(std::move(option));
    }
    start = end + 1;
  }
  return lines;
}

bool HasFlag(const std::vector<OptionLine>& lines, const std::string& name) {
  return std::any_of(lines.begin(), lines.end(), [&](const OptionLine& l) {
    // "name=0" or any other value leaves the flag unset.
    return l.BaseName() == name && (l.value.empty() || l.value == "1");
  });
}

namespace {

// The generic classes of codecs and formats list every codec's or format's private class as
// a child, so only the object's own private class is searched with its children.
bool Knows(const AVClass* cls, const std::string& name, bool withChildren) {
  if (!cls) return false;
  const AVClass* c = cls;
  const int flags = AV_OPT_SEARCH_FAKE_OBJ | (withChildren ? AV_OPT_SEARCH_CHILDREN : 0);
  return av_opt_find(&c, name.c_str(), nullptr, 0, flags) != nullptr;
}

}  // namespace

void CollectOptions(std::vector<OptionLine>& lines, const AVClass* generic, const AVClass* priv,
                    char streamKind, const std::vector<std::string>& handled, AVDictionary** dict) {
  for (auto& line : lines) {
    const std::string base = line.BaseName();
    // A handled name is set by the caller itself and is never offered to FFmpeg here.
    if (std::find(handled.begin(), handled.end(), base) != handled.end()) continue;
    const char kind = line.StreamKind();
    if (kind != 0 && kind != streamKind) continue;
    if (Knows(generic, base, false) || Knows(priv, base, true))
      av_dict_set(dict, base.c_str(), line.value.c_str(), 0);
  }
}

void MarkConsumed(std::vector<OptionLine>& lines, const AVDictionary* offered, const AVDictionary* leftover) {
  for (auto& line : lines) {
    const std::string base = line.BaseName();
    if (!av_dict_get(offered, base.c_str(), nullptr, 0)) continue;
    // Used is only ever set, so a line that one object accepted stays used even when a later
    // object leaves it over.
    if (!av_dict_get(leftover, base.c_str(), nullptr, 0)) line.used = true;
  }
}

}  // namespace ff
