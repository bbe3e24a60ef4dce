/*
 * Checks how the dialog's watermark controls turn into output record fields, and how
 * ParseTimeSpans reads a list of time spans. Build applies a setter to a default snapshot and
 * builds against a source with nothing on disk. Image, Text and Spans each mark one control as
 * both enabled and ticked, so a case can untick or disable one of them afterwards. The local
 * Watermark struct holds the expected values, and its defaults are what a record gets when no
 * watermark applies. Each case also requires HookBeforeEvent to be false and the output ExtOptions
 * to be empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include "builder/OptionBuilder.h"
#include "builder/Watermark.h"
#include "engine/api/TimeSpans.h"

namespace {

TOutputOptions Build(const std::function<void(DialogSnapshot&)>& set) {
  DialogSnapshot d;
  set(d);
  NamingContext naming;
  // No file exists, so the output name never gains a number.
  naming.fileExists = [](const std::string&) { return false; };
  return BuildOutputOptions(d, ProbeView{"/v/clip.avi", "avi", 10'000'000}, naming);
}

void Image(DialogSnapshot& d) {
  d.hookImgEnabled = d.hookImgChecked = true;
  // The blank in the path shows that the path reaches the record unchanged.
  d.hookImagePath = "/pics/logo 1.png";
}
void Text(DialogSnapshot& d) { d.hookTxtEnabled = d.hookTxtChecked = true; }
void Spans(DialogSnapshot& d) { d.ptssEnabled = d.ptssChecked = true; }

struct Watermark {
  std::string image{}, text{};
  // The values expected when nothing is read: margins 10 and 20, size 16 and the colour 0xFFFFFF.
  int32_t left = 10, top = 20, size = 16, color = 0xFFFFFF;
  bool timeRange = false;
  std::string times{};
};

TEST(Watermark, RecordsForEachCombination) {
  const struct {
    const char* what;
    std::function<void(DialogSnapshot&)> set;
    Watermark expected;
  } cases[] = {
      {"nothing ticked, the box full of values",
       [](auto& d) {
         // Values are typed but neither image nor text is ticked. Spans ticked alone produce no
         // watermark fields at all.
         d.hookImagePath = "/x.png", d.hookText = "t", d.hookLeftText = "1", d.hookTextColor = "0000FF";
         Spans(d);
       },
       {}},
      {"image", Image, {.image = "/pics/logo 1.png"}},
      {"image ticked but no picture chosen", [](auto& d) { Image(d), d.hookImagePath.clear(); }, {}},
      {"image ticked but the engine cannot", [](auto& d) { Image(d), d.hookImgEnabled = false; }, {}},
      {"text with default caption", Text, {.text = "Brelvane"}},
      {"text trimmed, blanks only give the default",
       [](auto& d) { Text(d), d.hookText = "   "; },
       {.text = "Brelvane"}},
      {"text kept as typed inside",
       [](auto& d) { Text(d), d.hookText = "  水印: 'a'\\b %{pts} "; },
       {.text = "水印: 'a'\\b %{pts}"}},
      {"text red, stored blue-green-red",
       [](auto& d) { Text(d), d.hookTextColor = "0000FF"; },
       {.text = "Brelvane", .color = 0x0000FF}},
      {"colour that is not hex gives white",
       [](auto& d) { Text(d), d.hookTextColor = "red"; },
       {.text = "Brelvane"}},
      {"margins and size",
       [](auto& d) {
         Image(d), Text(d);
         // " 30 " is accepted after trimming, unlike ParseInt32, which refuses blanks. A negative
         // margin is kept.
         d.hookLeftText = " 30 ", d.hookTopText = "-5", d.hookSizeText = "48";
       },
       {.image = "/pics/logo 1.png", .text = "Brelvane", .left = 30, .top = -5, .size = 48}},
      {"numbers that are not numbers",
       [](auto& d) { Text(d), d.hookLeftText = "abc", d.hookTopText = "1.5", d.hookSizeText = ""; },
       {.text = "Brelvane"}},
      {"spans with a watermark",
       [](auto& d) { Image(d), Spans(d), d.ptssText = " 0-2000 "; },
       {.image = "/pics/logo 1.png", .timeRange = true, .times = "0-2000"}},
      {"spans chosen but disabled",
       [](auto& d) { Text(d), Spans(d), d.ptssEnabled = false; },
       {.text = "Brelvane"}},
      {"spans without a watermark", [](auto& d) { Spans(d); }, {}},
      {"the panel's radio unchecked", [](auto& d) { Image(d), Text(d), d.externalHookChecked = false; }, {}},
  };
  for (const auto& c : cases) {
    const TOutputOptions out = Build(c.set);
    const Watermark& e = c.expected;
    EXPECT_EQ(out.WatermarkImage, e.image) << c.what;
    EXPECT_EQ(out.WatermarkText, e.text) << c.what;
    EXPECT_EQ(out.WatermarkLeft, e.left) << c.what;
    EXPECT_EQ(out.WatermarkTop, e.top) << c.what;
    EXPECT_EQ(out.WatermarkTextSize, e.size) << c.what;
    EXPECT_EQ(out.WatermarkTextColor, e.color) << c.what;
    EXPECT_EQ(out.HookTimeRange, e.timeRange) << c.what;
    EXPECT_EQ(out.WatermarkTimes, e.times) << c.what;
    EXPECT_FALSE(out.HookBeforeEvent) << c.what;
    EXPECT_TRUE(out.ExtOptions.empty()) << c.what;
  }
}

// Any fault leaves Spans empty, even when other items are valid. Item names the part at fault, and
// it stays empty for an empty list or an empty item between commas. An end must come after its
// start, so "10-10" is refused. A ';' is not a separator, so "0-5000;6000-7000" is a single bad
// item.
TEST(Watermark, SpanListsReadOrRefusedWithTheItemAtFault) {
  const struct {
    const char* text;
    TTimeSpanFault fault;
    const char* item;
    std::vector<TTimeSpan> spans;
  } cases[] = {
      {"0-5000,10000-15000", TTimeSpanFault::None, "", {{0, 5000}, {10000, 15000}}},
      {" 0 - 2000 ", TTimeSpanFault::None, "", {{0, 2000}}},
      {"5000-100,0-1", TTimeSpanFault::NotAfter, "5000-100", {}},
      {"10-10", TTimeSpanFault::NotAfter, "10-10", {}},
      {"", TTimeSpanFault::Empty, "", {}},
      {"   ", TTimeSpanFault::Empty, "", {}},
      {"0-5,", TTimeSpanFault::NotASpan, "", {}},
      {"0-5,,6-7", TTimeSpanFault::NotASpan, "", {}},
      {"1.5-3", TTimeSpanFault::NotASpan, "1.5-3", {}},
      {"-5-10", TTimeSpanFault::NotASpan, "-5-10", {}},
      {"0-5000;6000-7000", TTimeSpanFault::NotASpan, "0-5000;6000-7000", {}},
      {"abc", TTimeSpanFault::NotASpan, "abc", {}},
      {"0-99999999999", TTimeSpanFault::TooLarge, "0-99999999999", {}},
  };
  for (const auto& c : cases) {
    const TTimeSpanList list = ParseTimeSpans(c.text);
    EXPECT_EQ(list.Fault, c.fault) << c.text;
    EXPECT_EQ(list.Item, c.item) << c.text;
    EXPECT_EQ(list.Spans, c.spans) << c.text;
  }
}

}  // namespace
