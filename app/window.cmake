# The window program: the main window library and the `brelvane` executable.
# Included from app/CMakeLists.txt.

add_library(brelvane_window STATIC
  AppException.cpp AppException.h
  Application.cpp Application.h
  ButtonPanel.cpp ButtonPanel.h
  ConfigFile.cpp ConfigFile.h
  ListMenu.cpp
  MainFrm.cpp MainFrm.h
  PathText.cpp PathText.h
  ProgramEntry.cpp ProgramEntry.h
  ProgressDelegate.cpp ProgressDelegate.h
  Reporting.cpp
  RunControl.cpp
  TaskList.cpp
  WorkFolder.cpp WorkFolder.h)
target_link_libraries(brelvane_window PUBLIC brelvane_common brelvane_seam_api brelvane_vcl brelvane_options
                                             brelvane_builder Qt6::Widgets)

add_executable(brelvane main.cpp)
target_link_libraries(brelvane PRIVATE brelvane_window brelvane_seam_qt)
