// brelvane-convert-docs TEMPLATE OUTPUT: writes TEMPLATE with its @OPTIONS@, @VALUE_CASES@ and
// @FLAG_WORDS@ lines and words replaced by what the flags say about themselves. The build makes
// the manual page and the bash completion with it.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/FlagDocs.h"

namespace {

void ReplaceAll(std::string& text, const std::string& mark, const std::string& with) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
    text.replace(at, mark.size(), with);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: brelvane-convert-docs TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string text = buffer.str();
  ReplaceAll(text, "@OPTIONS@\n", ManualOptions());
  ReplaceAll(text, "@VALUE_CASES@\n", CompletionValueCases());
  ReplaceAll(text, "@FLAG_WORDS@", CompletionFlagWords());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
