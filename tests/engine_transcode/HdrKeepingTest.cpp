// The catalogue's word on which formats keep an HDR source as HDR (what the settings dialog tells
// the user) against what the engine does with the records the dialog makes: the encoder its plan
// picks, the pixel format it chooses for the source's depth and its keep-HDR switch.

#include <gtest/gtest.h>

#include <string>

#include "builder/OptionBuilder.h"
#include "engine/convert/output/EncoderChoice.h"
#include "engine/convert/picture/ColourDescription.h"
#include "engine/convert/streams/StreamPlan.h"
#include "formats/OutputFormats.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

TEST(HdrKeeping, CatalogueAgreesWithTheEngineForEveryFormatAndVideoCodecChoice) {
  ff::StreamChoice source;
  source.videoIndex = 0;
  source.audioIndex = 1;
  source.videoFrameRate = {25, 1};
  const NamingContext naming{[](const std::string&) { return false; }, {}};
  int keeping = 0;
  for (size_t f = 0; f < formats::kFormatCount; ++f) {
    const formats::OutputFormat& format = formats::kOutputFormats[f];
    for (size_t v = 0; v < choices::kVideoCodecs.size(); ++v) {
      SCOPED_TRACE(std::string(format.item) + " with video codec " +
                   std::string(choices::kVideoCodecs[v].cliName));
      DialogSnapshot dialog;
      dialog.formatIndex = static_cast<int>(f);
      dialog.videoCodecIndex = static_cast<int>(v);
      dialog.outPath = "/videos/out/";
      const TOutputOptions output =
          BuildOutputOptions(dialog, ProbeView{"/videos/phone.mov", "mov,mp4,m4a,3gp,3g2,mj2", 0}, naming);
      ff::StreamPlan plan;
      std::string error;
      ASSERT_TRUE(ff::PlanStreams(
          output, source, [](const std::string&) {}, plan, error))
          << error;
      for (const AVPixelFormat sourceFormat :
           {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P12LE}) {
        const int depth = av_pix_fmt_desc_get(sourceFormat)->comp[0].depth;
        SCOPED_TRACE(depth);
        const bool engineKeeps =
            plan.video &&
            ff::KeepsHdr(plan.videoEncoder,
                         ff::ChoosePixelFormat(plan.videoEncoder, sourceFormat, AV_PIX_FMT_NONE));
        EXPECT_EQ(formats::KeepsHdr(format, depth), engineKeeps);
        keeping += engineKeeps;
      }
    }
  }
  EXPECT_GT(keeping, 0) << "no format keeps HDR: the check compares nothing";
}

}  // namespace
