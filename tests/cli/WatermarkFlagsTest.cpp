// The --watermark-* flags: what the records get from them, and the values refused as bad usage.
#include <gtest/gtest.h>

#include "builder/OptionBuilder.h"
#include "cli/CommandLine.h"

namespace {

TOutputOptions Records(std::vector<std::string> args) {
  args.push_back("a.avi");
  const ParseResult r = ParseCommandLine(args);
  EXPECT_EQ(r.error, "");
  NamingContext naming;
  naming.fileExists = [](const std::string&) { return false; };
  return BuildOutputOptions(r.request.dialog, ProbeView{"/v/a.avi", "avi", 10'000'000}, naming);
}

// The text is trimmed at both ends, colours are stored as 0xBBGGRR, and --watermark-times sets
// HookTimeRange as well as WatermarkTimes.
TEST(WatermarkFlags, SetTheRecordsAsTheDialogWould) {
  // With neither image nor text, --watermark-at is not applied: WatermarkLeft stays 10 rather than
  // taking the 1 given.
  const TOutputOptions none = Records({"--watermark-at", "1,2", "--watermark-color", "00FF00"});
  EXPECT_EQ(none.WatermarkImage, "");
  EXPECT_EQ(none.WatermarkText, "");
  EXPECT_EQ(none.WatermarkLeft, 10);

  const TOutputOptions both =
      Records({"--watermark-image", "/p/logo.png", "--watermark-text", " 水印: 'x' ", "--watermark-at",
               "30,-4", "--watermark-size=40", "--watermark-color", "ff0000", "--watermark-times", "0-2000"});
  EXPECT_EQ(both.WatermarkImage, "/p/logo.png");
  EXPECT_EQ(both.WatermarkText, "水印: 'x'");
  EXPECT_EQ(both.WatermarkLeft, 30);
  EXPECT_EQ(both.WatermarkTop, -4);
  EXPECT_EQ(both.WatermarkTextSize, 40);
  EXPECT_EQ(both.WatermarkTextColor, 0x0000FF);  // red, in the record's blue-green-red order
  EXPECT_TRUE(both.HookTimeRange);
  EXPECT_EQ(both.WatermarkTimes, "0-2000");

  // An empty --watermark-text falls back to "Brelvane", and with no --watermark-times
  // HookTimeRange stays false.
  const TOutputOptions text = Records({"--watermark-text", "", "--watermark-color", "0000FF"});
  EXPECT_EQ(text.WatermarkText, "Brelvane");
  EXPECT_EQ(text.WatermarkTextColor, 0xFF0000);  // blue
  EXPECT_FALSE(text.HookTimeRange);
}

TEST(WatermarkFlags, BadValuesAreBadUsage) {
  // Each case is a flag and one value: a position of one or three numbers, a colour name or short
  // hex, a backward range, several ranges, and empty times or image.
  const std::vector<std::string> cases[] = {
      {"--watermark-at", "10"},      {"--watermark-at", "1,2,3"},  {"--watermark-color", "red"},
      {"--watermark-color", "FF00"}, {"--watermark-times", "5-1"}, {"--watermark-times", "0-1000;2-3"},
      {"--watermark-times", ""},     {"--watermark-image", ""},
  };
  for (const auto& c : cases) {
    // rfind at position 0 tests whether the error begins with the flag's own name, so the message
    // tells which flag was refused.
    const ParseResult r = ParseCommandLine({c[0], c[1], "a.avi"});
    EXPECT_EQ(r.error.rfind(c[0], 0), 0u) << c[0] << " " << c[1] << " gave: " << r.error;
  }
}

TEST(WatermarkFlags, HelpListsThem) {
  // Each flag must appear somewhere in the usage text; where it appears is not checked.
  for (const char* flag : {"--watermark-image", "--watermark-text", "--watermark-at", "--watermark-size",
                           "--watermark-color", "--watermark-times"})
    EXPECT_NE(UsageText().find(flag), std::string::npos) << flag;
}

}  // namespace
