// Under a German or Chinese locale the program writes the same option records, output names and
// numbers as under "C": no grouping separators, "." for decimals.

#include <clocale>
#include <cstdio>
#include <sstream>

#include "app/Application.h"
#include "builder/OptionBuilder.h"
#include "cli/RecordPrinter.h"
#include "tests/app/WindowFixture.h"

namespace {

class LocaleTest : public WindowTest {
 protected:
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
  }

  std::string Records(const DialogSnapshot& d, const ProbeView& probe) {
    std::ostringstream out;
    const TOutputOptions output = BuildOutputOptions(
        d, probe,
        NamingContext{[](const std::string& name) { return name.find("_(new_") == std::string::npos; }, {}});
    PrintRecords(out, BuildInputOptions(d, probe), output);
    return out.str();
  }
};

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);  // as the engine writes filter arguments
  return text;
}

TEST_F(LocaleTest, RecordsNamesAndNumbersDoNotFollowTheLocale) {
  DialogSnapshot d;
  d.formatIndex = 9;  // MP4
  d.audioVolumeChecked = true, d.audioVolumeText = "384";
  d.videoBitRateChecked = true, d.videoBitRateText = "1500";
  d.aspectRatioIndex = 1;
  d.rotateChecked = true, d.rotateText = "12";
  d.cutClipEnabled = d.cutClipChecked = true;
  d.clipStartMs = 250, d.clipEndMs = 7250;
  d.overwriteChecked = false;  // the name is numbered: "_(new_1)"
  d.outPath = exeDir.path().toStdString() + "/";
  const ProbeView probe{exeDir.path().toStdString() + "/视频 1.avi", "avi", 12'345'678'900};
  const std::string reference = Records(d, probe);
  ASSERT_NE(reference.find("视频 1_(new_1).mp4"), std::string::npos) << reference;

  AddTasks(1);
  for (const char* name : {"de_DE.UTF-8", "zh_CN.UTF-8"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << "scripts/install-deps.sh generates this locale";
    QLocale::setDefault(QLocale(QString::fromLatin1(name).left(5)));
    if (QByteArray(name).startsWith("de")) {
      EXPECT_EQ(Fixed(1.5), "1,500000");  // what the program must avoid
    }

    Application::KeepCNumbers();  // what the program does at start-up
    EXPECT_EQ(Fixed(1.5), "1.500000");
    EXPECT_EQ(Records(d, probe), reference);

    engine->events.OnProgress(0, 1'234'567, 2'469'134, 25, 5'000'000'000LL);
    DeliverEvents();
    EXPECT_EQ(Cell(0, TfrmMain::colProgress), QStringLiteral("50%"));
    EXPECT_EQ(Cell(0, TfrmMain::colTime), QStringLiteral("1234"));
    EXPECT_EQ(Cell(0, TfrmMain::colOutputSize), QStringLiteral("5000000000"));
  }
}

}  // namespace
