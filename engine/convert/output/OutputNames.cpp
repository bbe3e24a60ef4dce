/*
 * Builds the alternative names of an output from its path: the folder is split off, the extension
 * separated, any earlier "_(new)" marker removed, and FittedName joins head, tag and extension.
 * Only the name is held to kMaxNameBytes, never the folder.
 */
#include "engine/convert/output/OutputNames.h"

#include <algorithm>
#include <cctype>

namespace ff {

namespace {

struct PathParts {
  std::string folder;  // with its trailing separator, or empty
  std::string name;
};

PathParts SplitPath(const std::string& path) {
#if defined(_WIN32)
  // On Windows a drive colon also ends the folder, as in "C:clip.mp4".
  const size_t slash = path.find_last_of("/\\:");
#else
  const size_t slash = path.rfind('/');
#endif
  if (slash == std::string::npos) return {{}, path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The extension runs from the name's last "." on; a leading "." (a hidden name) is not one.
size_t ExtensionStart(const std::string& name) {
  const size_t dot = name.rfind('.');
  // A name such as ".hidden" gets no extension: the whole name is the head.
  return dot == std::string::npos || dot == 0 ? name.size() : dot;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Strips "_(new)" or "_(new_M)" from the end of head.
std::string_view WithoutNewMarker(std::string_view head) {
  if (EndsWith(head, "_(new)")) return head.substr(0, head.size() - 6);
  if (!EndsWith(head, ")")) return head;
  const size_t open = head.rfind("_(new_");
  if (open == std::string_view::npos) return head;
  // The text between "_(new_" and the closing ")", e.g. "12" in "clip_(new_12)".
  const std::string_view digits = head.substr(open + 6, head.size() - open - 7);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c); }))
    return head;
  return head.substr(0, open);
}

}  // namespace

std::string FittedName(std::string_view head, std::string_view tag, std::string_view tail) {
  const size_t fixed = tag.size() + tail.size();
  // When tag and tail alone reach the limit, the head is left uncut and the name stays too long.
  if (head.size() + fixed > kMaxNameBytes && fixed < kMaxNameBytes) {
    size_t keep = kMaxNameBytes - fixed;
    // Never cut inside a UTF-8 sequence: back off over its continuation bytes.
    while (keep > 0 && (static_cast<unsigned char>(head[keep]) & 0xC0) == 0x80) --keep;
    head = head.substr(0, keep);
  }
  std::string name(head);
  name += tag;
  name += tail;
  return name;
}

std::string NumberedOutputName(const std::string& finalPath, const std::string& fileExt, int n) {
  const PathParts parts = SplitPath(finalPath);
  std::string_view head = parts.name;
  std::string_view tail;
  // Where the name ends with fileExt and has more before it, that whole suffix is the tail, e.g.
  // ".tar.gz" in "a_(new).tar.gz"; else the tail starts at the last dot.
  if (!fileExt.empty() && EndsWith(head, fileExt) && head.size() > fileExt.size()) {
    tail = head.substr(head.size() - fileExt.size());
    head = head.substr(0, head.size() - fileExt.size());
  } else {
    const size_t dot = ExtensionStart(parts.name);
    tail = head.substr(dot);
    head = head.substr(0, dot);
  }
  // For example "/v/clip_(new).mp4", ".mp4" and 3 give "/v/clip_(new_3).mp4".
  return parts.folder + FittedName(WithoutNewMarker(head), "_(new_" + std::to_string(n) + ")", tail);
}

std::string PartialOutputName(const std::string& finalPath, int n) {
  const PathParts parts = SplitPath(finalPath);
  const size_t dot = ExtensionStart(parts.name);
  // n of 1 or less gets no number.
  const std::string tag = n <= 1 ? "_(partial)" : "_(partial_" + std::to_string(n) + ")";
  return parts.folder + FittedName(std::string_view(parts.name).substr(0, dot), tag,
                                   std::string_view(parts.name).substr(dot));
}

}  // namespace ff
