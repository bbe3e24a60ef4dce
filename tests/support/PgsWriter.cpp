/*
 * Builds a PGS subtitle stream byte by byte. PgsBytes emits two display sets for each cue, in
 * vector order: one at startMs that shows the cue's box, and one at endMs that clears the screen.
 * Each display set is a sequence of segments framed by PutSegment: presentation, window, then
 * palette and object when showing, then end. The box picture is a grid of palette indices, with 1
 * inside and 2 on the border, coded by PgsRunLengths through PutRun. WritePgs only writes the
 * finished bytes to a file.
 */
#include "tests/support/PgsWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace testclips {

namespace {

enum Segment : uint8_t { kPalette = 0x14, kObject = 0x15, kPresentation = 0x16, kWindow = 0x17, kEnd = 0x80 };

// Big-endian. Only the low 16 bits of v are kept.
void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<int>(v >> 16));
  Put16(out, static_cast<int>(v & 0xFFFF));
}

void PutSegment(std::vector<uint8_t>& out, int timeMs, Segment type, const std::vector<uint8_t>& body) {
  out.push_back('P');
  out.push_back('G');
  // Milliseconds become 90 kHz ticks. For example, 1500 ms becomes 135000.
  Put32(out, static_cast<uint32_t>(timeMs) * 90);  // presentation time, 90 kHz
  Put32(out, 0);                                   // decoding time: unused by players
  out.push_back(type);
  Put16(out, static_cast<int>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

// BT.601 limited-range YCbCr, as PGS palettes are stored (Y, Cr, Cb, alpha).
void PutPaletteEntry(std::vector<uint8_t>& out, int id, uint32_t rgb, int alpha) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // For example, white 0xFFFFFF gives Y=235, Cr=128 and Cb=128, and black gives 16, 128, 128.
  const auto clamp = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  out.push_back(static_cast<uint8_t>(id));
  out.push_back(clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b));
  out.push_back(clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b));
  out.push_back(clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b));
  out.push_back(static_cast<uint8_t>(alpha));
}

// Lengths over 16383, the largest a 14-bit field holds, are split into chunks, so 20000 is written
// as 16383 then 3617. Colour 0 is always escaped with a leading 00 byte, because a raw 00 byte
// marks an escape.
void PutRun(std::vector<uint8_t>& out, uint8_t colour, int length) {
  while (length > 0) {
    const int n = std::min(length, 16383);
    length -= n;
    if (colour == 0) {
      out.push_back(0);
      if (n < 64) {
        out.push_back(static_cast<uint8_t>(n));
      } else {
        out.push_back(static_cast<uint8_t>(0x40 | (n >> 8)));
        out.push_back(static_cast<uint8_t>(n & 0xFF));
      }
    } else if (n < 3) {
      out.insert(out.end(), n, colour);
    } else {
      out.push_back(0);
      if (n < 64) {
        // For n of 64 or more, the two-byte form keeps 14 bits. For example, 300 (0x12C) of colour
        // 2 becomes 00 C1 2C 02.
        out.push_back(static_cast<uint8_t>(0x80 | n));
      } else {
        out.push_back(static_cast<uint8_t>(0xC0 | (n >> 8)));
        out.push_back(static_cast<uint8_t>(n & 0xFF));
      }
      out.push_back(colour);
    }
  }
}

// One display set: the cue's box shown, or (cue null) the screen cleared.
void PutDisplaySet(std::vector<uint8_t>& out, int timeMs, int planeWidth, int planeHeight, int number,
                   const PgsCue* cue) {
  std::vector<uint8_t> body;
  Put16(body, planeWidth);
  Put16(body, planeHeight);
  body.push_back(0x10);  // frame rate code
  Put16(body, number);
  body.push_back(cue ? 0x80 : 0x00);  // an epoch start shows; a normal case clears
  body.push_back(0);                  // no palette-only update
  body.push_back(0);                  // palette 0
  body.push_back(cue ? 1 : 0);        // composition objects
  if (cue) {
    Put16(body, 0);                          // object 0
    body.push_back(0);                       // window 0
    body.push_back(cue->forced ? 0x40 : 0);  // not cropped; forced
    Put16(body, cue->x);
    Put16(body, cue->y);
  }
  PutSegment(out, timeMs, kPresentation, body);

  // When showing, the window is the cue's box. When clearing, it covers the whole plane.
  body.clear();
  body.push_back(1);  // one window
  body.push_back(0);
  Put16(body, cue ? cue->x : 0);
  Put16(body, cue ? cue->y : 0);
  Put16(body, cue ? cue->width : planeWidth);
  Put16(body, cue ? cue->height : planeHeight);
  PutSegment(out, timeMs, kWindow, body);

  if (cue) {
    body.clear();
    body.push_back(0);               // palette 0
    body.push_back(0);               // version
    PutPaletteEntry(body, 0, 0, 0);  // clear
    PutPaletteEntry(body, 1, cue->rgb, 255);
    PutPaletteEntry(body, 2, 0x000000, 255);
    PutSegment(out, timeMs, kPalette, body);

    // The grid starts as all 1, then each edge pixel is set to 2. A width or height of 1 or 2
    // leaves no interior. For a 4x3 box, the rows are 2222, 2112 and 2222.
    std::vector<uint8_t> indices(static_cast<size_t>(cue->width) * cue->height, 1);
    for (int y = 0; y < cue->height; ++y)
      for (int x = 0; x < cue->width; ++x)
        if (x == 0 || y == 0 || x == cue->width - 1 || y == cue->height - 1)
          indices[static_cast<size_t>(y) * cue->width + x] = 2;
    const std::vector<uint8_t> runs = PgsRunLengths(indices, cue->width, cue->height);
    body.clear();
    Put16(body, 0);                         // object 0
    body.push_back(0);                      // version
    body.push_back(0xC0);                   // first and last fragment
    const size_t length = runs.size() + 4;  // the size fields count too
    // The object data length is a 24-bit field, written as its high byte followed by the low 16
    // bits. For example, 10 bytes of runs give 14, written as 00 00 0E.
    body.push_back(static_cast<uint8_t>(length >> 16));
    Put16(body, static_cast<int>(length & 0xFFFF));
    Put16(body, cue->width);
    Put16(body, cue->height);
    body.insert(body.end(), runs.begin(), runs.end());
    PutSegment(out, timeMs, kObject, body);
  }
  PutSegment(out, timeMs, kEnd, {});
}

}  // namespace

// Each row is split into maximal runs of equal indices, then closed with 00 00. For example, row
// 2112 becomes 02 01 01 02 00 00. indices must hold at least width*height entries.
std::vector<uint8_t> PgsRunLengths(const std::vector<uint8_t>& indices, int width, int height) {
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = indices.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width;) {
      int n = 1;
      while (x + n < width && row[x + n] == row[x]) ++n;
      PutRun(out, row[x], n);
      x += n;
    }
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> PgsBytes(int planeWidth, int planeHeight, const std::vector<PgsCue>& cues) {
  std::vector<uint8_t> out;
  // Composition numbers rise by two per cue: cue k shows with 2k and clears with 2k+1. Times are
  // not sorted, so cues must already be in time order.
  int number = 0;
  for (const PgsCue& cue : cues) {
    PutDisplaySet(out, cue.startMs, planeWidth, planeHeight, number++, &cue);
    PutDisplaySet(out, cue.endMs, planeWidth, planeHeight, number++, nullptr);
  }
  return out;
}

void WritePgs(const std::string& path, int planeWidth, int planeHeight, const std::vector<PgsCue>& cues) {
  const std::vector<uint8_t> bytes = PgsBytes(planeWidth, planeHeight, cues);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream failed, so this one check covers both opening and
  // writing.
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace testclips
