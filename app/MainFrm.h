#pragma once
// The main window: the task list, its buttons and menus, and the handlers of the conversion
// component's events.
//
// The tasks are the task queue's (tasks/TaskQueue.h): the handlers change them through it, lvFiles
// shows them through the task model, and slOutputFolders and slOutputFiles read them. A task
// registered with FFVCL keeps its engine index in the queue; the engine's list holds the tasks of
// the next or current run in row order.
//
// Ownership: owns every control, FFVCL (and through it the probe) and frmOption once created. The
// dialog seam is borrowed and must outlive the window.
// Threading: GUI thread only; FFVCL delivers its events here on the GUI thread.

#include <QMainWindow>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/BatchProgress.h"
#include "app/ConfigFile.h"
#include "app/PreviewWindow.h"
#include "app/QueueKeeper.h"
#include "app/SourceScan.h"
#include "app/TaskModel.h"
#include "app/WorkFolder.h"
#include "app/vcl/FFmpegVCL.h"
#include "builder/DialogSnapshot.h"
#include "engine/api/Options.h"
#include "seam/DialogSeam.h"
#include "tasks/AddTask.h"

class QAction;
class QTimer;
class QCheckBox;
class QSettings;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TButtonPanel;
class TRadioGroup;
class TfrmOption;

// One slOutputFiles entry: the output's full path and whether its conversion ended without failure.
struct TOutputFileEntry {
  QString FileName;
  bool Done = false;
  QString SourceFile;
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

// What the settings dialog gave for a source, with the source's facts as the probe read them.
struct TSettingsAnswer {
  DialogSnapshot settings;
  TSourceFacts source;
};

// Why a source could not be loaded into the probe: the probe's English text and its message.
struct TLoadFailureText {
  QString error;
  TMessage message;
};
using TLoadFailure = std::optional<TLoadFailureText>;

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
  static constexpr int colSource = TTaskModel::colSource, colDuration = TTaskModel::colDuration,
                       colSize = TTaskModel::colSize, colOutput = TTaskModel::colOutput,
                       colProgress = TTaskModel::colProgress, colFrameRate = TTaskModel::colFrameRate,
                       colTime = TTaskModel::colTime, colOutputSize = TTaskModel::colOutputSize,
                       colState = TTaskModel::colState;

  // Controls (named as the form names them).
  QLabel* Panel2 = nullptr;
  QTableView* lvFiles = nullptr;  // the view of the task model
  QLabel* pnlStatus = nullptr;    // the run's overall figures, under the list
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
  // Never shown.
  QPlainTextEdit* mmoLog = nullptr;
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
  QAction* mnuRerun = nullptr;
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

  // Keeps the task list in `fileName` from now on (DefaultQueueFile() in the program). First, when
  // the file holds tasks that did not end, asks whether to take them up again: those whose sources
  // can still be read come back waiting, their output names made again. Without it nothing is kept.
  void UseQueueFile(const QString& fileName);

  // What start-up read of f.txt, with the run's fixed settings.
  const TWindowConfig& Config() const { return FConfig; }
  int ConcurrentFiles = 1;
  // Per task in list order: its output's folder; its output's full path with the done mark.
  QStringList slOutputFolders() const;
  QList<TOutputFileEntry> slOutputFiles() const;
  const TaskQueue& Tasks() const { return FTasks; }
  const TTaskModel& TaskTable() const { return *FTaskList; }

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void FormCloseQuery();
  void AppException(QObject* Sender, const std::exception& E);
  // Task list.
  void btnAddClick();
  void btnRemoveClick();
  void btnClearClick();
  // Registers a task whose source the probe holds, from records built elsewhere (no settings, so
  // nothing to rebuild them from later). False when the engine refused it.
  bool AddTask(const TInputOptions& input, const TOutputOptions& output);
  // Adds files, and the media files of folders, as "添加视频" does with what the open dialog returns:
  // for drops on the list and the command line. Does nothing while adding is not possible.
  void AddFiles(const QStringList& paths);
  // Files a later start of the program handed over: the window comes forward and adds them as
  // AddFiles does, as soon as it is free to (no dialog up, no run, no batch going in).
  void TakeHandedFiles(const QStringList& paths);
  // Opens the settings dialog with a task's own settings; OK replaces its records.
  void mnuEditClick();
  // Makes a converted task wait to be converted again, its output named again as an add names it.
  void mnuRerunClick();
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
  TTaskState TaskState(int row) const;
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
  void FitColumnsToView();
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
  // False when the sources' probing was cancelled or the window closed meanwhile.
  bool RestoreTasks(const std::vector<QueuedTask>& tasks);
  void AppendTask(NewTask task, const TSourceFacts& source, const DialogSnapshot* settings);
  void SetTaskButtons(bool enabled);
  int SelectedRow() const;
  QList<int> SelectedRows() const;  // ascending
  bool PrepareEngine();
  void EnsureOptionForm();
  void AddSources(const QStringList& paths);
  void AddOneFile(const QString& fileName);
  void AddScanned(const TSourceScan& scan);
  // Loads fileName into the probe and shows the settings dialog for it, readied by beforeLoad
  // before the probe is handed to it and by afterLoad after; the probe is closed again before this
  // returns. Nothing when the file cannot be loaded (failure says why) or the dialog was cancelled.
  std::optional<TSettingsAnswer> AskSettings(const QString& fileName, const std::function<void()>& beforeLoad,
                                             const std::function<void()>& afterLoad, TLoadFailure& failure);
  // Probes paths with the list locked; none when cancelled or when the window was closed meanwhile.
  std::optional<TSourceScan> ScanLocked(const QStringList& paths);
  bool AddBuiltTask(const DialogSnapshot& settings, const TSourceFacts& source, QStringList* problems);
  void AddPendingSlice();
  void EndAdding(const QStringList& unreadable, const QStringList& refused);
  void AddHandedFiles();
  QString StopQuestion() const;
  QString CloseQuestion() const;
  // Sources are being read or added: the list is not to be changed or run meanwhile.
  bool Adding() const { return FScanning || FPendingAdds.has_value(); }
  QStringList MediaPatterns() const;
  // Every way into the list ends here: registers the task, then appends its row.
  bool AddNewTask(NewTask task, const TSourceFacts& source, const DialogSnapshot* settings,
                  QStringList* problems);
  // Registers row's task again (after an edit, or for a later run); false when refused.
  bool RegisterRow(int row, QStringList* problems);
  // Tells of a refused registration: a box of its own, or a line in problems for a batch's one box.
  void ReportRefusal(const AddTaskResult& refused, QStringList* problems);
  // The engine once loaded; null before.
  IMediaEngine* LoadedEngine() const;
  bool SyncEngineTasks();
  void SetTaskState(int row, TTaskState state, const QString& failure = QString());
  // Over the tasks of the run under way, or over the whole list between runs.
  TRunFigures RunFigures(bool wholeList) const;
  void ShowRunFigures();
  void EndRunFigures();
  void NotifyRunEnd();
  void FitColumns(int firstRow, int lastRow);
  void ShowListFigures();
  void OpenPage(const QString& path);

  IDialogSeam& FSeam;
  QString FExeFolder;
  QString FWorkFolder;
  TWindowConfig FConfig;
  bool FTerminateRequested = false;
  int FLogLineCount = 0;
  TaskQueue FTasks;  // outlives FQueue, which reads it
  TTaskModel* FTaskList = nullptr;
  bool FRunGoing = false;
  bool FPaused = false;
  int FRunNumber = 0;            // counts the runs started, so an answer knows which run it was about
  bool FAskingStop = false;      // the stop question is up
  bool FAskingClose = false;     // the question on closing during a run is up
  bool FScanning = false;        // a batch of sources is being probed
  bool FCloseAfterScan = false;  // the window was closed meanwhile
  std::optional<TPendingAdds> FPendingAdds;
  QStringList FHandedFiles;        // handed over by later starts, not yet added
  QTimer* FHandedRetry = nullptr;  // looks again while the window is busy
  TRunClock FRunClock;
  TRunFigures FLastRun;
  bool FHadRun = false;  // the status line then shows the list's figures between runs
  QString FCaption;      // the window title outside a run
  QSettings* FSettings = nullptr;
  std::unique_ptr<TQueueKeeper> FQueue;  // goes before the task queue it reads
};
