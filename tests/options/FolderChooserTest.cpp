#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "options/FolderChooser.h"

TEST(FolderOf, KeepsTheTrailingSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"/videos/a.avi", "/videos/"}, {"/a.avi", "/"}, {"a.avi", ""}, {"/videos/sub/", "/videos/sub/"}};
  for (const auto& [file, folder] : cases)
    EXPECT_EQ(FolderOf(QString::fromUtf8(file)), QString::fromUtf8(folder));
}

// The real query: whatever the machine's discs, an ordinary temporary folder is not one, and a
// path that does not exist is judged by the folder that holds it without looping.
TEST(IsCdromPath, OrdinaryAndMissingPathsAreNotOnADisc) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_FALSE(IsCdromPath(dir.path()));
  EXPECT_FALSE(IsCdromPath(dir.path() + QStringLiteral("/missing/deeper/file.avi")));
  EXPECT_FALSE(IsCdromPath(QStringLiteral("relative/missing")));
  EXPECT_FALSE(IsCdromPath(QString()));
}
