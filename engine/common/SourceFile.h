#pragma once
// Local files as FFmpeg is to open them: by the file protocol, whatever their names hold.

#include <optional>
#include <string>

#include "engine/api/Message.h"

namespace ff {

// The path with FFmpeg's "file:" prefix, so that a name such as "2024-05-01T10:30.mp4" or
// "file:x.mp4" is never read as a protocol followed by a resource.
std::string FileUrl(const std::string& path);

// False with `error` set when the path names something other than a regular file: a FIFO, a
// socket or a device would block the reading or never end, and a folder holds no media. A missing
// file passes: opening it says so.
bool CheckSourceFile(const std::string& path, std::string& error);
// The same refusal as a coded message (NotRegularFile or IsFolder); nullopt when the path passes.
std::optional<TMessage> SourceFileRefusal(const std::string& path);

}  // namespace ff
