// At first start, in each language, the window reads whole: no caption, label or button text is
// cut, every column of the list is in view without scrolling, and the number columns show their
// largest numbers whole.

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <cstdlib>
#include <iostream>

#include "app/Language.h"
#include "options/OptionFrm.h"
#include "tests/app/WindowFixture.h"

namespace {

// What a person reads of a caption: mnemonics and the layout's padding blanks are not text.
QString Shown(QString text) { return text.remove(QLatin1Char('&')).remove(QChar(0x3000)).trimmed(); }

int Advance(const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(Shown(text)); }

std::string Named(const QWidget* w, const QString& text) {
  return (QString::fromLatin1(w->metaObject()->className()) + QLatin1String(" \"") + Shown(text) +
          QLatin1Char('"'))
      .toStdString();
}

// Every visible caption, label, check box, button and group title of `root` shown whole; how many
// were looked at.
int ExpectTextsWhole(QWidget& root) {
  int checked = 0;
  for (QWidget* c : root.findChildren<QWidget*>()) {
    if (!c->isVisible()) continue;
    if (auto* label = qobject_cast<QLabel*>(c); label && !label->text().isEmpty()) {
      EXPECT_LE(Advance(label, label->text()), label->contentsRect().width()) << Named(label, label->text());
      ++checked;
    } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
      EXPECT_LE(
          box->sizeHint().width() - Advance(box, box->text() + QChar(0x3000)) + Advance(box, box->text()),
          box->width())
          << Named(box, box->text());
      ++checked;
    } else if (auto* button = qobject_cast<QPushButton*>(c)) {
      EXPECT_LE(Advance(button, button->text()) + 8, button->width()) << Named(button, button->text());
      ++checked;
    } else if (auto* group = qobject_cast<QGroupBox*>(c); group && !group->title().isEmpty()) {
      EXPECT_LE(Advance(group, group->title()) + 16, group->width()) << Named(group, group->title());
      ++checked;
    }
  }
  return checked;
}

class ReadsWhole : public WindowTest, public ::testing::WithParamInterface<UiLanguage> {};

TEST_P(ReadsWhole, EveryTextAndEveryColumnInView) {
  const UiTranslations translations(GetParam());
  TfrmMain& w = Window();
  AddTasks(2);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  DeliverEvents();
  std::cout << "window width " << w.width() << " (designed 668)\n";
  EXPECT_LE(w.width(), 900) << "far wider than designed";

  EXPECT_GE(ExpectTextsWhole(w), 9);

  // The columns: each header whole, all of them within the view.
  QHeaderView* header = w.lvFiles->horizontalHeader();
  const int headerMargin = 2 * w.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  int total = 0;
  for (int c = 0; c < w.lvFiles->model()->columnCount(); ++c) {
    const QString title = w.lvFiles->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + headerMargin, header->sectionSize(c))
        << "column " << title.toStdString();
    total += header->sectionSize(c);
  }
  EXPECT_LE(total, w.lvFiles->viewport()->width());
  EXPECT_EQ(w.lvFiles->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";

  // A file of nearly 10 GB, a long run, converting: its numbers whole.
  const std::pair<int, const char*> numbers[] = {
      {TfrmMain::colDuration, "86399"}, {TfrmMain::colSize, "9876543210"},
      {TfrmMain::colProgress, "100%"},  {TfrmMain::colFrameRate, "120"},
      {TfrmMain::colTime, "86399"},     {TfrmMain::colOutputSize, "9876543210"}};
  for (const auto& [column, text] : numbers)
    EXPECT_LE(w.lvFiles->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + 6,
              w.lvFiles->columnWidth(column))
        << "column " << w.lvFiles->model()->headerData(column, Qt::Horizontal).toString().toStdString()
        << " cuts " << text;
}

// The settings dialog with a film's tracks listed: every text whole, and still on a laptop's screen.
TEST_P(ReadsWhole, SettingsDialogWithAFilmsTracks) {
  const UiTranslations translations(GetParam());
  FakeProbe film;
  film.audioTracks.resize(2);
  film.subtitleTracks.resize(3);
  const char* languages[] = {"eng", "jpn", "fre"};
  for (int i = 0; i < 3; ++i) {
    TTrackInfo& t = film.subtitleTracks[static_cast<size_t>(i)];
    t.Number = i + 1, t.Language = languages[i], t.Codec = i == 2 ? "hdmv_pgs_subtitle" : "ass";
    if (i >= 2) continue;
    TTrackInfo& a = film.audioTracks[static_cast<size_t>(i)];
    a.Number = i + 1, a.Language = languages[i], a.Codec = "aac", a.Title = "Stereo", a.Default = i == 0;
  }
  film.subtitleTracks[1].Forced = true;
  ASSERT_TRUE(film.LoadFile("/films/film.mkv", ""));
  TfrmOption dialog(nullptr, seam);
  dialog.LoadProbe(&film);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  std::cout << "dialog " << dialog.width() << "x" << dialog.height() << " (designed 1021x460)\n";
  EXPECT_LE(dialog.width(), 1366);
  EXPECT_LE(dialog.height(), 700);
  EXPECT_GE(ExpectTextsWhole(dialog), 40);
  if (const char* picture = std::getenv("BRELVANE_DIALOG_PICTURE"))  // for a person to look at
    dialog.grab().save(QString::fromUtf8(picture) +
                       QLatin1String(GetParam() == UiLanguage::Chinese ? "-zh.png" : "-en.png"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ReadsWhole, ::testing::Values(UiLanguage::Chinese, UiLanguage::English),
                         [](const auto& param) {
                           return std::string(param.param == UiLanguage::Chinese ? "Chinese" : "English");
                         });

}  // namespace
