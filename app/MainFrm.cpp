#include "app/MainFrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "BuildConfig.h"
#include "app/AppException.h"
#include "app/Application.h"
#include "app/ButtonPanel.h"
#include "app/ConfigFile.h"
#include "app/ProgressDelegate.h"
#include "options/OptionFrm.h"

namespace {

constexpr int kClientWidth = 668;
constexpr int kClientHeight = 344;

QFont designFont(const char* family) {
  QFont font{QString::fromLatin1(family)};
  font.setPointSize(8);
  return font;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, QRect place, const char* fontFamily,
                        bool enabled) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(place);
  button->setFont(designFont(fontFamily));
  button->setEnabled(enabled);
  button->setAutoDefault(false);
  return button;
}

// Never-shown controls sit outside the client area.
void stowAway(QWidget* control, int top) {
  control->move(-2000, top);
  control->hide();
}

}  // namespace

TfrmMain::TfrmMain(IDialogSeam& seam, const QString& exeFolder, TFFmpegVCL::EngineFactory engineFactory,
                   const QString& workFolder, QWidget* parent)
    : QMainWindow(parent), FSeam(seam), FExeFolder(exeFolder), FWorkFolder(workFolder) {
  setObjectName(QStringLiteral("frmMain"));
  FFVCL = new TFFmpegVCL(this, std::move(engineFactory));
  FPreview = std::make_unique<TPreviewWindow>(*FFVCL);
  CreateControls();
  BindHandlers();
  FormCreate();
}

TfrmMain::~TfrmMain() {
  FormDestroy();
  // The table reads the task queue, which goes with the window's members, before its children.
  delete FTaskList;
  FTaskList = nullptr;
}

void TfrmMain::CreateControls() {
  setWindowTitle(tr("Tarvello视频转换工具V2009.4 - [最快的视频转换工具] - [免费] - ") +
                 QString::fromUtf8(buildconfig::kWebSite));
  setFont(designFont("Tahoma"));

  auto* client = new QWidget(this);
  setCentralWidget(client);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  Panel2 =
      new QLabel(tr("转换、水印、剪辑、滤镜、调音、调幅、压缩、优化、预览、批量、最快 ，集于一身！"), client);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setAlignment(Qt::AlignCenter);
  Panel2->setFixedHeight(25);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel2->setAutoFillBackground(true);
  QPalette banner = Panel2->palette();
  banner.setColor(QPalette::Window, QColor(170, 194, 234));
  Panel2->setPalette(banner);
  column->addWidget(Panel2);

  FTaskList = new TTaskModel(FTasks, this);
  lvFiles = new QTableView(client);
  lvFiles->setObjectName(QStringLiteral("lvFiles"));
  lvFiles->setModel(FTaskList);
  const int widths[] = {100, 65, 55, 150, 80, 50, 70, 80, 60};
  for (int c = 0; c < TTaskModel::kColumnCount; ++c) lvFiles->setColumnWidth(c, widths[c]);
  lvFiles->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lvFiles->horizontalHeader()->setHighlightSections(false);
  // The user can drag every column's width; the last one takes what is left when the window grows.
  lvFiles->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  lvFiles->horizontalHeader()->setMinimumSectionSize(30);
  lvFiles->horizontalHeader()->setStretchLastSection(true);
  lvFiles->verticalHeader()->hide();
  lvFiles->verticalHeader()->setDefaultSectionSize(lvFiles->fontMetrics().height() + 6);
  lvFiles->setShowGrid(true);
  lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);  // Delete removes several at once
  lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvFiles->setWordWrap(false);
  // A name too long for its column keeps its end, so the extension shows; the tooltip has it whole.
  lvFiles->setTextElideMode(Qt::ElideMiddle);
  // The selection stays visible when the list loses focus.
  QPalette list = lvFiles->palette();
  list.setColor(QPalette::Inactive, QPalette::Highlight, list.color(QPalette::Active, QPalette::Highlight));
  list.setColor(QPalette::Inactive, QPalette::HighlightedText,
                list.color(QPalette::Active, QPalette::HighlightedText));
  lvFiles->setPalette(list);
  lvFiles->setToolTip(tr("请将待转换的视频加入到这个列表中"));
  lvFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  lvFiles->setItemDelegateForColumn(colProgress, new TProgressDelegate(lvFiles));
  // Files and folders dropped on the list are added.
  lvFiles->setAcceptDrops(true);
  lvFiles->viewport()->setAcceptDrops(true);
  lvFiles->setDragDropMode(QAbstractItemView::DropOnly);
  lvFiles->viewport()->installEventFilter(this);
  column->addWidget(lvFiles, 1);

  pnlStatus = new QLabel(client);
  pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
  pnlStatus->setFixedHeight(pnlStatus->fontMetrics().height() + 6);
  pnlStatus->setContentsMargins(6, 0, 6, 0);
  column->addWidget(pnlStatus);

  CreateButtonPanel();
  column->addWidget(Panel1);
  CreateHiddenControls();
  CreateMenus();
  SetAccessibility();

  // The designed size at first (wider when the texts of this language need it); the list takes
  // whatever the window grows by. Narrower, the right-anchored buttons would cover "添加视频".
  client->setMinimumSize(std::max(kClientWidth, Panel1->minimumWidth()), 240);
  resize(std::max(kClientWidth, Panel1->minimumWidth()), kClientHeight + menuBar()->sizeHint().height());
  layout()->activate();
  FitColumnsToView();
  move(198, 115);
  FCaption = windowTitle();
}

void TfrmMain::CreateButtonPanel() {
  Panel1 = new TButtonPanel(centralWidget());
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(80);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->resize(kClientWidth, 80);

  btnAdd = makeButton(Panel1, tr("添加视频"), {16, 17, 97, 49}, "Verdana", true);

  GroupBox1 = new QGroupBox(Panel1);
  GroupBox1->setGeometry(134, 7, 169, 64);
  GroupBox1->setAttribute(Qt::WA_NoMousePropagation);  // a click on it is not a click on the panel
  tongshi = new QLineEdit(QStringLiteral("1"), GroupBox1);
  tongshi->setGeometry(112, 37, 25, 19);
  tongshi->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(mid); padding: 0px; }"));
  lblTongshi = new QLabel(tr("同时转换文件数 "), GroupBox1);
  lblTongshi->setBuddy(tongshi);
  lblTongshi->adjustSize();
  lblTongshi->move(112 - 3 - lblTongshi->width(), 37 + (19 - lblTongshi->height()) / 2);
  chkPreview = new QCheckBox(tr("边转换边预览") + QChar(0x3000), GroupBox1);
  chkPreview->setGeometry(23, 10, 119, 25);
  chkPreview->setChecked(false);
  chkPreview->setToolTip(tr("同时转换文件数多于一个时（并发数多于1），无法启用实时预览"));

  btnStart = makeButton(Panel1, tr("开始转换"), {324, 17, 81, 49}, "Verdana", false);
  btnPause = makeButton(Panel1, tr("暂停"), {404, 17, 57, 49}, "Tahoma", false);
  btnResume = makeButton(Panel1, tr("继续"), {460, 17, 57, 49}, "Tahoma", false);
  btnStop = makeButton(Panel1, tr("停止"), {516, 17, 57, 49}, "Tahoma", false);
  btnClear = makeButton(Panel1, tr("清空重来"), {572, 17, 81, 49}, "Tahoma", false);
  FitButtonPanel();
  for (QWidget* control :
       {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(btnStart), static_cast<QWidget*>(btnPause),
        static_cast<QWidget*>(btnResume), static_cast<QWidget*>(btnStop), static_cast<QWidget*>(btnClear)})
    Panel1->AnchorRight(control);
}

void TfrmMain::CreateHiddenControls() {
  QWidget* client = centralWidget();
  mmoLog = new QPlainTextEdit(client);
  mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoLog->resize(185, 89);
  stowAway(mmoLog, 0);

  btnRemove = makeButton(client, tr("删除"), {0, 0, 75, 25}, "Tahoma", false);
  stowAway(btnRemove, 350);
}

void TfrmMain::CreateMenus() {
  // Four top-level items without sub-items.
  N2 = menuBar()->addAction(tr("软件介绍"));
  N4 = menuBar()->addAction(tr("使用教程"));
  N3 = menuBar()->addAction(tr("视频加密"));
  N5 = menuBar()->addAction(tr("官方站点"));
  // Qt's overflow button, shown when the bar is too narrow for its items, is named like the rest.
  if (auto* more = menuBar()->findChild<QToolButton*>()) more->setAccessibleName(tr("更多菜单"));

  PopupMenu1 = new QMenu(this);
  mnuAdd = PopupMenu1->addAction(tr("添加视频"));
  mnuRemove = PopupMenu1->addAction(tr("移除选择行"));
  mnuClear = PopupMenu1->addAction(tr("清空列表重新开始"));
  mnuEdit = PopupMenu1->addAction(tr("修改设置"));
  mnuRerun = PopupMenu1->addAction(tr("重新转换"));
  N1 = PopupMenu1->addSeparator();
  mnuPlay = PopupMenu1->addAction(tr("播放输出文件"));
  mnuOpenFolder = PopupMenu1->addAction(tr("打开文件夹"));
}

template <class Sender, class Signal>
void TfrmMain::Bind(Sender* sender, Signal signal, void (TfrmMain::*handler)()) {
  connect(sender, signal, this,
          [this, sender, handler] { Application::Guard(sender, [&] { (this->*handler)(); }); });
}

void TfrmMain::BindHandlers() {
  Bind(btnAdd, &QPushButton::clicked, &TfrmMain::btnAddClick);
  Bind(mnuAdd, &QAction::triggered, &TfrmMain::btnAddClick);
  Bind(btnRemove, &QPushButton::clicked, &TfrmMain::btnRemoveClick);
  Bind(mnuRemove, &QAction::triggered, &TfrmMain::btnRemoveClick);
  Bind(btnClear, &QPushButton::clicked, &TfrmMain::btnClearClick);
  Bind(mnuClear, &QAction::triggered, &TfrmMain::btnClearClick);
  Bind(btnStart, &QPushButton::clicked, &TfrmMain::btnStartClick);
  Bind(btnPause, &QPushButton::clicked, &TfrmMain::btnPauseClick);
  Bind(btnResume, &QPushButton::clicked, &TfrmMain::btnResumeClick);
  Bind(btnStop, &QPushButton::clicked, &TfrmMain::btnStopClick);
  // Checking or unchecking the box from code runs the same handler, as a click does.
  Bind(chkPreview, &QCheckBox::toggled, &TfrmMain::chkPreviewClick);
  Bind(PopupMenu1, &QMenu::aboutToShow, &TfrmMain::PopupMenu1Popup);
  Bind(mnuPlay, &QAction::triggered, &TfrmMain::mnuPlayClick);
  Bind(mnuOpenFolder, &QAction::triggered, &TfrmMain::mnuOpenFolderClick);
  Bind(N2, &QAction::triggered, &TfrmMain::N2Click);
  Bind(N3, &QAction::triggered, &TfrmMain::N3Click);
  Bind(N4, &QAction::triggered, &TfrmMain::N4Click);
  Bind(N5, &QAction::triggered, &TfrmMain::N5Click);
  Bind(Panel1, &TButtonPanel::Click, &TfrmMain::Panel1Click);
  Bind(mnuEdit, &QAction::triggered, &TfrmMain::mnuEditClick);
  Bind(mnuRerun, &QAction::triggered, &TfrmMain::mnuRerunClick);
  connect(lvFiles, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& at) { Application::Guard(lvFiles, [&] { lvFilesDblClick(at.row()); }); });
  // Number and state columns widen to show their texts whole; the user may narrow them again.
  connect(FTaskList, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to) { FitColumns(from.row(), to.row()); });
  connect(FTaskList, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int from, int to) { FitColumns(from, to); });
  lvFiles->installEventFilter(this);  // the Delete key
  connect(lvFiles, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(lvFiles->viewport()->mapToGlobal(at)); });

  FFVCL->OnProgress = [this](int index, qint64 positionMs, qint64 totalMs, int frameRate,
                             qint64 outputBytes) {
    Application::Guard(FFVCL, [&] { FFVCLProgress(index, positionMs, totalMs, frameRate, outputBytes); });
  };
  FFVCL->OnLog = [this](int index, int level, const QString& message) {
    Application::Guard(FFVCL, [&] { FFVCLLog(index, level, message); });
  };
  FFVCL->OnTerminate = [this](int index, bool finished, bool failed, const QString& message,
                              const QString& outputFile) {
    Application::Guard(FFVCL, [&] { FFVCLTerminate(index, finished, failed, message, outputFile); });
  };
}

void TfrmMain::FormCreate() {
  SetUpOpenDialog();
  if (auto* app = qobject_cast<Application*>(QCoreApplication::instance()))
    app->SetOnException([this](QObject* sender, const std::exception& E) { AppException(sender, E); });
  EnsureWorkFolder(FWorkFolder);
  ReadConfiguration();
  if (!FTerminateRequested) FFVCL->PreloadAVLib(WithTrailingSeparator(FExeFolder) + FConfig.AVLibFolder);
  ConcurrentFiles = 1;
}

void TfrmMain::SetUpOpenDialog() {
  const QString video = QStringLiteral(
      "*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;*."
      "RMVB;*.TS;*.TP;"
      "*.IFO;*.NSV;");
  const QString audio = QStringLiteral(
      "*.MP3;*.AAC;*.WAV;*.WMA;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*.OGG;*.RA;*.WV;*"
      ".TTA;*.AC3;"
      "*.DTS;");
  const QString image = QStringLiteral("*.BMP;*.GIF;*.JPEG;*.JPG;*.PNG;");
  // The file dialog takes patterns separated by blanks.
  auto entry = [](const QString& description, const QString& patterns) {
    return description + QStringLiteral(" (") +
           patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')) + QLatin1Char(')');
  };
  OpenDialog1 = OpenFileRequest{};
  OpenDialog1.filters = {entry(tr("视频/音频/图像文件"), video + audio + image), entry(tr("视频"), video),
                         entry(tr("音频"), audio), entry(tr("图像"), image),
                         entry(tr("所有文件"), QStringLiteral("*.*"))};
  OpenDialog1.selectedFilter = 0;
}

void TfrmMain::ReadConfiguration() {
  QStringList fields;
  try {
    const QByteArray line = ReadConfigLine(ConfigFilePath(FExeFolder));
    fields = SplitFields(QString::fromUtf8(DecodeConfig(line)), QChar(0x60));
  } catch (const std::exception&) {  // no file, a read error or a pair that is not hexadecimal
    ShowMessage(tr("配置信息无法读取"));
    RequestTerminate();
    fields.clear();
  }
  if (fields.size() == 2) {
    FConfig.AVLibFolder = fields[0];
    FConfig.HookFolder = fields[1];
  } else {
    ShowMessage(tr("配置文件无法读取"));
    RequestTerminate();
  }
}

void TfrmMain::RequestTerminate() {
  // Start-up goes on; RunMessageLoop ends the application before the user can do anything.
  FTerminateRequested = true;
}

void TfrmMain::FormDestroy() {
  if (auto* app = qobject_cast<Application*>(QCoreApplication::instance())) app->SetOnException({});
  FFVCL->OnProgress = nullptr;
  FFVCL->OnLog = nullptr;
  FFVCL->OnTerminate = nullptr;
  // The dialog borrows the component's probe: it goes first.
  delete frmOption;
  frmOption = nullptr;
  FPreview.reset();
  delete FFVCL;
  FFVCL = nullptr;
}

void TfrmMain::FormCloseQuery() {
  SaveSettings();
  FFVCL->OnProgress = nullptr;
  FFVCL->OnLog = nullptr;
  FFVCL->OnTerminate = nullptr;
  FFVCL->BreakConverting();
  // The live preview is a window of its own: left on screen it would keep the program running
  // after this window has gone.
  FFVCL->SetPreview(false);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (FScanning) {  // the scan's loop runs inside this window's handler: close once it is over
    FCloseAfterScan = true;
    event->ignore();
    return;
  }
  if (FRunGoing) {
    FAskingClose = true;
    const MsgAnswer answer =
        FSeam.ShowMessage(this, CloseQuestion(), ApplicationTitle(), MsgIcon::Information, MsgButtons::YesNo);
    FAskingClose = false;
    // A run that ended while the question was up leaves nothing to stop: the window closes, as asked.
    if (answer != MsgAnswer::Yes && FRunGoing) {
      event->ignore();
      return;
    }
  }
  FPendingAdds.reset();  // the files not yet in the list are not added
  FormCloseQuery();
  if (FQueue) FQueue->Flush();
  event->accept();
}

void TfrmMain::AppException(QObject*, const std::exception& E) {
  FSeam.ShowMessage(nullptr, AppExceptionText(QString::fromUtf8(E.what())), ApplicationTitle(),
                    AppExceptionIcon(E), MsgButtons::Ok);
}

void TfrmMain::ShowMessage(const QString& text) {
  FSeam.ShowMessage(this, text, ApplicationTitle(), MsgIcon::None, MsgButtons::Ok);
}

void TfrmMain::Log(const QString& line) {
  // appendPlainText cannot tell an empty first line from an empty memo, so lines are counted.
  QTextCursor cursor(mmoLog->document());
  cursor.movePosition(QTextCursor::End);
  if (FLogLineCount > 0) cursor.insertBlock();
  cursor.insertText(line);
  ++FLogLineCount;
}

void TfrmMain::LogBlock(const QString& line) {
  Log(QString());
  Log(line);
  Log(QString());
}
