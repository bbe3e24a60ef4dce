#pragma once
// The main window: the task list, its buttons and menus, and the handlers of the conversion
// component's events.
//
// A task lives at the same index in four places: row i of lvFiles, input i of FFVCL, entry i of
// slOutputFolders and entry i of slOutputFiles; they are appended, deleted and cleared together
// (only the end of a run clears FFVCL's inputs alone).
//
// Ownership: owns every control, FFVCL (and through it the probe) and frmOption once created. The
// dialog seam is borrowed and must outlive the window.
// Threading: GUI thread only; FFVCL delivers its events here on the GUI thread.

#include <QMainWindow>
#include <QStringList>
#include <exception>
#include <set>
#include <string>

#include "app/WorkFolder.h"
#include "seam/DialogSeam.h"
#include "app/vcl/FFmpegVCL.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TButtonPanel;
class TRadioGroup;
class TfrmOption;
struct AddTaskResult;
struct NewTask;
struct TInputOptions;
struct TOutputOptions;

// One slOutputFiles entry: the output's full path and whether its conversion ended without failure.
struct TOutputFileEntry {
  QString FileName;
  bool Done = false;
  QString SourceFile;
};

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // exeFolder: where f.txt and the engine's folder lie. engineFactory: empty for the real engine
  // library. workFolder: where the log file is saved.
  TfrmMain(IDialogSeam& seam, const QString& exeFolder, TFFmpegVCL::EngineFactory engineFactory = {},
           const QString& workFolder = DefaultWorkFolder(), QWidget* parent = nullptr);
  ~TfrmMain() override;

  // True when start-up failed and the application was asked to end (RunMessageLoop ends it).
  bool TerminateRequested() const { return FTerminateRequested; }

  // Columns of lvFiles.
  enum Column {
    colSource,
    colDuration,
    colSize,
    colOutput,
    colProgress,
    colFrameRate,
    colTime,
    colOutputSize
  };

  // Controls (named as the form names them).
  QLabel* Panel2 = nullptr;
  QTableWidget* lvFiles = nullptr;
  TButtonPanel* Panel1 = nullptr;
  QPushButton* btnAdd = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* lblTongshi = nullptr;
  QLineEdit* tongshi = nullptr;
  QCheckBox* chkPreview = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnPause = nullptr;
  QPushButton* btnResume = nullptr;
  QPushButton* btnStop = nullptr;
  QPushButton* btnClear = nullptr;
  // Never shown: they hold settings with their design-time values.
  QPlainTextEdit* mmoLog = nullptr;
  QGroupBox* grpOption = nullptr;
  QCheckBox* chkThreadMode = nullptr;
  TRadioGroup* grpLogLevel = nullptr;
  TRadioGroup* grpPriority = nullptr;
  QPushButton* btnRemove = nullptr;
  // Menus.
  QAction* N2 = nullptr;
  QAction* N4 = nullptr;
  QAction* N3 = nullptr;
  QAction* N5 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* mnuAdd = nullptr;
  QAction* mnuRemove = nullptr;
  QAction* mnuClear = nullptr;
  QAction* N1 = nullptr;
  QAction* mnuPlay = nullptr;
  QAction* mnuOpenFolder = nullptr;

  // Components without a window.
  TFFmpegVCL* FFVCL = nullptr;
  OpenFileRequest OpenDialog1;
  TfrmOption* frmOption = nullptr;

  // Settings and task state.
  QString AVLibFolder;
  int ConcurrentFiles = 1;
  QStringList slOutputFolders;
  QList<TOutputFileEntry> slOutputFiles;

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void FormCloseQuery();
  void AppException(QObject* Sender, const std::exception& E);
  // Task list.
  void btnAddClick();
  void btnRemoveClick();
  void btnClearClick();
  void AddTask(const TInputOptions& input, const TOutputOptions& output);
  // Run control.
  void btnStartClick();
  void btnPauseClick();
  void btnResumeClick();
  void btnStopClick();
  void chkPreviewClick();
  // The conversion component's events.
  void FFVCLProgress(int index, qint64 positionMs, qint64 totalMs, int frameRate, qint64 outputBytes);
  void FFVCLLog(int index, int level, const QString& message);
  void FFVCLTerminate(int index, bool finished, bool failed, const QString& message,
                      const QString& outputFile = QString());
  // List menu, menu bar and the log file.
  void PopupMenu1Popup();
  void mnuPlayClick();
  void mnuOpenFolderClick();
  void N2Click();
  void N3Click();
  void N4Click();
  void N5Click();
  void Panel1Click();

  // The task Play and Open Folder act on: the selected row's, else the last; -1 for none.
  int CurrentTask() const;
  // The log file's full path in the work folder.
  QString LogFileName() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createButtonPanel();
  void createHiddenControls();
  void createMenus();
  void setUpOpenDialog();
  void bindHandlers();
  template <class Sender, class Signal>
  void bind(Sender* sender, Signal signal, void (TfrmMain::*handler)());

  void readConfiguration();
  void requestTerminate();
  void showMessage(const QString& text);
  void log(const QString& line);
  void logBlock(const QString& line);  // an empty line, the line, an empty line
  void showAddOutcome(const AddTaskResult& added);
  void appendTaskRow(const NewTask& task);
  void setTaskButtons(bool enabled);
  int selectedRow() const;
  std::set<std::string> takenOutputNames() const;
  void setCell(int row, int column, const QString& text);
  void openPage(const QString& path);

  IDialogSeam& FSeam;
  QString FExeFolder;
  QString FWorkFolder;
  bool FTerminateRequested = false;
  int FLogLineCount = 0;
};
