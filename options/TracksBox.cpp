// The tracks box: which of the source's sound and subtitle tracks the output takes, the subtitle
// files added to them, what is burned into the picture, and the deinterlacing choice beside it.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "builder/TrackChoices.h"
#include "formats/OutputFormats.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "options/StdText.h"

namespace {

enum Kind { Sound = 0, Subtitle = 1 };
constexpr int kKindRole = Qt::UserRole;
constexpr int kPlaceRole = Qt::UserRole + 1;

// Splits a '|'-joined list in order. An empty string gives no parts, and empty parts between bars
// are kept. For "a|b", the first bar is at 1, so "a" is pushed and begin becomes 2. No bar
// follows, so substr(2, npos) takes the rest, "b".
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  size_t begin = 0;
  while (!list.empty()) {
    const size_t bar = list.find('|', begin);
    parts.push_back(list.substr(begin, bar == std::string::npos ? bar : bar - begin));
    if (bar == std::string::npos) break;
    begin = bar + 1;
  }
  return parts;
}

// "film.en.srt" speaks "en"; "film.srt" no language.
std::string LanguageOfName(const QString& path) {
  // completeBaseName drops only the last suffix, so "film.eng.srt" gives the stem "film.eng" and
  // the last section "eng". The language must be two or three ASCII letters after a dot in the
  // stem: "film.v2.srt" gives none, because '2' is not a letter.
  const QString stem = QFileInfo(path).completeBaseName();
  const QString last = stem.section(QLatin1Char('.'), -1);
  const bool named =
      stem.contains(QLatin1Char('.')) && (last.size() == 2 || last.size() == 3) &&
      std::all_of(last.begin(), last.end(), [](QChar c) { return c.isLetter() && c.unicode() < 128; });
  return named ? last.toLower().toStdString() : std::string();
}

}  // namespace

// The format group's signal is connected here, so grpFormats must already exist when the box is
// built; after that, every format change rebuilds the list and the burn choices.
QGroupBox* TfrmOption::CreateTracksBox() {
  grpTracks = new QGroupBox(tr(" 音轨和字幕 "), this);
  auto* box = new QVBoxLayout(grpTracks);
  lvTracks = new QTreeWidget(grpTracks);
  lvTracks->setRootIsDecorated(false);
  lvTracks->setHeaderLabels({tr("轨道"), tr("语言"), tr("编码"), tr("标题"), tr("标记")});
  lvTracks->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  lvTracks->header()->setStretchLastSection(true);
  // The column's other boxes decide its width; a long title scrolls.
  lvTracks->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // A film's usual two sound and three subtitle tracks in view; more scroll.
  lvTracks->setFixedHeight(lvTracks->header()->sizeHint().height() + 5 * (fontMetrics().height() + 3) +
                           lvTracks->horizontalScrollBar()->sizeHint().height() + 4);
  // The height is the header, five rows of font height plus 3 pixels, the horizontal scroll bar
  // and 4 pixels of frame.
  box->addWidget(lvTracks);

  auto* row = new QHBoxLayout;
  lblSubtitleBurn = new QLabel(tr("字幕烧入画面"), grpTracks);
  cboSubtitleBurn = new QComboBox(grpTracks);
  // The choices' long wording would widen the column; the list shows them whole when it opens.
  cboSubtitleBurn->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cboSubtitleBurn->setMinimumContentsLength(16);
  lblSubtitleBurn->setBuddy(cboSubtitleBurn);
  btnSubtitleFile = new QPushButton(tr("添加字幕文件..."), grpTracks);
  row->addWidget(lblSubtitleBurn);
  row->addWidget(cboSubtitleBurn, 1);
  row->addWidget(btnSubtitleFile);
  box->addLayout(row);

  // itemChanged also fires for every check state ShowTracks sets itself; FShowingTracks keeps
  // those from being taken as the user's ticks.
  connect(lvTracks, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item) { lvTracksItemChanged(item); });
  connect(cboSubtitleBurn, &QComboBox::currentIndexChanged, this, &TfrmOption::cboSubtitleBurnSelect);
  connect(btnSubtitleFile, &QPushButton::clicked, this, &TfrmOption::btnSubtitleFileClick);
  connect(grpFormats, &TRadioGroup::itemIndexChanged, this, [this] { ShowTracks(); });
  ShowTracks();
  return grpTracks;
}

// With no source probed there are no sound tracks.
std::vector<TTrackInfo> TfrmOption::AudioTrackList() const {
  return FProbe ? FProbe->GetFileStreamInfo().AudioTracks : std::vector<TTrackInfo>{};
}

std::vector<TTrackInfo> TfrmOption::SubtitleTrackList() const {
  std::vector<TTrackInfo> list =
      FProbe ? FProbe->GetFileStreamInfo().SubtitleTracks : std::vector<TTrackInfo>{};
  for (const std::string& file : Split(FSubtitleFiles)) {
    TTrackInfo added;
    // Added files are numbered after the source's own subtitle tracks. With two tracks in the
    // source, the first two files become 3 and 4; their codec is the file's lower-cased suffix.
    added.Number = static_cast<int>(list.size()) + 1;
    added.FileName = file;
    added.Language = LanguageOfName(FromStd(file));
    added.Codec = QFileInfo(FromStd(file)).suffix().toLower().toStdString();
    list.push_back(std::move(added));
  }
  return list;
}

void TfrmOption::ShowTracks() {
  // Held for the whole rebuild, because clearing and refilling the list and the combo box emit
  // itemChanged and currentIndexChanged; both handlers return early while it is set.
  FShowingTracks = true;
  const std::vector<TTrackInfo> audio = AudioTrackList();
  const std::vector<TTrackInfo> subtitles = SubtitleTrackList();
  // A format without a picture takes no subtitles and has nothing to deinterlace.
  const int format = grpFormats ? grpFormats->ItemIndex() : -1;
  // No format chosen, or an index outside the format table, counts as a format with a picture.
  const bool picture = format < 0 || format >= static_cast<int>(formats::kFormatCount) ||
                       !formats::kOutputFormats[static_cast<size_t>(format)].audioOnly;
  // Left-out subtitle rows keep their ticks but lose ItemIsEnabled, so they show greyed, and the
  // stored choice is untouched until burning is turned back on.
  const bool subtitlesLeftOut = FSubtitleBurn == tracks::kNone || !picture;
  cboSubtitleBurn->setEnabled(picture);
  btnSubtitleFile->setEnabled(picture);
  if (grpDeinterlace) grpDeinterlace->setEnabled(picture);

  lvTracks->clear();
  const auto add = [&](Kind kind, const std::vector<TTrackInfo>& list, const std::vector<bool>& picked) {
    for (size_t i = 0; i < list.size(); ++i) {
      const TTrackInfo& t = list[i];
      QString marks;
      if (t.Default) marks += tr("默认");
      if (t.Forced) marks += (marks.isEmpty() ? QString() : QStringLiteral(" ")) + tr("强制");
      const QString title = t.FileName.empty() ? FromStd(t.Title) : QFileInfo(FromStd(t.FileName)).fileName();
      auto* item =
          new QTreeWidgetItem(lvTracks, {(kind == Sound ? tr("声音 %1") : tr("字幕 %1")).arg(t.Number),
                                         FromStd(t.Language), FromStd(t.Codec), title, marks});
      // Column 0 carries the row's kind and its place in that kind's list; the placeholder row
      // below has neither, which lvTracksItemChanged relies on to skip it.
      item->setData(0, kKindRole, kind);
      item->setData(0, kPlaceRole, static_cast<int>(i));
      item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable |
                     (kind == Subtitle && subtitlesLeftOut ? Qt::NoItemFlags : Qt::ItemIsEnabled));
      item->setCheckState(0, picked[i] ? Qt::Checked : Qt::Unchecked);
    }
  };
  add(Sound, audio, tracks::Picked(FAudioTracks, audio));
  add(Subtitle, subtitles, tracks::Picked(FSubtitleTracks, subtitles));
  if (audio.empty() && subtitles.empty()) {
    auto* none = new QTreeWidgetItem(lvTracks, {tr("来源没有列出音轨和字幕")});
    none->setFlags(Qt::NoItemFlags);
    none->setFirstColumnSpanned(true);
  }

  // The burn choices: the fixed ones around one per subtitle track.
  cboSubtitleBurn->clear();
  // Each item's data is the stored choice string; the text is only its label, so FSubtitleBurn is
  // matched by data, never by text.
  cboSubtitleBurn->addItem(tr("不烧入，保留格式能容纳的字幕"), FromStd(std::string(tracks::kKeep)));
  cboSubtitleBurn->addItem(tr("保留，并烧入第一条格式不能容纳的"), FromStd(std::string(tracks::kKeepOrBurn)));
  for (const TTrackInfo& t : subtitles)
    cboSubtitleBurn->addItem(
        tr("烧入字幕 %1").arg(t.Number) +
            (t.Language.empty() ? QString() : QStringLiteral(" (%1)").arg(FromStd(t.Language))),
        FromStd(std::string(tracks::kBurnPrefix) + std::to_string(t.Number)));
  cboSubtitleBurn->addItem(tr("只烧入强制字幕"), FromStd(std::string(tracks::kForced)));
  cboSubtitleBurn->addItem(tr("不要字幕"), FromStd(std::string(tracks::kNone)));
  int shown = cboSubtitleBurn->findData(FromStd(FSubtitleBurn));
  // If no item holds the stored string, a choice that tracks::BurnedTrack resolves to a track
  // number of this source is shown as that track's burn item.
  if (shown < 0)
    if (const int number = tracks::BurnedTrack(FSubtitleBurn, subtitles); number > 0)
      shown = cboSubtitleBurn->findData(FromStd(std::string(tracks::kBurnPrefix) + std::to_string(number)));
  if (shown < 0) {
    // A track this source lacks ("burn:eng" of a preset, a number past its tracks): said as it is.
    const bool burn = FSubtitleBurn.starts_with(tracks::kBurnPrefix);
    // The label shows the stored string with the burn prefix cut off when it has one, and the
    // item's data keeps the string unchanged, so selecting it keeps the choice as it was.
    cboSubtitleBurn->addItem(
        tr("烧入字幕 %1").arg(FromStd(FSubtitleBurn.substr(burn ? tracks::kBurnPrefix.size() : 0))),
        FromStd(FSubtitleBurn));
    shown = cboSubtitleBurn->count() - 1;
  }
  cboSubtitleBurn->setCurrentIndex(shown);
  cboSubtitleBurn->setToolTip(cboSubtitleBurn->currentText());
  int widest = 0;
  for (int i = 0; i < cboSubtitleBurn->count(); ++i)
    widest = std::max(widest, cboSubtitleBurn->fontMetrics().horizontalAdvance(cboSubtitleBurn->itemText(i)));
  // The closed box stays as narrow as 16 characters allow; only the opened list is widened to the
  // longest label plus 32 pixels.
  cboSubtitleBurn->view()->setMinimumWidth(widest + 32);
  FShowingTracks = false;
}

void TfrmOption::lvTracksItemChanged(QTreeWidgetItem* item) {
  if (FShowingTracks || !item) return;
  const int kind = item->data(0, kKindRole).toInt();
  std::vector<bool> ticked;
  // Rows of one kind are added in list order, so this vector lines up with that kind's track list;
  // rows without kind data are skipped.
  for (int i = 0; i < lvTracks->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = lvTracks->topLevelItem(i);
    if (row->data(0, kKindRole).isValid() && row->data(0, kKindRole).toInt() == kind)
      ticked.push_back(row->checkState(0) == Qt::Checked);
  }
  // If the user unticks the only ticked sound track, the tick is put back under the guard, and
  // FAudioTracks keeps its earlier value.
  if (kind == Sound && std::none_of(ticked.begin(), ticked.end(), [](bool t) { return t; })) {
    // A conversion takes at least one sound track: the last tick stays.
    FShowingTracks = true;
    item->setCheckState(0, Qt::Checked);
    FShowingTracks = false;
    return;
  }
  (kind == Sound ? FAudioTracks : FSubtitleTracks) = tracks::ChoiceOfTicks(ticked);
}

void TfrmOption::cboSubtitleBurnSelect(int index) {
  // A negative index comes from clear() or an empty box and carries no choice.
  if (FShowingTracks || index < 0) return;
  FSubtitleBurn = cboSubtitleBurn->itemData(index).toString().toStdString();
  // ShowTracks rebuilds this combo box, and the guard flag keeps that from calling back into this
  // handler.
  ShowTracks();  // "none" leaves the subtitles' ticks out of play
}

void TfrmOption::btnSubtitleFileClick() {
  OpenFileRequest request;
  request.title = btnSubtitleFile->text().remove(QStringLiteral("..."));
  request.initialFolder = FProbe ? QFileInfo(FromStd(FProbe->GetFileName())).absolutePath() : QString();
  request.filters << tr("字幕文件 (*.srt *.ass *.ssa *.vtt)");
  const std::optional<QString> file = FSeam.ChooseOpenFile(this, request);
  // '|' separates the entries of FSubtitleFiles, so a path containing it would split into two
  // files and is refused.
  if (!file || file->contains(QLatin1Char('|'))) return;
  // Added ticked, as a track of the source, when some tracks are chosen by number.
  const size_t number = SubtitleTrackList().size() + 1;
  FSubtitleFiles += (FSubtitleFiles.empty() ? "" : "|") + file->toStdString();
  // With all tracks chosen the new file is already included. With none chosen it becomes the only
  // one, and otherwise its number is appended, so "1,2" becomes "1,2,3".
  if (FSubtitleTracks != tracks::kAll)
    FSubtitleTracks = FSubtitleTracks == tracks::kNone ? std::to_string(number)
                                                       : FSubtitleTracks + "," + std::to_string(number);
  ShowTracks();
}
