#pragma once
// The names an output may end up under besides its own: the next free "_(new_N)" name when its own
// is taken at the end, and the "_(partial)" name of a stopped conversion. Every name keeps the
// output's extension (a player opens it) and fits the file system's limit on one name's length.
//
// Plain functions of UTF-8 paths; no file is touched.

#include <cstddef>
#include <string>
#include <string_view>

namespace ff {

// What Linux and Windows file systems allow for one name, in bytes.
inline constexpr std::size_t kMaxNameBytes = 255;

// head + tag + tail, with head shortened (at a character boundary) when the whole would not fit.
std::string FittedName(std::string_view head, std::string_view tag, std::string_view tail);

// "<base>_(new_N)<fileExt>" beside finalPath, where finalPath is "<base>_(new)<fileExt>" or
// "<base>_(new_M)<fileExt>"; any other name gets "_(new_N)" before its extension.
std::string NumberedOutputName(const std::string& finalPath, const std::string& fileExt, int n);

// "<name>_(partial)<extension>" for n = 1, "<name>_(partial_N)<extension>" after it.
std::string PartialOutputName(const std::string& finalPath, int n);

}  // namespace ff
