#include "builder/FilterChain.h"

#include "builder/TypedNumber.h"

namespace {

constexpr int32_t kDefaultRotation = 45;

void Append(std::string& chain, std::string_view item) {
  if (!chain.empty()) chain += ',';
  chain += item;
}

// The typed scale text stays inside the scale filter's own arguments: the filter graph's
// separators and quoting are escaped, so the text can never add or re-route a filter.
std::string EscapedForGraph(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '\'' || c == ',' || c == ';' || c == '[' || c == ']') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string BuildVideoFilters(const DialogSnapshot& dialog) {
  std::string chain;
  if (dialog.vertFlipChecked) Append(chain, "vflip");
  if (dialog.horiFlipChecked) Append(chain, "hflip");
  if (dialog.negateChecked) Append(chain, "negate");
  if (dialog.scaleChecked) {
    const std::string_view scale = TrimBlanks(dialog.scaleText);
    if (!scale.empty()) Append(chain, "scale=" + EscapedForGraph(scale));
  }
  if (dialog.rotateChecked)
    Append(chain,
           "rotate=" + std::to_string(Int32OrDefault(TrimBlanks(dialog.rotateText), kDefaultRotation)));
  return chain;
}
