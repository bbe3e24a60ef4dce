// Names for the window's controls that a screen reader (or a test driver) can tell apart, a
// keyboard focus order that follows the window (the list, then the button panel left to right) and
// the keys of its actions.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

#include "app/MainFrm.h"

void TfrmMain::SetAccessibility() {
  lvFiles->setAccessibleName(tr("任务列表"));
  tongshi->setAccessibleName(lblTongshi->text().trimmed());
  chkPreview->setAccessibleName(chkPreview->text().remove(QChar(0x3000)).trimmed());

  QWidget* const order[] = {lvFiles,  btnAdd,    chkPreview, tongshi, btnStart,
                            btnPause, btnResume, btnStop,    btnClear};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  // Tab leaves the list, as it leaves any view; the arrow keys move within it.
  lvFiles->setTabKeyNavigation(false);

  // Ctrl+O adds files whenever the add button would.
  connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, btnAdd, [this] {
    if (btnAdd->isEnabled()) btnAdd->click();
  });
  btnAdd->setToolTip(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText));
}
