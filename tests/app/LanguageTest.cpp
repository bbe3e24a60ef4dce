// The interface language: the choice from locale and BRELVANE_LANG, and the window, the dialog and
// Qt's own message-box buttons under each language.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>

#include "app/Language.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "seam/QtDialogSeam.h"
#include "tests/app/WindowFixture.h"

namespace {

// One row of the choice table: the override string given to ChooseLanguage, the locale name, and
// the language that must come out. An empty override stands for none being set.
struct ChoiceCase {
  const char* override;
  const char* locale;
  UiLanguage expected;
};

// Read down the table: with no override, both zh locales give Chinese and every other locale
// English; "en" and "zh" win over the locale; an override the program does not know, such as "fr",
// is passed over, so the locale decides (zh_CN gives Chinese, en_GB English).
TEST(LanguageChoice, FollowsLocaleUnlessOverridden) {
  const ChoiceCase cases[] = {
      {"", "zh_CN", UiLanguage::Chinese},   {"", "zh_TW", UiLanguage::Chinese},
      {"", "de_DE", UiLanguage::English},   {"", "en_US", UiLanguage::English},
      {"", "C", UiLanguage::English},       {"en", "zh_CN", UiLanguage::English},
      {"zh", "de_DE", UiLanguage::Chinese}, {"fr", "zh_CN", UiLanguage::Chinese},
      {"fr", "en_GB", UiLanguage::English},
  };
  // The failure message names the override and locale pair, so a failing row can be told apart
  // from the other eight.
  for (const ChoiceCase& c : cases)
    EXPECT_EQ(ChooseLanguage(QString::fromLatin1(c.override), QLocale(QString::fromLatin1(c.locale))),
              c.expected)
        << c.override << " / " << c.locale;
}

// The texts of a Yes/No box shown through the program's own seam, read while it is up.
QStringList YesNoButtonTexts(QWidget* parent) {
  // Stays empty if the dialog handed to the callback is not a QMessageBox, so a wrong dialog shows
  // up as an empty list in the comparison rather than a crash.
  QStringList texts;
  // The callback captures texts by reference and fills it during the ShowMessage call below, so
  // answer has to stay alive until that call has returned.
  ModalAnswer answer(false, [&](QDialog* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box) return;
    // QMessageBox::button returns null for a button the box lacks; both are present here only
    // because the box is shown with MsgButtons::YesNo.
    texts << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
  });
  // QtDialogSeam builds a real QMessageBox, which is what lets Qt's own translated Yes and No
  // texts be read, unlike the fixture's seam.
  QtDialogSeam seam;
  // The title is "?" and the text empty: only the buttons are looked at.
  seam.ShowMessage(parent, QStringLiteral("?"), QString(), MsgIcon::Information, MsgButtons::YesNo);
  return texts;
}

// The texts one language must show, each compared after QString::fromUtf8, so the literals below
// can hold Chinese.
struct LanguageCase {
  UiLanguage language;
  const char* addButton;
  const char* firstColumn;
  const char* dialogOk;
  const char* autoChoice;
  const char* yes;
  const char* no;
  const char* phonePreset;  // a built-in preset's name as the drop-down shows it
  // The settings dialog's line for an HDR source: MP4, MP4 with stream copy on, MP4 (HEVC).
  std::array<const char*, 3> hdrLines;
};

class LanguageWindowTest : public WindowTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageWindowTest, WindowDialogAndQtButtonsSpeakTheLanguage) {
  const LanguageCase& c = GetParam();
  const UiTranslations translations(c.language);
  // Complete() is checked first so a missing translation stops the test here instead of surfacing
  // as a mismatch of some widget text further down.
  ASSERT_TRUE(translations.Complete());
  TfrmMain& w = Window();
  EXPECT_EQ(w.btnAdd->text(), QString::fromUtf8(c.addButton));
  EXPECT_EQ(w.lvFiles->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8(c.firstColumn));

  TfrmOption dialog(&w, seam);
  EXPECT_EQ(dialog.btnOk->text(), QString::fromUtf8(c.dialogOk));
  EXPECT_EQ(dialog.grpAudioChannels->Button(0)->text(), QString::fromUtf8(c.autoChoice));
  dialog.UsePresetFolder(workDir.path() + QStringLiteral("/presets"));
  // findText gives -1 when no entry matches, which the assertion below catches, so a wrongly
  // translated preset name stops the test before the preset is activated.
  const int phone = dialog.cboPreset->findText(QString::fromUtf8(c.phonePreset));
  ASSERT_GE(phone, 0);
  emit dialog.cboPreset->activated(phone);  // loads under its own name whatever the language
  // The bit rate is "2000" in both languages, so this checks the preset's stored settings and not
  // its shown caption.
  EXPECT_EQ(dialog.Snapshot().videoBitRateText, "2000");
  // Loading a built-in preset leaves the delete button off.
  EXPECT_FALSE(dialog.btnDeletePreset->isEnabled());

  // The texts are compared as one list, so their order, Yes before No, is checked as well.
  EXPECT_EQ(YesNoButtonTexts(&w), (QStringList{QString::fromUtf8(c.yes), QString::fromUtf8(c.no)}));
}

// What becomes of an HDR source in the chosen format is said in the language, whole, on one line
// of the dialog as it first opens.
TEST_P(LanguageWindowTest, DialogTellsWhatBecomesOfAnHdrSourceOnOneLine) {
  const LanguageCase& c = GetParam();
  const UiTranslations translations(c.language);
  ASSERT_TRUE(translations.Complete());
  FakeProbe phone;
  phone.videoIsHdr = true;
  // LoadFile has to succeed, or LoadProbe below would have no HDR source to describe.
  ASSERT_TRUE(phone.LoadFile("/videos/phone.mov", ""));
  // The dialog has no parent and is shown before the probe is loaded, so lblHdr can become visible
  // and has a real width for the fit check.
  TfrmOption dialog(nullptr, seam);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.LoadProbe(&phone);
  struct Step {
    const char* format;
    bool copy;
  };
  // The steps line up with hdrLines by index: plain MP4, MP4 with stream copy, MP4 (HEVC).
  const Step steps[] = {{"MP4", false}, {"MP4", true}, {"MP4 (HEVC)", false}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].format);
    // The format button is found by its text in Items(); a name missing from the list gives
    // indexOf -1.
    dialog.grpFormats->Button(dialog.grpFormats->Items().indexOf(QString::fromUtf8(steps[i].format)))
        ->click();
    dialog.chkCopyCompatible->setChecked(steps[i].copy);
    // Lets the dialog act on the click and the check box change before the label is read.
    QCoreApplication::processEvents();
    const QLabel* line = dialog.lblHdr;
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QString::fromUtf8(c.hdrLines[i]));
    // The whole text has to fit the label's contents width; a text any wider would not stay whole
    // on one line.
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageWindowTest,
    ::testing::Values(LanguageCase{UiLanguage::Chinese,
                                   "添加视频",
                                   "源视频",
                                   "确定",
                                   "自动",
                                   "是(&Y)",
                                   "否(&N)",
                                   "手机 MP4 720p",
                                   {"HDR 来源：此格式会转换为 SDR（色调映射）",
                                    "HDR 来源：此格式会转换为 SDR（色调映射），直接复制时除外",
                                    "HDR 来源：此格式保持 HDR（10 位）"}},
                      LanguageCase{UiLanguage::English,
                                   "Add video",
                                   "Source",
                                   "OK",
                                   "Auto",
                                   "&Yes",
                                   "&No",
                                   "Phone MP4 720p",
                                   {"HDR source: this format converts it to SDR (tone-mapped)",
                                    "HDR source: tone-mapped to SDR unless copied unchanged",
                                    "HDR source: this format keeps HDR (10-bit)"}}),
    [](const ::testing::TestParamInfo<LanguageCase>& param) {
      // Gives the two instances readable names, so a failure reads as, for example,
      // Languages/LanguageWindowTest.WindowDialogAndQtButtonsSpeakTheLanguage/English.
      return param.param.language == UiLanguage::Chinese ? "Chinese" : "English";
    });

}  // namespace
