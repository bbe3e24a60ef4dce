// The "files at the same time" edit, read one way by the window and the command line.
#include <gtest/gtest.h>

#include "tasks/ConcurrentFiles.h"

namespace {

TEST(ConcurrentFiles, IsReadLikeTheWindowsEdit) {
  const struct {
    const char* text;
    int tasks;
    int count;
  } cases[] = {{"0", 3, 1}, {"-3", 3, 1}, {"", 3, 1},    {"abc", 3, 1}, {"8", 10, 5}, {"3", 2, 2},
               {"3", 1, 1}, {"2", 5, 2},  {"2.5", 5, 1}, {" 3", 5, 3},  {"4 ", 5, 4}, {" 2 ", 1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(ConcurrentFiles(c.text, c.tasks), c.count) << c.text << " " << c.tasks;
}

}  // namespace
