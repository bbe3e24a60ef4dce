// Watermarks burnt into real conversions, and the output preview, read back as pictures with the
// engine's own probe.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/convert/Transcoder.h"
#include "engine/convert/picture/WatermarkFilter.h"
#include "engine/probe/MediaProbe.h"
#include "engine/probe/OutputPicture.h"
#include "tests/engine_watermark/ConvertOrFail.h"
#include "tests/support/MediaClips.h"

namespace {

// A flat grey source, so that only the watermark puts colour into the picture.
std::string GreyClip() {
  // The clip is 320x240 at 25 frames a second and lasts 3 s, which bounds the seek times and pixel
  // positions used by the tests below.
  return testclips::Make("grey.mp4",
                         "-f lavfi -i color=c=0x808080:s=320x240:r=25:d=3 -c:v libx264 -preset ultrafast "
                         "-pix_fmt yuv420p");
}
std::string RedSquare() {
  return testclips::Make("red40.png", "-f lavfi -i color=c=red:s=40x40 -frames:v 1");
}
// Left half fully transparent, right half opaque red.
std::string HalfClearSquare() {
  // The geq expression keeps the colour channels and sets alpha to 0 for X below 20 and 255 from
  // 20 on. The escaped quotes keep the whole chain, with its commas and colons, as one input
  // argument.
  return testclips::Make("half_clear.png",
                         "-f lavfi -i \"color=c=red:s=40x40,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':"
                         "a='if(lt(X,20),0,255)'\" -frames:v 1");
}
// 640x480 is twice the grey clip's 320x240 in each direction.
std::string BigRedPicture() {
  return testclips::Make("red_big.jpg", "-f lavfi -i color=c=red:s=640x480 -frames:v 1");
}

// One pixel split into channels of 0..255, as Picture::At unpacks them.
struct Rgb {
  int r, g, b;
};

// Wraps a decoded frame whose Pixels are row-major 32-bit values with red in bits 16..23, green in
// 8..15 and blue in 0..7. The colour checks are wide because every frame went through lossy 4:2:0
// encoding.
class Picture {
 public:
  explicit Picture(TFramePicture p) : p_(std::move(p)) {}
  int Width() const { return p_.Width; }
  int Height() const { return p_.Height; }
  // There is no bounds check: x must lie in 0..Width-1, y in 0..Height-1, and Pixels must hold
  // Width*Height values. For example, (3, 2) in a 320-wide frame reads index 2*320+3 = 643. The
  // top byte is ignored.
  Rgb At(int x, int y) const {
    const uint32_t v = p_.Pixels[static_cast<size_t>(y) * p_.Width + x];
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
            static_cast<int>(v & 0xFF)};
  }
  // Formats the pixel as "r,g,b" for failure messages.
  std::string Text(int x, int y) const {
    const Rgb c = At(x, y);
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  }
  // A loose test: red above 180, green and blue below 90, so encoding loss around pure red still
  // passes.
  bool Red(int x, int y) const {
    const Rgb c = At(x, y);
    return c.r > 180 && c.g < 90 && c.b < 90;
  }
  // Each channel must be within 29 of 128, the source's flat grey. For example, 150,120,110 passes
  // and 160,128,128 does not.
  bool Grey(int x, int y) const {
    const Rgb c = At(x, y);
    return std::abs(c.r - 128) < 30 && std::abs(c.g - 128) < 30 && std::abs(c.b - 128) < 30;
  }
  // Pixels that differ by more than `tolerance` in any channel from `other`, as a bounding box.
  struct Box {
    // The box starts inverted, with left and top at the largest int and right and bottom at -1, so
    // the first differing pixel sets all four sides. If right is still -1, nothing differed.
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
  };
  // Scans this picture's whole size and reads `other` at the same coordinates, so `other` must be
  // at least as large. With tolerance 40, 128 against 170 counts as a difference and 128 against
  // 168 does not.
  Box Differences(const Picture& other, int tolerance) const {
    Box box;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) {
        const Rgb a = At(x, y), b = other.At(x, y);
        if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
            std::abs(a.b - b.b) > tolerance) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x);
          box.bottom = std::max(box.bottom, y);
        }
      }
    return box;
  }

 private:
  TFramePicture p_;
};

// Opens the file with a fresh engine probe, seeks the video stream to timeUs and decodes one
// picture. ASSERT cannot be used in a function that returns a value, so failures are recorded with
// EXPECT and the test goes on.
Picture FrameAt(const std::string& path, int64_t timeUs) {
  std::unique_ptr<TAVProbe> probe = CreateMediaProbe();
  EXPECT_TRUE(probe->LoadFile(path, "")) << probe->LastError();
  EXPECT_TRUE(probe->SeekFrame(timeUs, probe->VideoStreamIndex())) << probe->LastError();
  return Picture(probe->ReadFramePicture(probe->VideoStreamIndex()));
}

// Every output goes under a watermark/ subfolder of the test clips' folder. create_directories
// does nothing when the folder already exists.
std::string OutPath(const std::string& name) {
  const std::string folder = testclips::Folder() + "watermark/";
  std::filesystem::create_directories(folder);
  return folder + name;
}

TInputOptions Input(const std::string& path) {
  TInputOptions in;
  in.FileName = path;
  return in;
}

TOutputOptions Output(const std::string& name) {
  TOutputOptions out;
  out.FileName = OutPath(name);
  // Lets reruns replace the files that earlier runs wrote.
  out.Overwrite = true;
  out.VideoBitrate = 4'000'000;  // little loss, so that colours stay close to the picture's
  return out;
}

class Watermark : public testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails when the FFmpeg build lacks either filter, since the tests here draw
    // a picture, text or both.
    if (!ff::CanOverlayPicture() || !ff::CanDrawText()) GTEST_SKIP() << "this FFmpeg lacks the filters";
  }
};

// Uses the default placement: points inside the square must be red, while points just past each
// side, the frame's middle and its origin must stay grey.
TEST_F(Watermark, RedSquareAtTheMarginsAndNowhereElse) {
  TOutputOptions out = Output("square.mp4");
  out.WatermarkImage = RedSquare();
  ConvertOrFail(Input(GreyClip()), out);
  const Picture frame = FrameAt(out.FileName, 1'000'000);
  ASSERT_EQ(frame.Width(), 320);
  // Inside, with a pixel's room for the colour's half resolution.
  for (auto [x, y] : {std::pair{12, 22}, {30, 40}, {47, 57}})
    EXPECT_TRUE(frame.Red(x, y)) << x << "," << y << ": " << frame.Text(x, y);
  // These points lie just outside the left, top, right and bottom edges, then far away, then at
  // the frame's corner.
  for (auto [x, y] : {std::pair{7, 40}, {30, 17}, {53, 40}, {30, 63}, {200, 150}, {0, 0}})
    EXPECT_TRUE(frame.Grey(x, y)) << x << "," << y;
}

TEST_F(Watermark, TransparencyKeptAndBigPicturesShrunkToFit) {
  TOutputOptions clear = Output("half_clear.mp4");
  clear.WatermarkImage = HalfClearSquare();
  ConvertOrFail(Input(GreyClip()), clear);
  // With the square starting near x 10, x 18 falls in its transparent left half and x 40 in its
  // opaque right half.
  const Picture half = FrameAt(clear.FileName, 500'000);
  EXPECT_TRUE(half.Grey(18, 40));
  EXPECT_TRUE(half.Red(40, 40));

  TOutputOptions big = Output("big.mp4");
  big.WatermarkImage = BigRedPicture();  // a JPEG twice the frame's size
  // With zero margins the picture starts at the frame's top-left corner, and the checks at four
  // corners and the centre need red over the whole 320x240 frame.
  big.WatermarkLeft = 0;
  big.WatermarkTop = 0;
  ConvertOrFail(Input(GreyClip()), big);
  const Picture whole = FrameAt(big.FileName, 500'000);
  ASSERT_EQ(whole.Width(), 320);
  ASSERT_EQ(whole.Height(), 240);
  for (auto [x, y] : {std::pair{2, 2}, {317, 2}, {2, 237}, {317, 237}, {160, 120}})
    EXPECT_TRUE(whole.Red(x, y)) << x << "," << y;
}

TEST_F(Watermark, TextChangesPixelsOnlyNearItsMarginsInItsColour) {
  TOutputOptions plain = Output("plain.mp4");
  // A conversion without any watermark serves as the reference, so only pixels changed by the text
  // count.
  ConvertOrFail(Input(GreyClip()), plain);
  TOutputOptions text = Output("text.mp4");
  text.WatermarkText = "Brelvane 水印";
  text.WatermarkLeft = 40;
  text.WatermarkTop = 60;
  text.WatermarkTextSize = 24;
  text.WatermarkTextColor = 0x0000FF;  // red, stored blue-green-red
  ConvertOrFail(Input(GreyClip()), text);
  const Picture a = FrameAt(plain.FileName, 1'000'000), b = FrameAt(text.FileName, 1'000'000);
  // Tolerance 40 ignores small encoding differences between the two separate conversions.
  const Picture::Box box = b.Differences(a, 40);
  ASSERT_FALSE(box.Empty());
  // These bounds allow 2 px of spill beyond the 40, 60 position for anti-aliased edges.
  EXPECT_GE(box.left, 38);
  EXPECT_GE(box.top, 58);
  EXPECT_LE(box.bottom, 60 + 24 + 12);  // one line of 24-pixel text
  EXPECT_GT(box.right, 40 + 24 * 5);    // the whole text is drawn, the Chinese glyphs included
  // Counts the red pixels inside the changed box. More than 50 shows that the changed pixels take
  // the requested colour.
  int red = 0;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) red += b.Red(x, y);
  EXPECT_GT(red, 50);
}

// WatermarkTimes holds millisecond spans, here 0-1000 and 2500-9000. For "whole", 0.5 s falls in
// the first span and 1.5 s falls between spans. For "clipped", the source starts at 1000 ms, yet
// 0.3 s and 1.2 s of output are judged against the same spans, so the spans must be counted from
// the output's start.
TEST_F(Watermark, ShownOnlyInsideSpansCountedFromTheOutputsStart) {
  struct Case {
    const char* name;
    int32_t startMs;      // the clip's start in the source; -1: none
    int64_t onUs, offUs;  // times in the output
  } cases[] = {{"whole", -1, 500'000, 1'500'000}, {"clipped", 1000, 300'000, 1'200'000}};
  for (const Case& c : cases) {
    TInputOptions in = Input(GreyClip());
    in.StartTime = c.startMs;
    TOutputOptions out = Output(std::string("spans_") + c.name + ".mp4");
    out.WatermarkImage = RedSquare();
    out.HookTimeRange = true;
    out.WatermarkTimes = "0-1000,2500-9000";
    ConvertOrFail(in, out);
    EXPECT_TRUE(FrameAt(out.FileName, c.onUs).Red(30, 40)) << c.name;
    EXPECT_TRUE(FrameAt(out.FileName, c.offUs).Grey(30, 40)) << c.name;
  }
}

// The text holds characters that filter-graph and drawtext syntax treat specially (colon, quotes,
// backslash, %{...}, brackets, semicolon, comma) and a newline. The conversion must succeed and
// draw them literally.
TEST_F(Watermark, MetacharacterTextConvertsAndIsDrawnAsTyped) {
  TOutputOptions out = Output("nasty.mp4");
  out.WatermarkText = "a:b='c' \\d %{pts} [e];f,g\nsecond line";
  out.WatermarkTextSize = 20;
  ConvertOrFail(Input(GreyClip()), out);
  TOutputOptions plain = Output("plain2.mp4");
  ConvertOrFail(Input(GreyClip()), plain);
  // Two frames of the same output far apart in time: if they match, the drawn text does not vary
  // with the time stamp.
  const Picture early = FrameAt(out.FileName, 400'000), late = FrameAt(out.FileName, 2'000'000);
  const Picture::Box box = early.Differences(FrameAt(plain.FileName, 400'000), 40);
  ASSERT_FALSE(box.Empty());
  EXPECT_GT(box.bottom, 20 + 30);  // the newline made a second line
  // "%{pts}" is drawn as these characters: an expanded time stamp would change between frames.
  EXPECT_TRUE(late.Differences(early, 40).Empty());
}

TEST_F(Watermark, QuarterTurnSwapsTheOutputsWidthAndHeight) {
  TOutputOptions out = Output("turned.mp4");
  // The user's rotate=90 is expected to turn the 320x240 frame into 240x320, and the square is
  // then checked at its usual place.
  out.VideoFilters = "rotate=90";
  out.WatermarkImage = RedSquare();
  ConvertOrFail(Input(GreyClip()), out);
  const Picture frame = FrameAt(out.FileName, 500'000);
  EXPECT_EQ(frame.Width(), 240);
  EXPECT_EQ(frame.Height(), 320);
  EXPECT_TRUE(frame.Red(30, 40));  // the watermark is laid on the turned picture
}

// The output is scaled to 240x180 with 10 px pads above and below, the square and text start 100
// px from the left, and both show only within 1000-2000 ms. The preview must match the written
// frame at 0.5 s, outside the span, and at 1.5 s, inside it.
TEST_F(Watermark, PreviewIsTheConvertedFrame) {
  TInputOptions in = Input(GreyClip());
  TOutputOptions out = Output("preview.mp4");
  out.WatermarkImage = RedSquare();
  out.WatermarkText = "水印";
  out.WatermarkTextSize = 10;
  out.WatermarkLeft = 100;
  out.FrameSize = "240x180";
  out.PadTop = 10;
  out.PadBottom = 10;
  out.HookTimeRange = true;
  out.WatermarkTimes = "1000-2000";
  ConvertOrFail(in, out);
  for (int64_t atUs : {500'000, 1'500'000}) {
    TFramePicture preview;
    std::string error;
    ASSERT_TRUE(ReadOutputPicture(in, out, atUs, preview, error)) << error;
    const Picture shown(preview), written = FrameAt(out.FileName, atUs);
    ASSERT_EQ(shown.Width(), 240);
    ASSERT_EQ(shown.Height(), 180);
    // Tolerance 48 allows for the lossy encoding of the written file.
    const Picture::Box diff = shown.Differences(written, 48);
    EXPECT_TRUE(diff.Empty()) << atUs << " " << diff.left << "," << diff.top << "-" << diff.right << ","
                              << diff.bottom << " " << shown.At(120, 40).r << " " << written.At(120, 40).r;
    // Red is expected exactly at 1.5 s, the only sampled time inside the 1000-2000 ms span.
    EXPECT_EQ(shown.Red(130, 60), atUs == 1'500'000)
        << atUs << ": " << shown.Text(130, 60);    // margins below the top pad
    EXPECT_TRUE(shown.At(120, 5).r < 40) << atUs;  // the pad stays black
  }
  TOutputOptions audioOnly = out;
  // With video disabled there is no picture to show, so the call must fail and fill in the error.
  audioOnly.DisableVideo = true;
  TFramePicture none;
  std::string error;
  EXPECT_FALSE(ReadOutputPicture(in, audioOnly, 0, none, error));
  EXPECT_FALSE(error.empty());
  // The probe says why as a code, for the dialog to word: here the watermark's picture is gone.
  TOutputOptions lostPicture = out;
  // Nothing creates this file, so the watermark's picture cannot be read.
  lostPicture.WatermarkImage = OutPath("gone.png");
  // The probe is called directly so that LastMessage can be read; it carries the code, with the
  // missing path as its first argument.
  const std::unique_ptr<TAVProbe> probe = CreateMediaProbe();
  EXPECT_FALSE(probe->ReadOutputPicture(in, lostPicture, 0, none));
  const TMessage why = probe->LastMessage();
  EXPECT_EQ(why.Code, TMessageCode::WatermarkUnreadable) << probe->LastError();
  EXPECT_EQ(why.Arg(0), lostPicture.WatermarkImage);
}

// A clip that starts later in the source: the preview of a source time is the output's frame at
// that time less the clip's start, with the watermark's span counted from the clip's start.
TEST_F(Watermark, PreviewOfAClipIsTheConvertedFrame) {
  TInputOptions in = Input(GreyClip());
  in.StartTime = 1000;
  TOutputOptions out = Output("clip_preview.mp4");
  // 1500 ms of output covers 1.0..2.5 s of the source, and the latest case, 1.25 s of output,
  // stays inside it.
  out.Duration = 1500;
  out.WatermarkImage = RedSquare();
  out.WatermarkLeft = 100;
  out.HookTimeRange = true;
  out.WatermarkTimes = "500-1000";
  ConvertOrFail(in, out);
  // Output times before, inside and after the 500-1000 ms span.
  const struct {
    int64_t outputUs;
    bool marked;
  } cases[] = {{250'000, false}, {750'000, true}, {1'250'000, false}};
  for (const auto& c : cases) {
    TFramePicture preview;
    std::string error;
    // The preview is asked for a source time: the output time plus the 1 s start. For example, 750
    // 000 us of output is 1 750 000 us of source, and both pictures must be marked there.
    ASSERT_TRUE(ReadOutputPicture(in, out, c.outputUs + 1'000'000, preview, error)) << error;
    const Picture shown(preview), written = FrameAt(out.FileName, c.outputUs);
    EXPECT_EQ(written.Red(120, 40), c.marked) << c.outputUs << ": " << written.Text(120, 40);
    EXPECT_EQ(shown.Red(120, 40), c.marked) << c.outputUs << ": " << shown.Text(120, 40);
    // Beyond the single red pixel, the whole preview must match the written frame.
    EXPECT_TRUE(shown.Differences(written, 48).Empty()) << c.outputUs;
  }
}

}  // namespace
