#pragma once
// Where the output goes and what it is called: "<base>_(new)<suffix>" beside the source or in the
// chosen folder, moved on to "<base>_(new_N)<suffix>" while the name is taken.

#include <functional>
#include <set>
#include <string>
#include <string_view>

// The source path's folder part, delimiters kept: up to and including the last delimiter.
std::string_view FolderPart(std::string_view path);
// The file name without its extension: the extension runs from the name's last "." on; a name
// without "." stays whole, and a "." in a folder name does not count.
std::string_view FileNameWithoutExtension(std::string_view path);

// outPath is "<same as input>" or a folder that already ends in a delimiter.
std::string OutputBaseName(std::string_view sourcePath, std::string_view outPath);

struct NameQuery {
  std::function<bool(const std::string&)> fileExists;  // a regular file, not a folder
  const std::set<std::string>* takenNames = nullptr;   // names given to tasks still in the list
  bool overwrite = false;
};

// A file on disk is taken only while overwriting is off; a name another task will write is always
// taken, or two tasks would write one file at the same time.
std::string FreeOutputName(const std::string& baseName, const std::string& fileExt, const NameQuery& query);
