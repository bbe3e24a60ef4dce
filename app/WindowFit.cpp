// The window reads whole in the interface's language: captions as wide as their texts, and the
// list's columns within its view, the number columns as wide as their content, the names sharing
// the rest. Where the designed places hold the texts they are kept; otherwise the window grows.

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "app/ButtonPanel.h"
#include "app/MainFrm.h"
#include "app/TaskModel.h"

namespace {

constexpr int kGap = 21;          // between the add button, the group box and the run buttons
constexpr int kRightMargin = 15;  // right of the last button
constexpr int kButtonPadding = 16;

void FitButtonWidth(QPushButton* button) {
  const int needed = button->fontMetrics().horizontalAdvance(button->text()) + kButtonPadding;
  if (button->width() < needed) button->resize(needed, button->height());
}

}  // namespace

void TfrmMain::FitButtonPanel() {
  // The group box: the check box on top, the labelled edit below, right of its label.
  chkPreview->resize(std::max(chkPreview->width(), chkPreview->sizeHint().width()), chkPreview->height());
  lblTongshi->adjustSize();
  const int editLeft = std::max(tongshi->x(), 8 + lblTongshi->width() + 3);
  tongshi->move(editLeft, tongshi->y());
  lblTongshi->move(editLeft - 3 - lblTongshi->width(), lblTongshi->y());
  GroupBox1->resize(
      std::max({GroupBox1->width(), chkPreview->geometry().right() + 8, tongshi->geometry().right() + 10}),
      GroupBox1->height());

  // The buttons, each as wide as its caption, in a row as designed (the run buttons touch).
  for (QPushButton* button : {btnAdd, btnStart, btnPause, btnResume, btnStop, btnClear})
    FitButtonWidth(button);
  GroupBox1->move(btnAdd->x() + btnAdd->width() + kGap, GroupBox1->y());
  int left = GroupBox1->x() + GroupBox1->width() + kGap;
  for (QPushButton* button : {btnStart, btnPause, btnResume, btnStop, btnClear}) {
    button->move(left, button->y());
    left += button->width() - 1;
  }
  const int width = left + 1 + kRightMargin;
  Panel1->resize(width, Panel1->height());
  Panel1->setMinimumWidth(width);
}

void TfrmMain::FitColumnsToView() {
  // Before the window shows, the client's layout has not placed the list yet.
  const auto placeList = [this] {
    layout()->activate();
    if (QLayout* client = centralWidget()->layout()) client->activate();
  };
  placeList();
  QHeaderView* header = lvFiles->horizontalHeader();
  const QFontMetrics metrics = lvFiles->fontMetrics();
  const int cellPadding =
      2 * (lvFiles->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvFiles) + 1) + 6;
  QString longestState;
  for (TTaskState state : {TTaskState::Waiting, TTaskState::Converting, TTaskState::Paused, TTaskState::Done,
                           TTaskState::Failed, TTaskState::Stopped}) {
    const QString text = TTaskModel::StateText(state);
    if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(longestState)) longestState = text;
  }
  // The widest each number column holds: seconds of a day, sizes of files up to 9.9 GB.
  const std::pair<int, QString> widest[] = {
      {colDuration, QStringLiteral("88888")},
      {colSize, QStringLiteral("8888888888")},
      {colProgress, QStringLiteral("100%")},
      {colFrameRate, QStringLiteral("888")},
      {colTime, QStringLiteral("88888")},
      {colOutputSize, QStringLiteral("8888888888")},
      {colState, longestState},
  };
  int numbers = 0;
  for (const auto& [column, text] : widest) {
    const int width =
        std::max(header->sectionSizeHint(column), metrics.horizontalAdvance(text) + cellPadding);
    lvFiles->setColumnWidth(column, width);
    numbers += width;
  }

  // The names share the rest, room kept for the vertical scroll bar that a long list shows.
  const auto rest = [&] {
    return lvFiles->width() - 2 * lvFiles->frameWidth() -
           lvFiles->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvFiles) - numbers;
  };
  const int namesAtLeast =
      std::max(header->sectionSizeHint(colSource), metrics.horizontalAdvance(QLatin1Char('M')) * 8) +
      std::max(header->sectionSizeHint(colOutput), metrics.horizontalAdvance(QLatin1Char('M')) * 10);
  if (rest() < namesAtLeast) {
    const int wider = width() + namesAtLeast - rest();
    centralWidget()->setMinimumWidth(std::max(centralWidget()->minimumWidth(), wider));
    resize(wider, height());
    placeList();
  }
  const int names = std::max(rest(), namesAtLeast);
  lvFiles->setColumnWidth(colSource, names * 2 / 5);
  lvFiles->setColumnWidth(colOutput, names - names * 2 / 5);
}
