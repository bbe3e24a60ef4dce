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
#include <optional>
#include <set>
#include <string>

#include "app/BatchProgress.h"
#include "app/PreviewWindow.h"
#include "app/SourceScan.h"
#include "app/WorkFolder.h"
#include "app/vcl/FFmpegVCL.h"
#include "builder/DialogSnapshot.h"
#include "engine/api/Options.h"
#include "seam/DialogSeam.h"

class QAction;
class QCheckBox;
class QSettings;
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

// Where a task stands; shown in the list's "状态" column.
enum class TTaskState { Waiting, Converting, Paused, Done, Failed, Stopped };

// What the window keeps of a task besides its row and list entries, so that it can be edited and
// registered with the engine again for a later run.
struct TTaskRecord {
  TInputOptions Input;
  TOutputOptions Output;
  TSourceFacts Source;
  bool HasSettings = false;  // Settings holds the dialog's settings the task was made with
  DialogSnapshot Settings;
  TTaskState State = TTaskState::Waiting;
  QString Failure;  // the engine's message when State is Failed
  qint64 PositionMs = 0;
  qint64 TotalMs = 0;  // from the progress reports; 0 until the first one
};

// The rest of a batch that takes the first file's settings, added a slice per turn of the event
// loop; what could not be added is told once at the end.
struct TPendingAdds {
  DialogSnapshot Settings;
  std::vector<TSourceFacts> Sources;
  size_t Next = 0;
  QStringList Unreadable;
  QStringList Refused;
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
    colOutputSize,
    colState
  };

  // Controls (named as the form names them).
  QLabel* Panel2 = nullptr;
  QTableWidget* lvFiles = nullptr;
  QLabel* pnlStatus = nullptr;  // the run's overall figures, under the list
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
  QAction* mnuEdit = nullptr;
  QAction* N1 = nullptr;
  QAction* mnuPlay = nullptr;
  QAction* mnuOpenFolder = nullptr;

  // Components without a window.
  TFFmpegVCL* FFVCL = nullptr;
  std::unique_ptr<TPreviewWindow> FPreview;  // the live preview of FFVCL's run
  OpenFileRequest OpenDialog1;
  TfrmOption* frmOption = nullptr;

  // Remembers the window's and the dialog's settings in `settings` (kept by the caller) from now on:
  // restores them at once and saves them when the window closes. Without it nothing is remembered.
  void UseSettings(QSettings* settings);
  void SaveSettings();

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
  // Registers a task whose source the probe holds. False when the engine refused it.
  bool AddTask(const TInputOptions& input, const TOutputOptions& output);
  bool AddTask(const TInputOptions& input, const TOutputOptions& output, const TSourceFacts& source,
               const DialogSnapshot* settings, QStringList* problems = nullptr);
  // Adds files, and the media files of folders, as "添加视频" does with what the open dialog returns:
  // for drops on the list and the command line. Does nothing while adding is not possible.
  void AddFiles(const QStringList& paths);
  // Opens the settings dialog with a task's own settings; OK replaces its records.
  void mnuEditClick();
  void lvFilesDblClick(int row);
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
  TTaskState TaskState(int row) const { return FTasks.value(row).State; }
  QString TaskStateText(int row) const;
  static QString StateText(TTaskState state);
  // True from Start to the end-of-run report.
  bool RunGoing() const { return FRunGoing; }
  // The log file's full path in the work folder.
  QString LogFileName() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CreateButtonPanel();
  void FitButtonPanel();  // app/WindowFit.cpp
  void FitColumns();
  void CreateHiddenControls();
  void CreateMenus();
  void SetAccessibility();
  void SetUpOpenDialog();
  void BindHandlers();
  template <class Sender, class Signal>
  void Bind(Sender* sender, Signal signal, void (TfrmMain::*handler)());

  void ReadConfiguration();
  void RequestTerminate();
  void ShowMessage(const QString& text);
  void Log(const QString& line);
  void LogBlock(const QString& line);  // an empty line, the line, an empty line
  void ShowAddOutcome(const AddTaskResult& added);
  void AppendTask(const TInputOptions& input, const TOutputOptions& output, const TSourceFacts& source,
                  const DialogSnapshot* settings);
  void SetTaskButtons(bool enabled);
  int SelectedRow() const;
  QList<int> SelectedRows() const;  // ascending
  bool PrepareEngine();
  void EnsureOptionForm();
  void AddSources(const QStringList& paths);
  void AddOneFile(const QString& fileName);
  void AddScanned(const TSourceScan& scan);
  bool AddBuiltTask(const DialogSnapshot& settings, const TSourceFacts& source, QStringList* problems);
  void AddPendingSlice();
  void EndAdding(const QStringList& unreadable, const QStringList& refused);
  // Sources are being read or added: the list is not to be changed or run meanwhile.
  bool Adding() const { return FScanning || FPendingAdds.has_value(); }
  QStringList MediaPatterns() const;
  bool RegisterWithEngine(const TInputOptions& input, const TOutputOptions& output, QStringList* problems);
  void RemoveTask(int row);
  bool SyncEngineTasks();
  void RebuildOutput(int row);
  void SetTaskState(int row, TTaskState state, const QString& failure = QString());
  TRunFigures RunFigures() const;
  void ShowRunFigures();
  void EndRunFigures();
  void NotifyRunEnd();
  std::set<std::string> TakenOutputNames() const;
  void SetCell(int row, int column, const QString& text);
  void OpenPage(const QString& path);

  IDialogSeam& FSeam;
  QString FExeFolder;
  QString FWorkFolder;
  bool FTerminateRequested = false;
  int FLogLineCount = 0;
  // Tasks by row, and the rows of the tasks registered with the engine by engine index.
  QList<TTaskRecord> FTasks;
  QList<int> FRunRows;
  bool FRunGoing = false;
  bool FPaused = false;
  bool FScanning = false;        // a batch of sources is being probed
  bool FCloseAfterScan = false;  // the window was closed meanwhile
  std::optional<TPendingAdds> FPendingAdds;
  TRunClock FRunClock;
  TRunFigures FLastRun;
  QString FCaption;  // the window title outside a run
  QSettings* FSettings = nullptr;
};
