/*
 * Makes everyday test clips. Most functions pass a file name and ffmpeg arguments to
 * testclips::Make. Files that ffmpeg is not asked to produce (joined recordings, damaged bytes,
 * subtitle and chapter text) are written through writeOnce into testclips::Folder(). Some clips
 * are built from others: the joined clips read two made clips byte by byte, DamagedXvidAvi
 * overwrites a clean clip, and the film clips read subtitle files written first. The
 * anonymous-namespace helpers build shared pieces: flash and beep graphs, woven interlaced inputs
 * and the film's inputs.
 */
#include "tests/support/EverydayClips.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>

#include "tests/support/MediaClips.h"

namespace everydayclips {

namespace {

// Reads the whole file as binary; if the file cannot be opened the stream fails and the result is
// an empty string.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes bytes to a file of the clips' folder once per process and returns its path.
std::string writeOnce(const std::string& name, const std::function<std::string()>& bytes) {
  const std::string path = testclips::Folder() + name;
  // An existing file is taken as finished, and `bytes` is not called.
  if (std::filesystem::exists(path)) return path;
  // The bytes go to a ".part" file first and are renamed afterwards, so the final name appears
  // only once the whole content is written.
  const std::string temp = path + ".part";
  std::ofstream(temp, std::ios::binary) << bytes();
  std::filesystem::rename(temp, path);
  return path;
}

std::string joined(const std::string& name, const std::string& first, const std::string& second) {
  // Plain byte concatenation: each part keeps its own time stamps across the joint.
  return writeOnce(name, [&] { return readBytes(first) + readBytes(second); });
}

std::string twoSecondsOf(const std::string& picture, int width, int height, int frequency, int sampleRate,
                         int channels) {
  // The caller appends muxer options after the trailing space.
  return "-f lavfi -i " + picture + "=size=" + std::to_string(width) + "x" + std::to_string(height) +
         ":rate=25:duration=2 -f lavfi -i sine=frequency=" + std::to_string(frequency) +
         ":sample_rate=" + std::to_string(sampleRate) + ":duration=2 -ac " + std::to_string(channels) +
         " -c:v mpeg2video -q:v 5 -c:a mp2 ";
}

// A flash with each beep, at 1, 11 and 21 s of a 22 s clip.
// lateFrames: the picture is to start that many frames late, and its flashes are drawn so much
// earlier that they still fall with the beeps.
std::string flashPicture(int rate, int lateFrames = 0) {
  // White while (t + 9 + lateFrames/rate) mod 10 lies in [0, 0.19]. With lateFrames 0, t = 1 gives
  // 10 mod 10 = 0, so flashes begin at 1, 11 and 21 s. At 25 fps the frames at 1.00, 1.04, 1.08,
  // 1.12 and 1.16 s are lit and the one at 1.20 s is not: five frames, or 0.2 s.
  return "color=c=black:s=160x120:r=" + std::to_string(rate) +
         ":d=22,drawbox=w=iw:h=ih:c=white:t=fill:enable='between(mod(t+9+" + std::to_string(lateFrames) +
         "/" + std::to_string(rate) + ",10),0,0.19)'";
}
std::string beepSound(int sampleRate) {
  // Uses the same mod(t+9,10) as flashPicture, so each 0.2 s burst starts at 1, 11 and 21 s.
  return "aevalsrc='0.5*sin(2*PI*1000*t)*between(mod(t+9,10),0,0.2)':s=" + std::to_string(sampleRate) +
         ":d=22";
}

// The sound's first half second cut, and what is left moved to where it was.
std::string lateSoundRecording() {
  // atrim drops the sound's first 0.5 s, asetpts restarts its stamps at 0, and -itsoffset 0.5
  // moves it back, so the beeps still fall on the flashes. The muxer option comes last so that
  // options appended by callers still apply to the output.
  return "-f lavfi -i \"" + flashPicture(25) + "\" -itsoffset 0.5 -f lavfi -i \"" + beepSound(48000) +
         ",atrim=start=0.5,asetpts=PTS-STARTPTS\" -ac 2 -c:v mpeg2video -q:v 5 -c:a mp2 -f mpegts";
}

}  // namespace

std::string LandscapeMp4() {
  return testclips::Make(
      "landscape.mp4",
      "-f lavfi -i testsrc=size=640x480:rate=25:duration=2 -f lavfi -i "
      "sine=sample_rate=44100:duration=2 -ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
      "-c:a aac");
}

std::string SmallFlv() {
  return testclips::Make("small.flv",
                         "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i "
                         "sine=sample_rate=22050:duration=2 -ac 1 -c:v flv1 -c:a libmp3lame");
}

std::string PortraitPhoneMov() {
  return testclips::Make(
      "portrait.mov",
      "-f lavfi -i testsrc=size=360x640:rate=30:duration=3 -f lavfi -i "
      "sine=sample_rate=48000:duration=3 -ac 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
      "-c:a aac");
}

std::string XvidAviWithMp3(int sampleRate, bool vbr) {
  const std::string rate = std::to_string(sampleRate);
  // The rate and mode are part of the name, so each combination is kept as its own file.
  return testclips::Make(
      "xvid_mp3_" + rate + (vbr ? "_vbr" : "_cbr") + ".avi",
      "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 -f lavfi -i sine=sample_rate=" + rate +
          ":duration=3 -ac 2 -c:v mpeg4 -vtag XVID -q:v 5 -c:a libmp3lame " + (vbr ? "-q:a 4" : "-b:a 128k"));
}

std::string DivxAviWithAc3() {
  return testclips::Make("divx_ac3.avi",
                         "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 -f lavfi -i "
                         "sine=sample_rate=48000:duration=3 -ac 2 -c:v mpeg4 -vtag DIVX -q:v 5 -c:a ac3");
}

std::string MkvWithLongerSubtitles() {
  // The last cue ends at 3.05 s, past the picture's 2.7 s.
  const std::string subtitles = writeOnce("long.srt", [] {
    return std::string(
        "1\n00:00:00,500 --> 00:00:01,500\nFirst line\n\n"
        "2\n00:00:02,000 --> 00:00:03,050\nThe last line outlasts the picture\n\n");
  });
  return testclips::Make("longsubs.mkv",
                         "-f lavfi -i testsrc=size=320x240:rate=25:duration=2.7 -f lavfi -i "
                         "sine=sample_rate=48000:duration=2.7 -i '" +
                             subtitles +
                             "' -map 0 -map 1 -map 2 -ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                             "-c:a libmp3lame -c:s srt");
}

std::string JoinedTsRecordings(bool restart) {
  const std::string first =
      testclips::Make("recording1.ts", twoSecondsOf("testsrc", 320, 240, 440, 48000, 2));
  const std::string second =
      restart ? testclips::Make("recording2.ts", twoSecondsOf("testsrc2", 320, 240, 880, 48000, 2))
              : testclips::Make("recording2_late.ts",
                                twoSecondsOf("testsrc2", 320, 240, 880, 48000, 2) + "-output_ts_offset 30");
  // Each mode has its own joined file name, so both variants can exist in one folder.
  return joined(restart ? "joined_restart.ts" : "joined_jump.ts", first, second);
}

std::string JoinedPsProgrammes() {
  // "-f vob" writes MPEG-PS; the second programme changes size, sample rate and channel count.
  const std::string first =
      testclips::Make("programme1.mpg", twoSecondsOf("testsrc", 320, 240, 440, 48000, 2) + "-f vob");
  const std::string second =
      testclips::Make("programme2.mpg", twoSecondsOf("testsrc2", 352, 288, 880, 44100, 1) + "-f vob");
  return joined("joined_programmes.mpg", first, second);
}

std::string DamagedXvidAvi() {
  // No sound; -g 25 puts a key frame every second of the 25 fps picture.
  const std::string clean = testclips::Make(
      "xvid_clean.avi",
      "-f lavfi -i testsrc=size=320x240:rate=25:duration=5 -c:v mpeg4 -vtag XVID -q:v 5 -g 25");
  return writeOnce("xvid_damaged.avi", [&] {
    std::string bytes = readBytes(clean);
    // A fixed seed makes the same noise on every run.
    std::mt19937 noise(7);
    // Integer percentages of the size: for a 100000-byte file, bytes 36000 to 89999 are replaced.
    for (size_t i = bytes.size() * 36 / 100; i < bytes.size() * 90 / 100; ++i)
      bytes[i] = static_cast<char>(noise() & 0xFF);
    return bytes;
  });
}

std::string FlashBeepMp4() {
  return testclips::Make("flashbeep.mp4",
                         "-f lavfi -i \"" + flashPicture(25) + "\" -f lavfi -i \"" + beepSound(44100) +
                             "\" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 64k");
}

std::string FlashBeepTsLateSound() { return testclips::Make("flashbeep_late.ts", lateSoundRecording()); }

std::string JoinedFlashBeepTs() {
  const std::string later =
      testclips::Make("flashbeep_late_100s.ts", lateSoundRecording() + " -output_ts_offset 100");
  return joined("flashbeep_joined.ts", FlashBeepTsLateSound(), later);
}

std::string FlashBeepPhoneMov() {
  // FFMETADATA chapters with times in milliseconds.
  const std::string chapters = writeOnce("phone_chapters.txt", [] {
    return std::string(
        ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=9000\ntitle=Arrival\n"
        "[CHAPTER]\nTIMEBASE=1/1000\nSTART=9000\nEND=22000\ntitle=Harbour\n");
  });
  // Fewer frames from 4 to 8 s (a dim scene), each frame a few milliseconds off the 30 fps grid.
  const std::string picture =
      flashPicture(30, 2) +
      ",select='not(between(t,4,8)*mod(n,3))+not(mod(n,7))',setpts='PTS+0.004*sin(N)/TB'";
  // The picture starts two frames after the sound, as a phone's often does.
  return testclips::Make("phone_vfr.mov",
                         "-itsoffset 0.0666667 -f lavfi -i \"" + picture + "\" -f lavfi -i \"" +
                             beepSound(48000) + "\" -i '" + chapters +
                             "' -map 0:v -map 1:a -map_chapters 2 -fps_mode passthrough -c:v libx264 -preset "
                             "veryfast -pix_fmt yuv420p -c:a aac -b:a 64k -video_track_timescale 600 "
                             "-metadata:s:a:0 language=fra -metadata title='" +
                             kPhoneTitle + "' -metadata creation_time=" + kPhoneCreationTime +
                             "Z -metadata com.apple.quicktime.location.ISO6709=" + kPhoneLocation +
                             " -movflags use_metadata_tags");
}

std::string SlideshowWithLongerMusic() {
  // No -shortest, so the 6 s of sound outlast the 2 s of picture.
  return testclips::Make(
      "slideshow.mp4",
      "-f lavfi -i testsrc=size=320x240:rate=1:duration=2 -f lavfi -i "
      "sine=sample_rate=44100:duration=6 -ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
      "-c:a aac");
}

std::string HdvCameraClip() {
  // With allf=t the grain changes from frame to frame.
  return testclips::Make(
      "hdv_camera.m2t",
      "-f lavfi -i \"testsrc2=s=1440x1080:r=25:d=0.4,noise=alls=12:allf=t\" -f lavfi -i "
      "sine=sample_rate=48000:duration=0.4 -ac 2 -c:v mpeg2video -q:v 2 -c:a mp2 -f mpegts");
}

namespace {

// 2 s of moving pictures at `rate` pictures a second (fields), woven in pairs into frames of half
// that rate: `weave` is tinterlace's mode, which takes the earlier picture's lines for the top
// (interleave_top) or the bottom (interleave_bottom) field.
std::string wovenPicture(const std::string& size, const std::string& rate, const std::string& weave) {
  // tinterlace weaves each pair of pictures into one frame, so 50 pictures a second give 25
  // frames.
  return "-f lavfi -i \"testsrc2=s=" + size + ":r=" + rate + ":d=2,tinterlace=mode=" + weave +
         "\" -f lavfi -i sine=sample_rate=48000:duration=2 -ac 2 ";
}

// A flash at 1 and 3 s of a 4 s film, and a beep of `frequency` with each.
std::string filmPicture() {
  // Lit while (t + 1) mod 2 lies in [0, 0.19], which happens at 1 and 3 s.
  return "color=c=black:s=160x120:r=25:d=4,drawbox=w=iw:h=ih:c=white:t=fill:enable='between(mod(t+1,2),0,0."
         "19)'";
}
std::string filmSound(int frequency) {
  return "aevalsrc='0.5*sin(2*PI*" + std::to_string(frequency) + "*t)*between(mod(t+1,2),0,0.2)':s=48000:d=4";
}

std::string englishCues() {
  return writeOnce("film_eng.srt", [] {
    std::string text;
    int n = 0;
    for (const FilmCue& cue : kFilmCues) {
      // Only English cues go into the SubRip file; the Japanese cue is written in japaneseCues.
      if (std::string(cue.language) != "eng") continue;
      // SubRip's clock: "00:00:02,000".
      const auto clock = [](double sec) {
        // Rounded to milliseconds and kept below a minute, as the clock's hours and minutes are
        // fixed at 00: 3.2 s gives 3200 and "00:00:03,200".
        const int ms = static_cast<int>(sec * 1000 + 0.5) % 60000;
        char out[16];
        std::snprintf(out, sizeof out, "00:00:%02d,%03d", ms / 1000, ms % 1000);
        return std::string(out);
      };
      const std::string times = clock(cue.startSec) + " --> " + clock(cue.endSec);
      text += std::to_string(++n) + "\n" + times + "\n" + cue.text + "\n\n";
    }
    return text;
  });
}

std::string japaneseCues() {
  return writeOnce("film_jpn.ass", [] {
    // A single Dialogue line from 1.00 to 2.50 s in style Sign, whose font is the DejaVu Sans that
    // FilmMkvTwoLanguages attaches.
    return std::string(
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 160\nPlayResY: 120\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
        "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
        "Alignment, MarginL, MarginR, MarginV, Encoding\n"
        "Style: Sign,DejaVu Sans,18,&H0000FFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,"
        "8,10,10,10,1\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:01.00,0:00:02.50,Sign,,0,0,0,,Konnichiwa\n");
  });
}

std::string filmInputs() {
  // Inputs by index: 0 picture, 1 sound at 440 Hz, 2 sound at 1200 Hz, 3 English SubRip. Callers
  // add input 4 or map by these numbers.
  return "-f lavfi -i \"" + filmPicture() + "\" -f lavfi -i \"" + filmSound(440) + "\" -f lavfi -i \"" +
         filmSound(1200) + "\" -i '" + englishCues() + "' ";
}

}  // namespace

std::string InterlacedBroadcastTs() {
  return testclips::Make(
      "broadcast_1080i_style.ts",
      wovenPicture("640x360", "50", "interleave_top") +
          "-c:v libx264 -preset ultrafast -g 12 -flags +ildct+ilme -x264-params interlaced=1:tff=1 "
          "-pix_fmt yuv420p -c:a ac3 -f mpegts");
}

std::string DvCaptureBottomFirst() {
  return testclips::Make("dv_capture.dv",
                         wovenPicture("720x576", "50", "interleave_bottom") +
                             "-vf setfield=bff -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -f dv");
}

std::string WovenCaptureCodedProgressive() {
  return testclips::Make("woven_capture.avi", wovenPicture("640x480", "60000/1001", "interleave_top") +
                                                  "-vf setfield=prog -c:v mpeg4 -q:v 2 -vtag XVID -c:a "
                                                  "libmp3lame -f avi");
}

std::string Phone4kPortraitMov() {
  return testclips::Make(
      "phone_4k_portrait.mov",
      "-f lavfi -i \"testsrc2=s=2160x3840:r=30:d=0.1,noise=alls=12:allf=t\" -f lavfi -i "
      "sine=sample_rate=48000:duration=0.1 -c:v libx264 -preset ultrafast -crf 12 -pix_fmt yuv420p -c:a aac");
}

std::string FilmMkvTwoLanguages() {
  return testclips::Make(
      "film.mkv",
      filmInputs() + "-i '" + japaneseCues() +
          "' -map 0 -map 1 -map 2 -map 3 -map 4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
          "-c:a aac -b:a 64k -c:s:0 srt -c:s:1 ass "
          "-attach /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -metadata:s:t "
          "mimetype=application/x-truetype-font "
          "-metadata:s:a:0 language=eng -metadata:s:a:1 language=jpn -metadata:s:a:1 title=Japanese "
          "-metadata:s:s:0 language=eng -metadata:s:s:1 language=jpn "
          "-disposition:a:0 default -disposition:a:1 0 -disposition:s:0 default "
          "-disposition:s:1 forced");
}

std::string FilmMp4TwoLanguages() {
  return testclips::Make("film_itunes.mp4",
                         filmInputs() +
                             "-map 0 -map 1 -map 2 -map 3 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                             "-c:a aac -b:a 64k -c:s mov_text -metadata:s:a:0 language=eng "
                             "-metadata:s:a:1 language=fra -metadata:s:s:0 language=eng "
                             "-disposition:a:0 default -disposition:a:1 0 -disposition:s:0 default");
}

std::string FilmWithSubtitleFileBeside() {
  // The "beside" folder must exist before writeOnce and Make write into it.
  std::filesystem::create_directories(testclips::Folder() + "beside");
  // Copies the English cues, writing englishCues() first if it does not exist yet.
  writeOnce("beside/film.en.srt", [] { return readBytes(englishCues()); });
  return testclips::Make("beside/film.mp4",
                         "-f lavfi -i \"" + filmPicture() + "\" -f lavfi -i \"" + filmSound(440) +
                             "\" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 64k");
}

}  // namespace everydayclips
