#pragma once
// What brelvane-convert's flags say about themselves: one list (FlagDocs, from the settings' rows
// and the command line's own flags) from which --help, the manual page's options and the bash
// completion are all written, so none of them can miss a flag.

#include <string>
#include <vector>

enum class FlagSection { Settings, Running, Information };

// What the bash completion offers for a flag's value.
enum class FlagValues { None, Words, Folders, Pictures, SubtitleFiles, Presets };

struct FlagDoc {
  std::string name;   // "--concurrent"
  std::string alias;  // "-j"; empty for none
  std::string value;  // how the value is named ("N", "auto|pal|ntsc"); empty: the flag takes none
  std::string help;   // lower case, no full stop, as --help shows it
  FlagSection section = FlagSection::Settings;
  FlagValues offers = FlagValues::None;
  std::vector<std::string> words;  // for Words: the values offered
};

// Every flag, in --help's order.
std::vector<FlagDoc> FlagDocs();

// The OPTIONS section of the manual page, in roff.
std::string ManualOptions();

// The `case $prev in` branches of the bash completion that offer a flag's values, and the words
// that complete a flag.
std::string CompletionValueCases();
std::string CompletionFlagWords();
