#include "builder/FilterChain.h"

#include "builder/TypedNumber.h"

namespace {

constexpr int32_t kDefaultRotation = 45;

void Append(std::string& chain, std::string_view item) {
  if (!chain.empty()) chain += ',';
  chain += item;
}

}  // namespace

std::string BuildVideoFilters(const DialogSnapshot& dialog) {
  std::string chain;
  if (dialog.vertFlipChecked) Append(chain, "vflip");
  if (dialog.horiFlipChecked) Append(chain, "hflip");
  if (dialog.negateChecked) Append(chain, "negate");
  if (dialog.scaleChecked) {
    const std::string_view scale = TrimBlanks(dialog.scaleText);
    if (!scale.empty()) Append(chain, "scale=" + std::string(scale));
  }
  if (dialog.rotateChecked)
    Append(chain,
           "rotate=" + std::to_string(Int32OrDefault(TrimBlanks(dialog.rotateText), kDefaultRotation)));
  return chain;
}
