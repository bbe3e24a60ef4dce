// Every control of the window and the dialog has a name of its own for assistive technology, and
// the keyboard focus walks the controls in the order they are seen.

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <map>
#include <set>

#include "options/OptionFrm.h"
#include "options/TrackBar.h"
#include "tests/app/WindowFixture.h"

namespace {

bool IsControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QAbstractItemView*>(w);
}

bool InsideItemView(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(p)) return true;
  return false;
}

QString AccessibleName(QWidget* w) {
  // On Linux a drop-down list reports its current item as its name and is labelled by relation.
  if (qobject_cast<QComboBox*>(w)) return w->accessibleName();
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name) : QString();
}

// Every control the user can see has a name; controls of one kind are told apart by it, radio
// buttons within their group, every other kind within the whole window (a check box and the edit it
// unlocks may share a name: a screen reader says "check box" or "edit" after it).
void ExpectNamedApart(QWidget* window) {
  std::map<QString, QString> owners;  // name -> object description
  int controls = 0;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!IsControl(w) || !w->isVisibleTo(window)) continue;
    if (qobject_cast<QScrollBar*>(w)) continue;  // parts of a scroll area, named by Qt
    if (InsideItemView(w)) continue;             // headers and corner button, named by Qt
    ++controls;
    const QString name = AccessibleName(w);
    const QString what = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + name;
    EXPECT_FALSE(name.trimmed().isEmpty()) << "unnamed " << w->metaObject()->className() << " in "
                                           << w->parentWidget()->metaObject()->className();
    const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    QString scope = QString::number(iface ? int(iface->role()) : -1) + QLatin1Char('/');
    if (qobject_cast<QRadioButton*>(w))
      scope += QString::number(reinterpret_cast<quintptr>(w->parentWidget()));
    const auto [it, inserted] = owners.emplace(scope + name, what);
    EXPECT_TRUE(inserted) << "two controls named \"" << name.toStdString() << "\"";
  }
  EXPECT_GT(controls, 5);
}

// The widgets appear in this order along the focus chain that starts at the first of them.
void ExpectFocusOrder(const std::vector<QWidget*>& expected) {
  std::vector<QWidget*> seen;
  const std::set<QWidget*> wanted(expected.begin(), expected.end());
  QWidget* w = expected.front();
  do {
    if (wanted.count(w)) seen.push_back(w);
    w = w->nextInFocusChain();
  } while (w != expected.front() && seen.size() < expected.size());
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(seen[i], expected[i]) << "position " << i << ": " << AccessibleName(seen[i]).toStdString()
                                    << " instead of " << AccessibleName(expected[i]).toStdString();
}

class AccessibilityTest : public WindowTest {};

TEST_F(AccessibilityTest, MainWindowControlsAreNamedAndFocusedInVisualOrder) {
  TfrmMain& w = Window();
  ExpectNamedApart(&w);
  EXPECT_EQ(AccessibleName(w.tongshi), QStringLiteral("同时转换文件数"));
  ExpectFocusOrder({w.lvFiles, w.btnAdd, w.chkPreview, w.tongshi, w.btnStart, w.btnPause, w.btnResume,
                    w.btnStop, w.btnClear});
}

TEST_F(AccessibilityTest, DialogControlsAreNamedAndFocusedInVisualOrder) {
  TfrmOption d(&Window(), seam);
  ExpectNamedApart(&d);
  const std::pair<QWidget*, const char*> names[] = {
      {d.edtCropTop, "裁剪 顶端"}, {d.edtCropRight, "裁剪 右边"},   {d.edtPadBottom, "抻边 底端"},
      {d.edtPadLeft, "抻边 左边"}, {d.edtOutPath, "输出文件夹"},    {d.edtAudioVolume, "调节音量"},
      {d.edtStartTime, "切入点"},  {d.cboFrameSize, "输出视频尺寸"}};
  for (const auto& [control, name] : names) EXPECT_EQ(AccessibleName(control), QString::fromUtf8(name));

  // Left column, middle column, right column; each top to bottom, rows left to right.
  ExpectFocusOrder({d.grpFormats->Button(d.grpFormats->ItemIndex()),
                    d.trcPreview,
                    d.btnStartTime,
                    d.btnEndTime,
                    d.chkCutClip,
                    d.chkCopyTimestamp,
                    d.chkOverwrite,
                    d.edtOutPath,
                    d.btnOutPath,
                    d.chkVertFlip,
                    d.btnOk,
                    d.btnCancel,
                    d.grpNorm->Button(0),
                    d.grpAudioSampleRate->Button(0),
                    d.chkAudioVolume,
                    d.edtAudioVolume,
                    d.cboFrameSize,
                    d.grpFrameRate->Button(0),
                    d.chkVideoBitRate,
                    d.edtVideoBitRate,
                    d.chkAudioBitRate,
                    d.edtAudioBitRate,
                    d.grpVideoCodec->Button(0),
                    d.chkCrop,
                    d.edtCropTop,
                    d.edtCropBottom,
                    d.edtCropLeft,
                    d.edtCropRight,
                    d.chkPad,
                    d.edtPadTop,
                    d.edtPadBottom,
                    d.edtPadLeft,
                    d.edtPadRight});
}

}  // namespace
