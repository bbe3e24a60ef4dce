// The window tests run inside the program's own application object, so exceptions escaping event
// handlers take the same road as in the program.

#include <gtest/gtest.h>

#include "app/Application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Application application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // tests close windows; only the loop they run may end
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
