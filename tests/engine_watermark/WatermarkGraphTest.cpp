// The watermark's filter text as libavfilter itself reads it back: outside texts arrive in the
// filters' options exactly as given, whatever characters they hold.

#include <gtest/gtest.h>

#include "engine/convert/picture/FilterGraphText.h"
#include "engine/convert/picture/WatermarkFilter.h"
#include "tests/support/MediaClips.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Frees the whole graph through a pointer to the pointer, with every filter created or parsed into
// it, so the source and sink below need no freeing of their own.
struct GraphFree {
  void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
using Graph = std::unique_ptr<AVFilterGraph, GraphFree>;

// Parses `chain` between a buffer source and a sink (without configuring it) and returns the
// option `option` of the last filter named `filter`; "<missing>" when there is none.
std::string OptionAfterParsing(const std::string& chain, const char* filter, const char* option) {
  Graph graph(avfilter_graph_alloc());
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  // The buffer source must be given its frame size, format and time base to be created at all; the
  // graph is never configured, so these values only have to be accepted.
  if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in",
                                   "video_size=320x240:pix_fmt=0:time_base=1/25:pixel_aspect=1/1", nullptr,
                                   graph.get()) < 0 ||
      avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                   graph.get()) < 0)
    return "<no graph>";
  // Seen from the parser, `outputs` are open pads leaving filters already in the graph, here the
  // source labelled "in" that the chain's first filter reads, and `inputs` are pads waiting for
  // the chain's end, the sink labelled "out".
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  // The names are allocated with av_strdup because avfilter_inout_free releases them with the
  // lists.
  outputs->name = av_strdup("in");
  outputs->filter_ctx = source;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = sink;
  // Parsing links and takes what it uses from both lists; whatever is left, even after a failure,
  // is freed just below.
  const int err = avfilter_graph_parse_ptr(graph.get(), chain.c_str(), &inputs, &outputs, nullptr);
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  if (err < 0) return "<parse failed>";
  // Counts down so that the last matching filter wins; `i-- > 0` stops an unsigned index after 0
  // without wrapping.
  for (unsigned i = graph->nb_filters; i-- > 0;) {
    AVFilterContext* f = graph->filters[i];
    if (std::string(f->filter->name) != filter) continue;
    uint8_t* value = nullptr;
    // AV_OPT_SEARCH_CHILDREN reaches a filter's own options such as `text` or `filename`, not only
    // the context's generic ones such as `enable`; the returned string is allocated and must go
    // back through av_free.
    if (av_opt_get(f, option, AV_OPT_SEARCH_CHILDREN, &value) < 0) return "<no option>";
    std::string text(reinterpret_cast<char*>(value));
    av_free(value);
    return text;
  }
  return "<missing>";
}

// Each text holds characters the filtergraph syntax or drawtext gives meaning: option separators,
// quotes and backslashes, filter and label separators, % expansions, a newline, spaces the parser
// would trim.
const char* const kNastyTexts[] = {
    "Brelvane",
    "a:b=c",
    "it's 'quoted' and \"double\"",
    "back\\slash \\' \\\\ end\\",
    "100% %{pts} %{localtime}",
    "comma, semi; [label] braces{}",
    "fontcolor=red:x=0",
    "'",
    "\\",
    "两行\n第二行：冒号",
    "   padded   ",
};

TEST(WatermarkGraph, TextReachesDrawtextExactlyAsGiven) {
  if (!ff::CanDrawText()) GTEST_SKIP() << "drawtext with fontconfig is missing";
  for (const char* text : kNastyTexts) {
    ff::WatermarkRequest r;
    r.text = text;
    // The watermark sits between two filters, so text escaping its quoting would break the chain
    // or reach vflip's options.
    std::string chain = "hflip";
    ff::AppendWatermark(chain, r);
    chain += ",vflip";
    EXPECT_EQ(OptionAfterParsing(chain, "drawtext", "text"), text) << chain;
    // The text never adds or changes another option.
    EXPECT_EQ(OptionAfterParsing(chain, "drawtext", "fontcolor"), "0xffffffff") << chain;
    EXPECT_EQ(OptionAfterParsing(chain, "drawtext", "x"), "10") << chain;
    EXPECT_EQ(OptionAfterParsing(chain, "vflip", "enable"), "") << chain;
  }
}

// A picture where the movie source can open it: it opens the file while the graph is parsed.
std::string PictureNamed(const std::string& name) {
  const std::string picture = testclips::Make("graph_red.png", "-f lavfi -i color=c=red:s=8x8 -frames:v 1");
  // u8path reads the names as UTF-8; the parent is created because one name contains a "/" and so
  // a subfolder.
  const std::filesystem::path path = std::filesystem::u8path(testclips::Folder() + name);
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::copy_file(picture, path, std::filesystem::copy_options::overwrite_existing);
  return path.string();
}

TEST(WatermarkGraph, PicturePathReachesTheMovieSourceExactlyAsGiven) {
  if (!ff::CanOverlayPicture()) GTEST_SKIP() << "overlay is missing";
  for (const char* name : {"logo.png", "a'b:c,d;e[f]/logo 100%d.png", "C:\\logos\\水印.bmp"}) {
    ff::WatermarkRequest r;
    r.imagePath = PictureNamed(name);
    // The format name must arrive unchanged as movie's `format_name`.
    r.imageFormat = "png_pipe";
    std::string chain;
    ff::AppendWatermark(chain, r);
    EXPECT_EQ(OptionAfterParsing(chain, "movie", "filename"), r.imagePath) << chain;
    EXPECT_EQ(OptionAfterParsing(chain, "movie", "format_name"), "png_pipe") << chain;
  }
}

TEST(WatermarkGraph, SpansBecomeOneEnableExpressionOnEachFilter) {
  if (!ff::CanDrawText() || !ff::CanOverlayPicture()) GTEST_SKIP();
  ff::WatermarkRequest r;
  r.imagePath = PictureNamed("logo.png");
  r.imageFormat = "png_pipe";
  r.text = "t";
  // Spans are in milliseconds and shifted by the output's start: 0-5000 with a start of 2.5 s
  // becomes gte(t,2.5)*lt(t,7.5), 10000-15000 becomes 12.5 to 17.5; the product is "and", the sum
  // "or".
  r.spans = {{0, 5000}, {10000, 15000}};
  r.outputStartSec = 2.5;
  std::string chain;
  ff::AppendWatermark(chain, r);
  const std::string expected = "gte(t,2.500000)*lt(t,7.500000)+gte(t,12.500000)*lt(t,17.500000)";
  EXPECT_EQ(OptionAfterParsing(chain, "overlay", "enable"), expected);
  EXPECT_EQ(OptionAfterParsing(chain, "drawtext", "enable"), expected);
}

TEST(WatermarkGraph, RecordsRefusedUpFront) {
  // WAV sound under a .png name, so refusing it must rest on the content, not the extension.
  const std::string notAPicture =
      testclips::Make("not_a_picture.png", "-f lavfi -i sine=duration=0.1 -f wav");
  struct Case {
    const char* name;
    void (*set)(TOutputOptions&, const std::string& notAPicture);
    const char* errorPart;
  } cases[] = {
      {"missing picture",
       [](TOutputOptions& o, const std::string&) { o.WatermarkImage = "/nonexistent/logo.png"; },
       "Cannot open the watermark picture"},
      {"sound as picture", [](TOutputOptions& o, const std::string& p) { o.WatermarkImage = p; },
       "is not a BMP, PNG or JPEG picture"},
      {"bad spans",
       [](TOutputOptions& o, const std::string&) {
         o.WatermarkText = "x";
         // Spans are read only with this switch on; "9-3" ends before it starts and the error must
         // quote it.
         o.HookTimeRange = true;
         o.WatermarkTimes = "0-5000,9-3";
       },
       "at \"9-3\""},
      {"zero size",
       [](TOutputOptions& o, const std::string&) {
         o.WatermarkText = "x";
         o.WatermarkTextSize = 0;
       },
       "not a size"},
  };
  for (const Case& c : cases) {
    TOutputOptions out;
    c.set(out, notAPicture);
    ff::WatermarkRequest r;
    std::string error;
    EXPECT_FALSE(ff::MakeWatermarkRequest(out, 0, r, error)) << c.name;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
  }
  // Spans are read only when the switch is on; no watermark, nothing to check.
  TOutputOptions out;
  // With no text or picture and the switch off, even unreadable spans are accepted and the request
  // stays empty.
  out.WatermarkTimes = "garbage";
  ff::WatermarkRequest r;
  std::string error;
  EXPECT_TRUE(ff::MakeWatermarkRequest(out, 0, r, error)) << error;
  EXPECT_TRUE(r.Empty());
}

TEST(WatermarkGraph, QuarterTurnsSwapTheFrameOtherAnglesKeepIt) {
  // Quarter turns become transpose; -90 and 270 both give cclock, 450 gives the same as 90; other
  // angles stay rotate with the degrees turned into radians.
  EXPECT_EQ(ff::RotateInRadians("rotate=90"), "transpose=clock");
  EXPECT_EQ(ff::RotateInRadians("vflip,rotate=-90"), "vflip,transpose=cclock");
  EXPECT_EQ(ff::RotateInRadians("rotate=270,negate"), "transpose=cclock,negate");
  EXPECT_EQ(ff::RotateInRadians("rotate=450"), "transpose=clock");
  EXPECT_EQ(ff::RotateInRadians("rotate=45"), "rotate=45*PI/180");
  EXPECT_EQ(ff::RotateInRadians("rotate=180"), "rotate=180*PI/180");
  EXPECT_EQ(ff::RotateInRadians("rotate=-45,hflip"), "rotate=-45*PI/180,hflip");
  EXPECT_EQ(ff::RotateInRadians("rotate=100000000000000000170"), "transpose=clock");  // no overflow
}

}  // namespace
