/*
 * Builds three texts from FlagDocs(): the --help screen, the roff options of the manual page, and
 * the case branches and flag words of the bash completion. Each walks FlagDocs() in order and
 * opens a new group when a flag's section differs from the one before, so a section forms one
 * group only if its flags are listed together.
 */
#include "cli/FlagDocs.h"

#include <cstddef>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/CommandLine.h"

namespace {

constexpr size_t kHelpColumn = 26;  // where --help's texts begin
constexpr size_t kHelpWidth = 100;

std::string Head(const FlagDoc& flag) {
  // Alias first, then name, then the value: alias -j, name --concurrent and value N give "-j,
  // --concurrent N".
  std::string head = flag.alias.empty() ? flag.name : flag.alias + ", " + flag.name;
  return flag.value.empty() ? head : head + " " + flag.value;
}

// `text` after `first` (the line so far), wrapped at word boundaries under kHelpColumn.
std::string Wrapped(std::string first, std::string_view text) {
  std::string out;
  std::string line = std::move(first);
  std::istringstream words{std::string(text)};
  bool lineHasWord = false;
  for (std::string word; words >> word;) {
    // A new line starts only once the line holds a word, so an over-long word stays put instead of
    // leaving an empty line.
    if (lineHasWord && line.size() + 1 + word.size() > kHelpWidth) {
      out += line + "\n";
      // Continuation lines start at kHelpColumn so their text stays aligned under the first line's
      // text.
      line = std::string(kHelpColumn, ' ');
      lineHasWord = false;
    }
    line += (lineHasWord ? " " : "") + word;
    lineHasWord = true;
  }
  return out + line + "\n";
}

// Text for roff: backslashes and hyphens escaped, no line starting with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // roff reads a line starting with '.' or '\'' as a request; the zero-width \& in front keeps it
  // as text.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// "--norm auto|pal|ntsc" in bold and roman, "--volume TEXT" with the value in italics.
std::string ManualHead(const FlagDoc& flag) {
  const auto one = [&](const std::string& name) {
    std::string head = "\\fB" + Roff(name) + "\\fR";
    if (flag.value.empty()) return head;
    // A value with '|' lists the literal choices and stays roman; any other value is a placeholder
    // and goes in italics.
    const bool literal = flag.value.find('|') != std::string::npos;
    return head + " " + (literal ? Roff(flag.value) : "\\fI" + Roff(flag.value) + "\\fR");
  };
  return flag.alias.empty() ? one(flag.name) : one(flag.alias) + ", " + one(flag.name);
}

// --help's fragment as a sentence.
std::string Sentence(std::string text) {
  if (text.empty()) return text;
  // Only an ASCII lowercase first letter is raised, and a final period is added once: "keep the
  // audio" becomes "Keep the audio."
  if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  if (text.back() != '.') text += '.';
  return text;
}

// "-j | --concurrent" for a case branch, "-j --concurrent" for a word list.
std::string Names(const FlagDoc& flag, std::string_view between) {
  return flag.alias.empty() ? flag.name : flag.alias + std::string(between) + flag.name;
}

const char* SectionTitle(FlagSection section) {
  switch (section) {
    case FlagSection::Settings:
      return "Settings";
    case FlagSection::Running:
      return "Running";
    case FlagSection::Information:
      return "Information";
  }
  return "";
}

}  // namespace

std::string UsageText() {
  std::string text =
      "Usage: brelvane-convert [settings] FILE...\n"
      "       brelvane-convert [settings] --watch DIR [--recursive]\n"
      "Converts each FILE with the settings of the window program's settings dialog.\n"
      "A setting not given keeps the dialog's default.\n";
  std::optional<FlagSection> section;
  for (const FlagDoc& flag : FlagDocs()) {
    // section starts empty, so the first flag also gets a blank line, which parts it from the
    // usage lines above.
    if (section != flag.section) text += "\n";
    section = flag.section;
    std::string head = "  " + Head(flag);
    // The head is padded to kHelpColumn if two spaces would still fit; otherwise two spaces follow
    // it. "  -j, --concurrent N" is 20 characters, so 6 spaces are added.
    head += head.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - head.size(), ' ') : "  ";
    text += Wrapped(head, flag.help);
  }
  return text +
         "\n"
         "Exit status: 0 all files converted, 1 any file failed, 2 bad usage.\n"
         "Ctrl-C stops the conversion cleanly; a second Ctrl-C stops at once.\n";
}

std::string ManualOptions() {
  std::string roff;
  std::optional<FlagSection> section;
  for (const FlagDoc& flag : FlagDocs()) {
    if (section != flag.section) roff += std::string(".SS ") + SectionTitle(flag.section) + "\n";
    section = flag.section;
    roff += ".TP\n" + ManualHead(flag) + "\n" + Roff(Sentence(flag.help)) + "\n";
  }
  return roff;
}

std::string CompletionValueCases() {
  std::string cases;
  std::string quiet;  // flags whose value is typed: nothing to offer
  const auto branch = [&](const FlagDoc& flag, const std::string& body) {
    cases += "        " + Names(flag, " | ") + ")\n" + body + "            return\n            ;;\n";
  };
  for (const FlagDoc& flag : FlagDocs()) {
    // Flags without a value take nothing after them, so they get no case branch.
    if (flag.value.empty()) continue;
    switch (flag.offers) {
      case FlagValues::Words: {
        std::string words;
        for (const std::string& word : flag.words) words += (words.empty() ? "" : " ") + word;
        branch(flag, "            COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\"))\n");
        break;
      }
      case FlagValues::Folders:
        branch(flag, "            _filedir -d\n");
        break;
      case FlagValues::Pictures:
        branch(flag, "            _filedir '@(bmp|png|jpg|jpeg|BMP|PNG|JPG|JPEG)'\n");
        break;
      case FlagValues::SubtitleFiles:
        branch(flag, "            _filedir '@(srt|ass|ssa|vtt|SRT|ASS|SSA|VTT)'\n");
        break;
      case FlagValues::Presets:
        // Names may hold spaces: one per line, inserted quoted.
        branch(flag,
               "            local IFS=$'\\n'\n"
               "            COMPREPLY=($(compgen -W \"$(\"$program\" --list-presets 2>/dev/null)\" -- "
               "\"$cur\"))\n"
               "            COMPREPLY=($(printf '%q\\n' \"${COMPREPLY[@]}\"))\n");
        break;
      case FlagValues::None:
        // Flags whose value is typed are joined with " | " into one pattern for a single branch
        // that offers nothing.
        quiet += (quiet.empty() ? "" : " | ") + Names(flag, " | ");
        break;
    }
  }
  if (!quiet.empty()) cases += "        " + quiet + ")\n            return\n            ;;\n";
  return cases;
}

std::string CompletionFlagWords() {
  std::string words;
  // Every flag's alias and name, separated by single spaces, as DocsMain puts them in place of
  // @FLAG_WORDS@.
  for (const FlagDoc& flag : FlagDocs()) words += (words.empty() ? "" : " ") + Names(flag, " ");
  return words;
}
