// The preset row of the settings dialog: a drop-down of named presets that loads one when picked,
// "保存为预设…" and "删除预设"; and "恢复默认", which brings back the dialog's first settings.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

#include "builder/TrackChoices.h"
#include "options/OptionFrm.h"
#include "options/StdText.h"
#include "presets/PresetStore.h"

namespace {

// Built-in presets whose names read differently in another language; the name itself (the file,
// --preset) stays as it is, only the drop-down shows it translated.
[[maybe_unused]] constexpr const char* kTranslatedBuiltIns[] = {
    QT_TRANSLATE_NOOP("TfrmOption", "手机 MP4 720p"), QT_TRANSLATE_NOOP("TfrmOption", "网页 WebM"),
    QT_TRANSLATE_NOOP("TfrmOption", "HEVC 存档"), QT_TRANSLATE_NOOP("TfrmOption", "FLAC 音乐")};

}  // namespace

// Because of AdjustToMinimumContentsLengthWithIcon, the combo's width comes from the 12-character
// minimum rather than from its longest name, so a long preset name does not widen the middle
// column.
QLayout* TfrmOption::CreatePresetRow() {
  auto* row = new QHBoxLayout;
  lblPreset = new QLabel(tr("预设"), this);
  cboPreset = new QComboBox(this);
  cboPreset->setEditable(false);
  cboPreset->setMinimumContentsLength(12);
  cboPreset->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  lblPreset->setBuddy(cboPreset);
  cboPreset->setAccessibleName(tr("预设"));
  btnSavePreset = new QPushButton(tr("保存为预设…"), this);
  btnDeletePreset = new QPushButton(tr("删除预设"), this);
  row->addWidget(lblPreset);
  row->addWidget(cboPreset, 1);
  row->addWidget(btnSavePreset);
  row->addWidget(btnDeletePreset);
  return row;
}

// Call this after CreatePresetRow and CreateDialogButtons have set the pointers it uses. activated
// fires only when the user picks an item, so setCurrentIndex in FillPresetList never loads a
// preset. currentIndexChanged keeps the delete button up to date whenever the selection changes.
void TfrmOption::ConnectPresetHandlers() {
  connect(cboPreset, &QComboBox::activated, this, &TfrmOption::cboPresetSelect);
  connect(cboPreset, &QComboBox::currentIndexChanged, this, [this] { UpdatePresetButtons(); });
  connect(btnSavePreset, &QPushButton::clicked, this, &TfrmOption::btnSavePresetClick);
  connect(btnDeletePreset, &QPushButton::clicked, this, &TfrmOption::btnDeletePresetClick);
  connect(btnDefaults, &QPushButton::clicked, this, &TfrmOption::btnDefaultsClick);
}

void TfrmOption::UsePresetFolder(const QString& folder) {
  // Replacing the store drops the one made earlier, and the list is refilled with nothing
  // selected.
  FPresets = std::make_unique<PresetStore>(std::filesystem::path(folder.toStdString()));
  FillPresetList(QString());
}

PresetStore& TfrmOption::Presets() {
  // Created on first use with the default folder if UsePresetFolder has not been called.
  if (!FPresets) FPresets = std::make_unique<PresetStore>(PresetStore::DefaultFolder());
  return *FPresets;
}

void TfrmOption::FillPresetList(const QString& current) {
  // The blocker keeps currentIndexChanged quiet while the list is rebuilt, which is why
  // UpdatePresetButtons is called at the end.
  const QSignalBlocker quiet(cboPreset);
  cboPreset->clear();
  for (const std::string& name : Presets().Names())
    cboPreset->addItem(PresetStore::IsBuiltIn(name) ? tr(name.c_str()) : FromStd(name), FromStd(name));
  // When no item's data equals current, findData gives -1 and the combo shows no selection.
  cboPreset->setCurrentIndex(cboPreset->findData(current));
  UpdatePresetButtons();
}

void TfrmOption::UpdatePresetButtons() {
  const int index = cboPreset->currentIndex();
  // Delete is allowed only while a preset is selected and it is not a built-in one.
  btnDeletePreset->setEnabled(index >= 0 &&
                              !PresetStore::IsBuiltIn(cboPreset->currentData().toString().toStdString()));
}

void TfrmOption::cboPresetSelect(int index) {
  if (index < 0) return;
  std::string error;
  const std::optional<DialogSnapshot> loaded =
      Presets().Load(cboPreset->itemData(index).toString().toStdString(), Snapshot(), error);
  if (!loaded) {
    FSeam.ShowMessage(this, tr("预设无法读取:") + QLatin1Char('\r') + FromStd(error),
                      QApplication::applicationDisplayName(), MsgIcon::Information, MsgButtons::Ok);
    // After a failed load the list is rebuilt with no selection, so the preset that failed does
    // not stay shown as chosen.
    FillPresetList(QString());
    return;
  }
  ApplySettings(*loaded);
}

void TfrmOption::btnSavePresetClick() {
  bool ok = false;
  const QString name =
      QInputDialog::getText(this, btnSavePreset->text().remove(QChar(0x2026)), tr("预设名称:"),
                            QLineEdit::Normal, cboPreset->currentText(), &ok)
          .trimmed();
  if (!ok || name.isEmpty()) return;
  std::string error;
  // Tracks ticked by number are saved by their languages, so that the preset fits the next file.
  const DialogSnapshot settings =
      tracks::SpokenInLanguages(Snapshot(), AudioTrackList(), SubtitleTrackList());
  if (!Presets().Save(name.toStdString(), settings, error)) {
    FSeam.ShowMessage(this, tr("预设无法保存:") + QLatin1Char('\r') + FromStd(error),
                      QApplication::applicationDisplayName(), MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  // The list is refilled and the new name is selected by matching it against the item data.
  FillPresetList(name);
}

void TfrmOption::btnDeletePresetClick() {
  const QString name = cboPreset->currentData().toString();
  // When nothing is selected, the name read above is empty and unused, because the method returns
  // here.
  if (cboPreset->currentIndex() < 0) return;
  if (PresetStore::IsBuiltIn(name.toStdString())) {
    FSeam.ShowMessage(this, tr("内置预设不能删除"), QApplication::applicationDisplayName(),
                      MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  if (FSeam.ShowMessage(this, tr("确信要删除预设吗？"), QApplication::applicationDisplayName(),
                        MsgIcon::Information, MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  std::string error;
  if (!Presets().Remove(name.toStdString(), error))
    FSeam.ShowMessage(this, FromStd(error), QApplication::applicationDisplayName(), MsgIcon::Information,
                      MsgButtons::Ok);
  // The list is refilled whether or not Remove succeeded.
  FillPresetList(QString());
}

void TfrmOption::btnDefaultsClick() {
  // A default-constructed snapshot brings back the starting settings, and the preset selection is
  // cleared.
  ApplySettings(DialogSnapshot{});
  FillPresetList(QString());
}
