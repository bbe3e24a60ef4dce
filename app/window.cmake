# The window program: the main window library and the `brelvane` executable.
# Included from app/CMakeLists.txt.

add_library(brelvane_window STATIC
  Accessibility.cpp
  AppException.cpp AppException.h
  Application.cpp Application.h
  BatchProgress.cpp BatchProgress.h
  ButtonPanel.cpp ButtonPanel.h
  ConfigFile.cpp ConfigFile.h
  Language.cpp Language.h
  ListMenu.cpp
  MainFrm.cpp MainFrm.h
  PathText.cpp PathText.h
  PreviewWindow.cpp PreviewWindow.h
  ProgramEntry.cpp ProgramEntry.h
  ProgressDelegate.cpp ProgressDelegate.h
  QueueKeeper.cpp QueueKeeper.h
  QueueRestore.cpp
  Reporting.cpp
  RunControl.cpp
  RunStatus.cpp
  SingleInstance.cpp SingleInstance.h
  SourceScan.cpp SourceScan.h
  TaskBatch.cpp
  TaskList.cpp
  TaskModel.cpp TaskModel.h
  WindowFit.cpp
  WindowMemory.cpp
  WorkFolder.cpp WorkFolder.h)
target_link_libraries(brelvane_window PUBLIC brelvane_common brelvane_seam_api brelvane_seam_words brelvane_vcl brelvane_options
                                             brelvane_tasks brelvane_presets Qt6::Widgets Qt6::Network)

# The English translation of the window's and the dialog's texts, built by lrelease into the
# library's resources (":/i18n/brelvane_en.qm").
qt_add_translations(brelvane_window TS_FILES ${CMAKE_SOURCE_DIR}/translations/brelvane_en.ts
                    RESOURCE_PREFIX /i18n)

brelvane_room(brelvane_window PUBLIC app)
target_compile_definitions(brelvane_window PRIVATE QT_NO_CAST_FROM_ASCII)

add_executable(brelvane main.cpp)
target_link_libraries(brelvane PRIVATE brelvane_window brelvane_seam_qt)
target_compile_definitions(brelvane PRIVATE QT_NO_CAST_FROM_ASCII)
