/*
 * TRadioGroup is a group box of radio buttons held in one QButtonGroup, where each button's id is
 * its position in FItems. The constructor fills its columns top to bottom, then left to right.
 * AddRow appends extra rows across the full width, below a single separator line, and continues
 * the ids from the current item count. ItemIndex and SetItemIndex read and set the checked id, and
 * itemIndexChanged reports each newly checked id, or -1 when SetItemIndex clears the choice.
 */
#include "options/RadioGroup.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent),
      FItems(items),
      FColumns(columns < 1 ? 1 : columns),
      FGroup(new QButtonGroup(this)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 2, 6, 2);
  grid->setVerticalSpacing(1);
  // The rows per column are rounded up. For example, 24 items in 6 columns give 4 rows, so item 5
  // lands in row 1 of column 1. An empty list gives 0, which the position checks below guard
  // against.
  const int perColumn = (static_cast<int>(items.size()) + FColumns - 1) / FColumns;
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    FGroup->addButton(button, i);
    grid->addWidget(button, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
  }
  // idToggled fires for both the button that was unchecked and the one that was checked, so
  // filtering on checked emits one signal per change.
  connect(FGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) emit itemIndexChanged(id);
  });
}

void TRadioGroup::AddRow(const QStringList& items) {
  // The constructor installed a QGridLayout, so this cast holds.
  auto* grid = static_cast<QGridLayout*>(layout());
  if (!FRowsAdded) {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The separator goes under whatever rows exist, spans all the columns, and is added only
    // before the first extra row.
    grid->addWidget(line, grid->rowCount(), 0, 1, FColumns);
    FRowsAdded = true;
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  for (const QString& item : items) {
    auto* button = new QRadioButton(item, this);
    // The id is taken before the item is appended, so it equals the item's index in FItems.
    FGroup->addButton(button, static_cast<int>(FItems.size()));
    FItems << item;
    row->addWidget(button);
  }
  row->addStretch(1);
  grid->addLayout(row, grid->rowCount(), 0, 1, FColumns);
}

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // For an index with no button, such as -1, the code below unchecks everything instead.
  if (QAbstractButton* button = FGroup->button(index)) {
    button->setChecked(true);
    return;
  }
  // No item: an exclusive group cannot be cleared while one button is checked.
  FGroup->setExclusive(false);
  QAbstractButton* checked = FGroup->checkedButton();
  if (checked) checked->setChecked(false);
  FGroup->setExclusive(true);
  // The signal fires only if a button was checked, so clearing an already empty group emits
  // nothing.
  if (checked) emit itemIndexChanged(-1);
}

QRadioButton* TRadioGroup::Button(int index) const {
  return qobject_cast<QRadioButton*>(FGroup->button(index));
}

// The choice lists' item texts that have translations (builder/Choices.h keeps them free of Qt);
// listed here so that lupdate finds them.
[[maybe_unused]] static constexpr const char* kTranslatedChoiceTexts[] = {
    QT_TRANSLATE_NOOP("choices", "自动"),     QT_TRANSLATE_NOOP("choices", "单声道"),
    QT_TRANSLATE_NOOP("choices", "立体"),     QT_TRANSLATE_NOOP("choices", "不变"),
    QT_TRANSLATE_NOOP("choices", "原始尺寸"), QT_TRANSLATE_NOOP("choices", "总是"),
    QT_TRANSLATE_NOOP("choices", "从不")};
