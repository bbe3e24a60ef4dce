#pragma once
// Sources of the kinds people actually have, made at test time with Debian's ffmpeg tool into the
// clips' temporary folder (see MediaClips.h), a few seconds each. Each is made once per process.

#include <string>

namespace everydayclips {

// 2 s, 640x480 25 fps H.264 + AAC stereo 44.1 kHz, mp4.
std::string LandscapeMp4();
// 2 s, 320x240 25 fps FLV1 + MP3 mono 22.05 kHz, flv.
std::string SmallFlv();
// 3 s, 360x640 30 fps H.264 + AAC mono 48 kHz, mov: a phone video recorded upright.
std::string PortraitPhoneMov();

// 3 s, 320x240 25 fps MPEG-4 Part 2 tagged "XVID" + MP3 stereo at sampleRate, CBR 128 kb/s or
// VBR, avi.
std::string XvidAviWithMp3(int sampleRate, bool vbr);
// 3 s, 320x240 25 fps MPEG-4 Part 2 tagged "DIVX" + AC-3 stereo 48 kHz, avi.
std::string DivxAviWithAc3();

// 2.7 s of H.264 + MP3 stereo 48 kHz whose SubRip subtitle track lasts until 3.05 s, mkv.
std::string MkvWithLongerSubtitles();

// Two 2 s MPEG-TS recordings (MPEG-2 video 320x240 25 fps, MP2 stereo 48 kHz) put end to end.
// restart: both start at the same time stamp; otherwise the second jumps 30 s ahead.
std::string JoinedTsRecordings(bool restart);
// Two 2 s MPEG-PS programmes put end to end, with a channel change between them: 320x240 and stereo
// 48 kHz, then 352x288 and mono 44.1 kHz (MPEG-2 video, MP2 audio).
std::string JoinedPsProgrammes();

// 5 s of XviD video, avi, whose bytes from 36 % to 90 % of the file are overwritten with noise;
// the index at the end is intact.
std::string DamagedXvidAvi();

// 22 s, 160x120, black with a white flash at 1, 11 and 21 s, each 0.2 s long, and a 1 kHz beep at
// half of full scale with each flash, silence between.
// H.264 25 fps + AAC mono 44.1 kHz, mp4.
std::string FlashBeepMp4();
// The same as a broadcast recording: MPEG-2 video 25 fps + MP2 stereo 48 kHz, mpegts, whose sound
// starts 0.5 s after its picture (the beeps still fall with the flashes).
std::string FlashBeepTsLateSound();
// Two such recordings put end to end, the second starting 100 s on in its time stamps (44 s of picture, six
// flashes).
std::string JoinedFlashBeepTs();
// The same as a phone records it: H.264 at a variable frame rate (30 fps, fewer frames from 4 to
// 8 s, time stamps off the grid by a few milliseconds, time scale 600), starting two frames after
// its sound (an edit list) + AAC mono 48 kHz, mov,
// with a title, a creation time, a location (ISO 6709), a French sound track and two chapters
// ("Arrival" 0-9 s, "Harbour" 9-22 s).
std::string FlashBeepPhoneMov();
// What FlashBeepPhoneMov carries about itself.
inline constexpr const char* kPhoneTitle = "Sur le port";
inline constexpr const char* kPhoneCreationTime = "2024-06-01T10:20:30";
inline constexpr const char* kPhoneLocation = "+48.8584+002.2945+035.000/";

// A slideshow: two pictures of 1 s each (320x240 H.264 at 1 fps) with 6 s of music (AAC stereo
// 44.1 kHz), mp4.
std::string SlideshowWithLongerMusic();
// 0.4 s of an HDV camcorder's recording: 1440x1080 25 fps MPEG-2 with the sensor's grain + MP2
// stereo 48 kHz, mpegts (.m2t).
std::string HdvCameraClip();

// Interlaced recordings, 2 s each, woven from 50 (or 59.94) pictures a second so that every
// moving edge combs: a broadcast recording, H.264 coded interlaced (MBAFF) top field first at
// 640x360 25 fps + AC-3 stereo 48 kHz, mpegts;
std::string InterlacedBroadcastTs();
// a DV tape capture, PAL 720x576 25 fps bottom field first + PCM stereo 48 kHz, raw DV (.dv);
std::string DvCaptureBottomFirst();
// a capture card's file whose woven frames, top field first, were coded as progressive pictures:
// 640x480 29.97 fps MPEG-4 Part 2 tagged "XVID" + MP3 stereo 48 kHz, avi.
std::string WovenCaptureCodedProgressive();

// 0.1 s of a phone's 4K video recorded upright: 2160x3840 30 fps H.264 with the sensor's grain
// + AAC mono 48 kHz, mov.
std::string Phone4kPortraitMov();

// A film as people keep them: 4 s, 160x120 H.264, black with a white flash at 1 and 3 s (0.2 s each);
// two AAC sound tracks that beep with each flash, English at 440 Hz (marked default) then Japanese
// at 1200 Hz (titled "Japanese"); an English SubRip track (default) and a Japanese ASS track (forced)
// whose style names the DejaVu Sans font attached to the file; mkv. Cues: see kFilmCues.
std::string FilmMkvTwoLanguages();
// The same film as an iTunes-style MP4: English (default) and French AAC sound, 440 and 1200 Hz,
// and the English cues as a mov_text track.
std::string FilmMp4TwoLanguages();
// "film.mp4" (the film's picture and English sound) with "film.en.srt" beside it in a folder of
// its own, holding the English cues.
std::string FilmWithSubtitleFileBeside();

struct FilmCue {
  const char* language;
  const char* text;
  double startSec;
  double endSec;
};
inline constexpr FilmCue kFilmCues[] = {
    {"eng", "Hello there", 0.5, 1.5},
    {"eng", "The second line", 2.0, 3.2},
    {"jpn", "Konnichiwa", 1.0, 2.5},
};

}  // namespace everydayclips
