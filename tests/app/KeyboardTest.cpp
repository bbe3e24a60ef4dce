// The keyboard alone gets around: Tab and Shift+Tab leave the task list as they leave any Qt view,
// Ctrl+O adds files, and the settings dialog's Tab order goes down its columns, the left one first.

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "options/OptionFrm.h"
#include "tests/app/WindowFixture.h"

namespace {

class KeyboardTest : public WindowTest {};

void ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Where the focus goes on each Tab from `start`, until it comes back round.
std::vector<QWidget*> TabWalk(QWidget* start) {
  std::vector<QWidget*> walk{start};
  start->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 300; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() == start) break;
    walk.push_back(QApplication::focusWidget());
  }
  return walk;
}

std::string Described(const QWidget* w) {
  QString name = w->accessibleName();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) name = button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(w)) name = box->title();
  return (QString::fromLatin1(w->metaObject()->className()) + QLatin1String(" \"") + name.trimmed() +
          QLatin1Char('"'))
      .toStdString();
}

TEST_F(KeyboardTest, TabAndShiftTabLeaveTheTaskList) {
  TfrmMain& w = Window();
  AddTasks(3);
  ShowActive(&w);
  w.lvFiles->setFocus();
  w.lvFiles->setCurrentIndex(w.lvFiles->model()->index(1, 0));

  QTest::keyClick(w.lvFiles, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w.btnAdd);
  w.lvFiles->setFocus();
  QTest::keyClick(w.lvFiles, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_NE(QApplication::focusWidget(), w.lvFiles);
  EXPECT_TRUE(w.isAncestorOf(QApplication::focusWidget()));
  EXPECT_EQ(w.lvFiles->currentIndex().row(), 1) << "Tab moved within the list";
  // The whole window is one round of Tab.
  const std::vector<QWidget*> walk = TabWalk(w.lvFiles);
  EXPECT_EQ(std::count(walk.begin(), walk.end(), w.lvFiles), 1);
  EXPECT_NE(std::find(walk.begin(), walk.end(), w.btnAdd), walk.end());
}

TEST_F(KeyboardTest, CtrlOAddsFilesWhileAddingIsOpen) {
  TfrmMain& w = Window();
  ShowActive(&w);
  w.lvFiles->setFocus();
  QTest::keySequence(&w, QKeySequence::Open);
  EXPECT_EQ(seam.openFileRequests.size(), 1u) << "Ctrl+O did not ask for files";
  // While the add button is off (a run under way), so is its shortcut.
  w.btnAdd->setEnabled(false);
  QTest::keySequence(&w, QKeySequence::Open);
  EXPECT_EQ(seam.openFileRequests.size(), 1u);
}

// The dialog's parts (its group boxes and the loose controls) are visited in the order of its
// columns, each top to bottom, the left one first, and each part in one go.
TEST_F(KeyboardTest, DialogTabOrderGoesDownTheColumnsLeftFirst) {
  TfrmOption d(&Window(), seam);
  ShowActive(&d);
  const int middleColumn = d.grpVideoHook->mapTo(&d, QPoint()).x();
  const int rightColumn = d.grpNorm->mapTo(&d, QPoint()).x();
  // The dialog's own child that holds w: a group box, or the control itself.
  const auto part = [&](QWidget* w) {
    while (w->parentWidget() != &d) w = w->parentWidget();
    return w;
  };
  const auto place = [&](QWidget* w) {
    const QPoint at = w->mapTo(&d, QPoint());
    const int column = at.x() >= rightColumn ? 2 : at.x() >= middleColumn ? 1 : 0;
    return std::make_tuple(column, at.y(), at.x());
  };

  const std::vector<QWidget*> walk = TabWalk(d.grpFormats->Button(d.grpFormats->ItemIndex()));
  std::vector<QWidget*> parts;
  for (QWidget* w : walk)
    if (parts.empty() || parts.back() != part(w)) parts.push_back(part(w));
  ASSERT_GT(parts.size(), 10u);
  for (size_t i = 1; i < parts.size(); ++i) {
    EXPECT_LT(place(parts[i - 1]), place(parts[i]))
        << Described(parts[i - 1]) << " comes before " << Described(parts[i]);
  }
  std::map<QWidget*, int> visits;
  for (QWidget* p : parts) ++visits[p];
  for (const auto& [p, n] : visits) EXPECT_EQ(n, 1) << Described(p) << " is visited in pieces";
}

}  // namespace
