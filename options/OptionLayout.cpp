// The settings dialog's controls and their places: three columns that keep their places when the
// window is resized.

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "builder/Choices.h"
#include "options/Image.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "options/TrackBar.h"

namespace {

constexpr int kPreviewWidth = 220;
constexpr int kPreviewHeight = 145;

// The edit is owned by parent. Callers pass enabled as false for fields that sit beside a check
// box, so those fields start greyed out.
QLineEdit* NewEdit(QWidget* parent, const QString& text, bool enabled) {
  auto* edit = new QLineEdit(text, parent);
  edit->setEnabled(enabled);
  return edit;
}

// The fixed 44-pixel width keeps small numeric fields from growing when their row stretches.
QLineEdit* NewShortEdit(QWidget* parent, const QString& text, bool enabled) {
  QLineEdit* edit = NewEdit(parent, text, enabled);
  edit->setFixedWidth(44);
  return edit;
}

// palette() returns a copy, so the colour is changed on that copy and set back. The Base colour
// takes the Button colour, so the field looks unlike one the user can type into.
void MakeReadOnlyFaced(QLineEdit* edit) {
  edit->setReadOnly(true);
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  edit->setPalette(pal);
}

// What each of the later formats holds, shown on hover: their names alone say little to most.
QString FormatHint(std::string_view name) {
  if (name == "webm") return TfrmOption::tr("VP9 视频 + Opus 音频，适合网页；HDR 来源转换为 SDR");
  if (name == "hevc")
    return TfrmOption::tr("H.265 视频 + AAC 音频，文件小；10 位的来源保持 10 位，HDR 保持 HDR");
  if (name == "av1")
    return TfrmOption::tr("AV1 视频 + Opus 音频，文件更小；10 位的来源保持 10 位，HDR 保持 HDR");
  if (name == "gif")
    return TfrmOption::tr(
        "GIF 动画：每秒 15 帧，最宽 480 像素（除非设置了尺寸），没有声音；HDR 来源转换为 SDR");
  if (name == "m4a") return TfrmOption::tr("只有声音：AAC 编码，装在 MP4 里");
  if (name == "flac") return TfrmOption::tr("只有声音：FLAC 无损压缩");
  if (name == "opus") return TfrmOption::tr("只有声音：Opus 编码，装在 Ogg 里");
  // Any other name, including each of the first design's formats, gets an empty string, which
  // leaves its button without a tooltip.
  return {};
}

// Checked at compile time: past the designed formats, once an audio-only entry is seen, any later
// video entry makes this false. For example, video, video, audio, audio gives true, and video,
// audio, video gives false. NewFormatGroup adds the video row before the audio row, so this order
// keeps button ids equal to indexes into kOutputFormats.
constexpr bool LaterVideoFormatsComeFirst() {
  bool audioSeen = false;
  for (size_t i = formats::kDesignedFormatCount; i < formats::kFormatCount; ++i) {
    if (formats::kOutputFormats[i].audioOnly)
      audioSeen = true;
    else if (audioSeen)
      return false;
  }
  return true;
}
// The rows' buttons take their indexes in the order they are added.
static_assert(LaterVideoFormatsComeFirst());

// The 24 formats of the first design in their six columns; the later ones under them, the video
// formats in one row and the audio-only ones in the next.
TRadioGroup* NewFormatGroup(QWidget* parent) {
  QStringList designed, video, audio;
  for (size_t i = 0; i < formats::kFormatCount; ++i) {
    // Each format goes into exactly one list. An index below kDesignedFormatCount goes to
    // designed; after that, an audio-only entry goes to audio and any other to video.
    const QString item = TRadioGroup::ChoiceText(formats::kOutputFormats[i].item);
    (i < formats::kDesignedFormatCount      ? designed
     : formats::kOutputFormats[i].audioOnly ? audio
                                            : video)
        << item;
  }
  // The designed items fill six columns and take ids 0 up to the designed count minus one.
  auto* group = new TRadioGroup(TfrmOption::tr(" 请选择输出格式 "), designed, 6, parent);
  // AddRow gives its buttons the ids that follow the existing items, video first and then audio.
  // Because of the static_assert, Button(i) below finds the button for format i.
  group->AddRow(video);
  group->AddRow(audio);
  // Only the later formats get a tooltip; for the designed ones FormatHint would return nothing.
  for (size_t i = formats::kDesignedFormatCount; i < formats::kFormatCount; ++i)
    group->Button(static_cast<int>(i))->setToolTip(FormatHint(formats::kOutputFormats[i].name));
  return group;
}

}  // namespace

void TfrmOption::CreateControls() {
  setWindowTitle(tr("转换输出设置 (温馨提示：对于您不熟悉的参数设置，保持默认设置即可)"));
  // With CustomizeWindowHint, only the listed hints are shown: a title, the system menu and a
  // close button, with no minimise or maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // The child widgets inherit this 8-point font unless they set their own.
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  setSizeGripEnabled(true);

  // Passing this installs the row of columns as the dialog's top-level layout.
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(6, 6, 6, 6);
  auto* left = new QVBoxLayout;
  auto* middle = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  for (QVBoxLayout* column : {left, middle, right}) {
    column->setSpacing(3);
    columns->addLayout(column);
  }
  // Extra width goes to this trailing stretch, so the three columns stay at their natural widths
  // at the left.
  columns->addStretch(1);

  // Left column: format, clip, timestamp and overwrite, output folder.
  grpFormats = NewFormatGroup(this);
  // The format group's starting choice comes from choices::kDefaultFormat rather than 0, unlike
  // the other groups.
  grpFormats->SetItemIndex(choices::kDefaultFormat);
  left->addWidget(grpFormats);
  // The label starts empty and hidden. Word wrap keeps a long text from widening the left column
  // once it has one.
  lblHdr = new QLabel(this);
  lblHdr->setWordWrap(true);
  lblHdr->hide();
  left->addWidget(lblHdr);
  left->addWidget(CreateClipBox());
  // CreateOutputChoices adds its check boxes and folder row straight into the left column instead
  // of returning one box.
  CreateOutputChoices(left);
  left->addWidget(CreateTracksBox());
  // When the window is taller than needed, the spare height collects below the boxes.
  left->addStretch(1);

  // The source info box is created but placed in no column, and it stays hidden.
  CreateSourceInfoBox();

  // Middle column: watermark, effects, presets, the dialog's buttons.
  middle->addWidget(CreateHookBox());
  middle->addWidget(CreateEffectsBox());
  middle->addLayout(CreatePresetRow());
  CreateDialogButtons(middle);
  middle->addStretch(1);

  // Right column: the stream parameters.
  CreateStreamBoxes(right);
  right->addWidget(CreatePadCropBox());
  grpDeinterlace = new TRadioGroup(tr(" 去隔行 "), TRadioGroup::ItemsOf(choices::kDeinterlace), 3, this);
  grpDeinterlace->SetItemIndex(0);
  right->addWidget(grpDeinterlace);
  right->addStretch(1);

  // Compact boxes, as the form's 8-point font was laid out.
  for (QGroupBox* box : findChildren<QGroupBox*>()) {
    if (QLayout* inner = box->layout()) {
      inner->setContentsMargins(6, 2, 6, 3);
      inner->setSpacing(2);
    }
  }
  // This is the starting size. The top-level layout's minimum size still applies, so the window
  // cannot start smaller than the columns need.
  resize(1021, 460);
}

// The box has two stacks: on the left the preview picture with its track bar under it, on the
// right the time label, the in and out point buttons with their fields, and the clip check box.
QGroupBox* TfrmOption::CreateClipBox() {
  grpCutClip = new QGroupBox(tr(" 剪辑视频，只转换指定时间段的视频 (秒) "), this);
  auto* box = new QHBoxLayout(grpCutClip);
  auto* pictureSide = new QVBoxLayout;
  imgPreview = new TImage(kPreviewWidth, kPreviewHeight, grpCutClip);
  trcPreview = new TTrackBar(grpCutClip);
  trcPreview->setFixedWidth(kPreviewWidth);
  // The track bar starts with a maximum of 10.
  trcPreview->SetMax(10);
  pictureSide->addWidget(imgPreview);
  pictureSide->addWidget(trcPreview);
  pictureSide->addStretch(1);
  box->addLayout(pictureSide);

  auto* pointSide = new QVBoxLayout;
  lblPTS = new QLabel(QStringLiteral("lblPTS"), grpCutClip);
  btnStartTime = new QPushButton(tr("切入点"), grpCutClip);
  edtStartTime = new QLineEdit(QStringLiteral("0"), grpCutClip);
  // The start and end fields cannot be typed into. They start at 0 and show only what code writes
  // into them.
  MakeReadOnlyFaced(edtStartTime);
  btnEndTime = new QPushButton(tr("切出点"), grpCutClip);
  edtEndTime = new QLineEdit(QStringLiteral("0"), grpCutClip);
  MakeReadOnlyFaced(edtEndTime);
  chkCutClip = new QCheckBox(tr("剪辑视频"), grpCutClip);
  for (QWidget* w : std::initializer_list<QWidget*>{lblPTS, btnStartTime, edtStartTime, btnEndTime,
                                                    edtEndTime, chkCutClip})
    pointSide->addWidget(w);
  pointSide->addStretch(1);
  // A stretch factor of 1 gives extra width to the points side, while the picture side keeps its
  // fixed size.
  box->addLayout(pointSide, 1);
  return grpCutClip;
}

void TfrmOption::CreateOutputChoices(QVBoxLayout* left) {
  // The check boxes join the Tab order in the order they are created. So Tab goes from
  // chkCopyTimestamp to chkOverwrite before chkCopyCompatible, even though chkCopyCompatible is
  // shown between them.
  chkCopyTimestamp = new QCheckBox(tr("拷贝时间戳 (转换 rm/rmvb 可能需要)"), this);
  // The full-width space U+3000 is appended outside tr(), so translators never see it.
  chkOverwrite = new QCheckBox(tr("覆盖已经存在的输出文件") + QChar(0x3000), this);
  // Overwriting existing output files is on by default.
  chkOverwrite->setChecked(true);
  left->addWidget(chkCopyTimestamp);
  chkCopyCompatible = new QCheckBox(tr("兼容时直接复制（不重新编码）"), this);
  left->addWidget(chkCopyCompatible);
  left->addWidget(chkOverwrite);
  auto* row = new QHBoxLayout;
  lblOutPath = new QLabel(tr("输出文件夹"), this);
  edtOutPath = new QLineEdit(this);
  MakeReadOnlyFaced(edtOutPath);
  // Only "..." changes it: the keyboard passes it by.
  edtOutPath->setFocusPolicy(Qt::NoFocus);
  btnOutPath = new QPushButton(QStringLiteral("..."), this);
  btnOutPath->setFixedWidth(28);
  row->addWidget(lblOutPath);
  // The path field takes all the row's extra width; the label and the 28-pixel "..." button keep
  // their sizes.
  row->addWidget(edtOutPath, 1);
  row->addWidget(btnOutPath);
  left->addLayout(row);
}

// The source description, never shown.
void TfrmOption::CreateSourceInfoBox() {
  // The title is not passed through tr(). The box is still a child of the dialog, so it gets the
  // margins loop in CreateControls, but it is hidden and in no layout, so it takes no room.
  grpAVFileInfo = new QGroupBox(QStringLiteral("Source Media File Info"), this);
  auto* box = new QVBoxLayout(grpAVFileInfo);
  mmoAVFileInfo = new QPlainTextEdit(grpAVFileInfo);
  mmoAVFileInfo->setReadOnly(true);
  // With both scroll bars always on and wrapping off, long lines scroll sideways instead of
  // wrapping.
  mmoAVFileInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoAVFileInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoAVFileInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->addWidget(mmoAVFileInfo);
  grpAVFileInfo->hide();
}

QGroupBox* TfrmOption::CreateHookBox() {
  grpVideoHook = new QGroupBox(tr(" 视频水印 "), this);
  auto* box = new QVBoxLayout(grpVideoHook);
  // Auto-exclusive radio buttons group by parent widget. rdoExternalHook is the only radio button
  // whose parent is grpVideoHook, so it starts checked and a click cannot uncheck it.
  rdoExternalHook = new QRadioButton(tr("转换的同时为视频添加水印"), grpVideoHook);
  rdoExternalHook->setChecked(true);
  box->addWidget(rdoExternalHook);

  pnlHook = new QFrame(grpVideoHook);
  pnlHook->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pnlHook->setLineWidth(2);
  box->addWidget(pnlHook);
  // The panel's grid has six columns. Each full row spans all six, and the check-box rows split
  // them as 2, 3 and 1 or as 4 and 2.
  auto* grid = new QGridLayout(pnlHook);
  grid->setVerticalSpacing(2);

  chkDelphiHookImg = new QCheckBox(tr("图像水印(请选择BMP格式)   "), pnlHook);
  Button1 = new QPushButton(tr("选择图像"), pnlHook);
  grid->addWidget(chkDelphiHookImg, 0, 0, 1, 4);
  grid->addWidget(Button1, 0, 4, 1, 2);

  syimg = new QLineEdit(pnlHook);
  syimg->setReadOnly(true);
  syimg->setFrame(false);
  {
    QPalette pal = syimg->palette();
    // The field's background takes the HighlightedText colour; it is read-only and has no frame.
    pal.setColor(QPalette::Base, pal.color(QPalette::HighlightedText));
    syimg->setPalette(pal);
  }
  grid->addWidget(syimg, 1, 0, 1, 6);

  chkDelphiHookTxt = new QCheckBox(tr("文本水印"), pnlHook);
  // The text-watermark field starts empty and disabled.
  edtDelphiHookTxt = NewEdit(pnlHook, QString(), false);
  SpeedButton1 = new QToolButton(pnlHook);
  SpeedButton1->setText(tr("颜色"));
  grid->addWidget(chkDelphiHookTxt, 2, 0, 1, 2);
  grid->addWidget(edtDelphiHookTxt, 2, 2, 1, 3);
  grid->addWidget(SpeedButton1, 2, 5);

  auto* marginRow = new QHBoxLayout;
  // The starting values are 10, 20 and 16. zuo follows the left-margin label, you follows the top
  // label, and sysize follows the size label.
  zuo = NewShortEdit(pnlHook, QStringLiteral("10"), true);
  you = NewShortEdit(pnlHook, QStringLiteral("20"), true);
  sysize = NewShortEdit(pnlHook, QStringLiteral("16"), true);
  marginRow->addWidget(new QLabel(tr("水印位置左边距 "), pnlHook));
  marginRow->addWidget(zuo);
  marginRow->addWidget(new QLabel(tr("顶端 "), pnlHook));
  marginRow->addWidget(you);
  marginRow->addWidget(new QLabel(tr("大小"), pnlHook));
  marginRow->addWidget(sysize);
  // The trailing stretch keeps the three short fields packed at the left of the row.
  marginRow->addStretch(1);
  grid->addLayout(marginRow, 3, 0, 1, 6);

  // rdoStandardHook, rdoPTSs and the hidden rdoBeforeHook all have pnlHook as their parent. They
  // exclude one another, and the whole-time option starts checked.
  rdoStandardHook = new QRadioButton(tr("水印全程显示"), pnlHook);
  rdoStandardHook->setChecked(true);
  grid->addWidget(rdoStandardHook, 4, 0, 1, 6);
  rdoPTSs = new QRadioButton(tr("只在指定时间显示 "), pnlHook);
  // The sample time ranges are only starting text; the field stays disabled until code enables it.
  edtPTSs = NewEdit(pnlHook, QStringLiteral("0-5000,10000-15000"), false);
  btnPTSs = new QPushButton(QStringLiteral("?"), pnlHook);
  btnPTSs->setFixedWidth(22);
  grid->addWidget(rdoPTSs, 5, 0, 1, 2);
  grid->addWidget(edtPTSs, 5, 2, 1, 3);
  grid->addWidget(btnPTSs, 5, 5);

  // Kinds of watermark whose modules may be present but which are never offered.
  chkImlib2Img = new QCheckBox(tr("图片水印效果一"), pnlHook);
  chkImgDancing = new QCheckBox(tr("图片翻滚"), pnlHook);
  chkImgDancing->setEnabled(false);
  chkImlib2Txt = new QCheckBox(QStringLiteral("Imlib2 - Text"), pnlHook);
  chkTxtScrolling = new QCheckBox(QStringLiteral("Scrolling"), pnlHook);
  chkTxtScrolling->setEnabled(false);
  chkWaterMark = new QCheckBox(QStringLiteral("WaterMark"), pnlHook);
  chkWaterMarkMode = new QCheckBox(QStringLiteral("Mode 0/1"), pnlHook);
  chkWaterMarkMode->setEnabled(false);
  edtImlib2Txt = new QLineEdit(pnlHook);
  rdoBeforeHook = new QRadioButton(QStringLiteral("Enable BeforeHook Event"), pnlHook);
  // These widgets are children of pnlHook but belong to no layout. Hidden, they take no room and
  // cannot take focus.
  for (QWidget* w :
       std::initializer_list<QWidget*>{chkImlib2Img, chkImgDancing, chkImlib2Txt, chkTxtScrolling,
                                       chkWaterMark, chkWaterMarkMode, edtImlib2Txt, rdoBeforeHook})
    w->hide();

  // The engine's own filters draw the watermark, so the panel takes input.
  pnlHook->setProperty("acceptsInput", true);
  return grpVideoHook;
}

// The grid has three flips down column 0 and three check boxes with their edits in columns 1 and
// 2. The preview button sits on row 3 across all three columns. The SetPTS pair is hidden, so row
// 2 shows only the negative effect.
QGroupBox* TfrmOption::CreateEffectsBox() {
  grpVideoFilter = new QGroupBox(tr(" 视频特效 "), this);
  auto* grid = new QGridLayout(grpVideoFilter);
  chkVertFlip = new QCheckBox(tr("垂直翻转"), grpVideoFilter);
  chkHoriFlip = new QCheckBox(tr("水平翻转"), grpVideoFilter);
  chkNegate = new QCheckBox(tr("底片效果"), grpVideoFilter);
  chkScale = new QCheckBox(tr("缩放"), grpVideoFilter);
  edtScale = NewEdit(grpVideoFilter, QStringLiteral("320:240"), false);
  chkRotate = new QCheckBox(tr("旋转"), grpVideoFilter);
  edtRotate = NewEdit(grpVideoFilter, QStringLiteral("45"), false);
  chkSetPTS = new QCheckBox(QStringLiteral("SetPTS"), grpVideoFilter);
  edtSetPTS = NewEdit(grpVideoFilter, QStringLiteral("0.5*PTS"), false);
  chkSetPTS->hide();
  edtSetPTS->hide();
  // The preview button is created after every other effect control, so it comes last in the Tab
  // order even though it is added to the grid first.
  btnPreviewEffect = new QPushButton(tr("预览效果"), grpVideoFilter);
  btnPreviewEffect->setToolTip(tr("按转换后的样子显示当前图像"));
  grid->addWidget(btnPreviewEffect, 3, 0, 1, 3);
  grid->addWidget(chkVertFlip, 0, 0);
  grid->addWidget(chkHoriFlip, 1, 0);
  grid->addWidget(chkNegate, 2, 0);
  grid->addWidget(chkScale, 0, 1);
  grid->addWidget(edtScale, 0, 2);
  grid->addWidget(chkRotate, 1, 1);
  grid->addWidget(edtRotate, 1, 2);
  grid->addWidget(chkSetPTS, 2, 1);
  grid->addWidget(edtSetPTS, 2, 2);
  return grpVideoFilter;
}

// Stretches on both sides of OK and Cancel centre that pair in the space left after the defaults
// button on the left.
void TfrmOption::CreateDialogButtons(QVBoxLayout* middle) {
  auto* row = new QHBoxLayout;
  btnDefaults = new QPushButton(tr("恢复默认"), this);
  row->addWidget(btnDefaults);
  btnOk = new QPushButton(tr("确定"), this);
  btnCancel = new QPushButton(tr("取消"), this);
  // Because OK is the default button, Enter in the dialog presses it.
  btnOk->setDefault(true);
  btnOk->setAutoDefault(true);
  row->addStretch(1);
  row->addWidget(btnOk);
  row->addWidget(btnCancel);
  row->addStretch(1);
  middle->addLayout(row);
  // The check box has no text and starts hidden. Its object name lets code find it by name.
  chkSameForRest = new QCheckBox(this);
  chkSameForRest->setObjectName(QStringLiteral("chkSameForRest"));
  chkSameForRest->hide();
  middle->addWidget(chkSameForRest, 0, Qt::AlignHCenter);
}

// The radio groups and boxes of the stream parameters, in the right column.
void TfrmOption::CreateStreamBoxes(QVBoxLayout* right) {
  // pairRow puts two boxes side by side in a new row at the bottom of the right column.
  auto pairRow = [right](QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->addWidget(a);
    row->addWidget(b);
    right->addLayout(row);
  };
  grpNorm = new TRadioGroup(tr("制式(VCD/SVCD/DVD) "), TRadioGroup::ItemsOf(choices::kNorms), 3, this);
  grpAudioChannels = new TRadioGroup(tr(" 声道 "), TRadioGroup::ItemsOf(choices::kAudioChannels), 3, this);
  pairRow(grpNorm, grpAudioChannels);
  grpAudioSampleRate =
      new TRadioGroup(tr(" 音频采样率(Hz) "), TRadioGroup::ItemsOf(choices::kAudioSampleRates), 5, this);
  right->addWidget(grpAudioSampleRate);

  QGroupBox* volume = CreateVolumeBox();  // created first: the tab order follows creation
  // C++ does not fix the order in which function arguments are evaluated. If both boxes were
  // created inside pairRow's argument list, their creation order, and so the Tab order, would be
  // left to the compiler.
  pairRow(volume, CreateFrameSizeBox());

  grpFrameRate = new TRadioGroup(tr(" 帧速率(FPS) "), TRadioGroup::ItemsOf(choices::kFrameRates), 5, this);
  right->addWidget(grpFrameRate);
  grpAspectRatio =
      new TRadioGroup(tr(" 输出视频长宽比 "), TRadioGroup::ItemsOf(choices::kAspectRatios), 5, this);
  right->addWidget(grpAspectRatio);

  right->addWidget(CreateBitRateBox());

  grpAudioCodec = new TRadioGroup(tr(" 音频编码 "), TRadioGroup::ItemsOf(choices::kAudioCodecs), 5, this);
  right->addWidget(grpAudioCodec);
  grpVideoCodec = new TRadioGroup(tr(" 视频编码 "), TRadioGroup::ItemsOf(choices::kVideoCodecs), 4, this);
  right->addWidget(grpVideoCodec);
  // Every stream group starts on its first item; the format and deinterlace groups are set
  // elsewhere in CreateControls.
  for (TRadioGroup* group : {grpNorm, grpAudioChannels, grpAudioSampleRate, grpFrameRate, grpAspectRatio,
                             grpAudioCodec, grpVideoCodec})
    group->SetItemIndex(0);
}

QGroupBox* TfrmOption::CreateVolumeBox() {
  grpAudioVolume = new QGroupBox(tr(" 音量 "), this);
  auto* row = new QHBoxLayout(grpAudioVolume);
  chkAudioVolume = new QCheckBox(tr("调节音量"), grpAudioVolume);
  // The volume field starts at 256 and disabled; its tooltip marks 256 as normal.
  edtAudioVolume = NewShortEdit(grpAudioVolume, QStringLiteral("256"), false);
  edtAudioVolume->setToolTip(QStringLiteral("256=normal"));
  row->addWidget(chkAudioVolume);
  row->addWidget(edtAudioVolume);
  return grpAudioVolume;
}

QGroupBox* TfrmOption::CreateFrameSizeBox() {
  grpFrameSize = new QGroupBox(tr(" 输出视频尺寸 "), this);
  auto* row = new QHBoxLayout(grpFrameSize);
  cboFrameSize = new QComboBox(grpFrameSize);
  cboFrameSize->setEditable(false);
  // Each size's text goes through the same ChoiceText as the radio groups, so both get the same
  // translations.
  for (std::string_view item : choices::kFrameSizes) cboFrameSize->addItem(TRadioGroup::ChoiceText(item));
  cboFrameSize->setCurrentIndex(0);
  row->addWidget(cboFrameSize);
  return grpFrameSize;
}

QGroupBox* TfrmOption::CreateBitRateBox() {
  grpBitRate = new QGroupBox(tr(" 比特率 (Kbps) "), this);
  auto* row = new QHBoxLayout(grpBitRate);
  chkVideoBitRate = new QCheckBox(tr("视频比特率"), grpBitRate);
  // The video and audio bit rates start at 200 and 64 and disabled. The 12-pixel spacing keeps the
  // two check-box and field pairs apart.
  edtVideoBitRate = NewShortEdit(grpBitRate, QStringLiteral("200"), false);
  chkAudioBitRate = new QCheckBox(tr("音频比特率"), grpBitRate);
  edtAudioBitRate = NewShortEdit(grpBitRate, QStringLiteral("64"), false);
  row->addWidget(chkVideoBitRate);
  row->addWidget(edtVideoBitRate);
  row->addSpacing(12);
  row->addWidget(chkAudioBitRate);
  row->addWidget(edtAudioBitRate);
  row->addStretch(1);
  return grpBitRate;
}

QGroupBox* TfrmOption::CreatePadCropBox() {
  grpPadCrop = new QGroupBox(tr(" 裁剪和抻边 "), this);
  auto* grid = new QGridLayout(grpPadCrop);
  lblTop = new QLabel(tr("顶端"), grpPadCrop);
  lblBottom = new QLabel(tr("底端"), grpPadCrop);
  lblLeft = new QLabel(tr("左边"), grpPadCrop);
  lblRight = new QLabel(tr("右边"), grpPadCrop);
  chkCrop = new QCheckBox(tr("裁剪"), grpPadCrop);
  chkPad = new QCheckBox(tr("抻边"), grpPadCrop);
  const QString zero = QStringLiteral("0");
  edtCropTop = NewShortEdit(grpPadCrop, zero, false);
  edtCropBottom = NewShortEdit(grpPadCrop, zero, false);
  edtCropLeft = NewShortEdit(grpPadCrop, zero, false);
  edtCropRight = NewShortEdit(grpPadCrop, zero, false);
  edtPadTop = NewShortEdit(grpPadCrop, zero, false);
  edtPadBottom = NewShortEdit(grpPadCrop, zero, false);
  edtPadLeft = NewShortEdit(grpPadCrop, zero, false);
  edtPadRight = NewShortEdit(grpPadCrop, zero, false);
  // Each list is one grid row, and each entry's position is its column. A nullptr leaves a cell
  // empty, but the loop still counts that column.
  const std::initializer_list<QWidget*> rows[] = {
      {nullptr, lblTop, lblBottom, lblLeft, lblRight},
      {chkCrop, edtCropTop, edtCropBottom, edtCropLeft, edtCropRight},
      {chkPad, edtPadTop, edtPadBottom, edtPadLeft, edtPadRight}};
  int r = 0;
  for (const auto& cells : rows) {
    int c = 0;
    for (QWidget* w : cells) {
      // Because column 0 of row 0 is skipped but still counted, the labels for top, bottom, left
      // and right land in columns 1 to 4, above the crop and pad fields of the same side.
      if (w) grid->addWidget(w, r, c);
      ++c;
    }
    ++r;
  }
  // Column 5 is empty and takes all extra width, so the grid stays packed at the left.
  grid->setColumnStretch(5, 1);
  return grpPadCrop;
}
