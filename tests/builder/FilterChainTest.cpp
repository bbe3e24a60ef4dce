/*
 * Checks how BuildVideoFilters turns the dialog's effect boxes into one comma-joined chain, always
 * in the order vflip, hflip, negate, scale, rotate. Scale text is trimmed, dropped when blank, and
 * escaped so commas, brackets, semicolons, quotes and backslashes stay inside its arguments.
 * Rotate text must be a trimmed integer that fits; anything else, empty text included, gives 45.
 */
#include <gtest/gtest.h>

#include "builder/FilterChain.h"

namespace {

// The defaults leave every box off with usable texts, so each case names only what differs.
struct Effects {
  bool vflip = false, hflip = false, negate = false, scale = false, rotate = false;
  const char* scaleText = "320:240";
  const char* rotateText = "45";
};

TEST(FilterChain, FixedOrderTrimmingAndRotationDefault) {
  const struct {
    Effects effects;
    const char* chain;
  } cases[] = {
      {{}, ""},
      {{.rotate = true}, "rotate=45"},
      {{true, true, true, true, true}, "vflip,hflip,negate,scale=320:240,rotate=45"},
      {{.hflip = true, .negate = true}, "hflip,negate"},
      {{.scale = true, .scaleText = "   "}, ""},
      {{.vflip = true, .scale = true, .scaleText = ""}, "vflip"},
      {{.scale = true, .scaleText = "  640:480 "}, "scale=640:480"},
      {{.scale = true, .scaleText = "iw/2:-1"}, "scale=iw/2:-1"},  // passed on unchecked
      // Typed text never reaches beyond the scale filter's arguments.
      {{.scale = true, .scaleText = "1:1,movie=x[a];[a]null"}, R"(scale=1:1\,movie=x\[a\]\;\[a\]null)"},
      {{.scale = true, .scaleText = R"(2:2'\)"}, R"(scale=2:2\'\\)"},
      {{.rotate = true, .rotateText = "abc"}, "rotate=45"},
      {{.rotate = true, .rotateText = "12.5"}, "rotate=45"},
      {{.rotate = true, .rotateText = "  -90  "}, "rotate=-90"},
      {{.rotate = true, .rotateText = "99999999999"}, "rotate=45"},
      {{.rotate = true, .rotateText = ""}, "rotate=45"},
      {{.scale = false, .rotate = false, .scaleText = "1:1", .rotateText = "9"},
       ""},  // only the boxes decide
  };
  for (const auto& c : cases) {
    DialogSnapshot d;
    d.vertFlipChecked = c.effects.vflip;
    d.horiFlipChecked = c.effects.hflip;
    d.negateChecked = c.effects.negate;
    d.scaleChecked = c.effects.scale;
    d.rotateChecked = c.effects.rotate;
    d.scaleText = c.effects.scaleText;
    d.rotateText = c.effects.rotateText;
    // The expected chain is printed with a failure to tell the cases apart.
    EXPECT_EQ(BuildVideoFilters(d), c.chain) << c.chain;
  }
}

}  // namespace
