// The thread count each encoder gets from the cores and the batch around its conversion.

#include <gtest/gtest.h>

#include "engine/library/EncoderThreads.h"

namespace {

// Each row gives the cores, the conversions allowed at once, the others running beside this one
// and the tasks still queued; 0 stands for FFmpeg's choice, expected whenever the conversion will
// be alone, even with five allowed or a concurrency of 0.
TEST(EncoderThreads, OneThreadWhileEveryCoreHasAConversionAndFFmpegsChoiceAlone) {
  const struct {
    const char* what;
    // The rows agree with splitting the cores among the active conversions, rounded down but at
    // least one: eight cores, three at a time gives 8 / 3 = 2, and one beside the last gives 8 / 2
    // = 4.
    BatchLoad load;
    int threads;
  } cases[] = {
      {"one file alone", {2, 1, 0, 0}, 0},
      {"one file, five allowed", {2, 5, 0, 0}, 0},
      {"first of four, two at a time", {2, 2, 0, 3}, 1},
      {"second of four beside the first", {2, 2, 1, 2}, 1},
      {"last of four beside one that goes on", {2, 2, 1, 0}, 1},
      {"last of three while the other nears its end", {2, 2, 0, 0}, 0},
      {"five at a time on two cores", {2, 5, 4, 0}, 1},
      {"more conversions than cores, some queued", {2, 3, 1, 6}, 1},
      {"eight cores, two at a time", {8, 2, 1, 5}, 4},
      {"eight cores, three at a time", {8, 3, 2, 3}, 2},
      {"eight cores, last two", {8, 5, 1, 0}, 4},
      {"one core, two at a time", {1, 2, 0, 1}, 1},
      {"nonsense concurrency counts as one", {2, 0, 0, 3}, 0},
  };
  // The row's description is printed with a mismatch, so the failing case is named.
  for (const auto& c : cases) EXPECT_EQ(EncoderThreadsFor(c.load), c.threads) << c.what;
}

}  // namespace
