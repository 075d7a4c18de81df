/*
 * Writes a 1-bit or 8-bit gray image as an EPS file with a binary header, a TIFF preview and
 * PostScript that carries the pixels as hex text. WriteEpsFile builds the preview, the resource
 * block and the PostScript text in memory and works out the size of the hex data from the image's
 * dimensions. That lets the header, which holds offsets and lengths, be written first and the
 * pixels follow in chunks. The size formulas and the loop that writes the data must therefore
 * agree to the byte.
 */
#include "app/fileio/epswriter.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "app/fileio/replacingfile.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/length/uclength.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

constexpr int kBadDepth = 87;  // a parameter that cannot be used
// Where the preview's pixels start: 8 bytes of header, 2 of entry count, 12 entries of 12 bytes
// and 4 of end marker make 158, then 8 bytes of resolution and 2 more make 168.
constexpr int kTiffHeader = 168;
constexpr int kHexPerLine = 64;
constexpr int kResourceLine = 64;
const char kHexUpper[] = "0123456789ABCDEF";
const char kHexLower[] = "0123456789abcdef";

// Low byte first, as the binary header and the "II" TIFF need it: 0x1234 goes out as 34 12. The
// Big pair below writes the high byte first, for the Photoshop resources.
void Put16(std::string &s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string &s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
void Big16(std::string &s, uint32_t v) {
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
  s.push_back(static_cast<char>(v & 0xFF));
}
void Big32(std::string &s, uint32_t v) {
  Big16(s, v >> 16);
  Big16(s, v & 0xFFFF);
}

std::string Line(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char *format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the text would have had, so it is cut to the 511 characters that
  // fit, and a negative error gives an empty text. The line end is added afterwards and so
  // survives a cut, as with a very long title.
  std::string out(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
  return out + "\r\n";
}

// The packed bytes of one row (rowBytes of them); rows without pixels are blank.
void ReadRow(UCVOffscreen *image, int y, int rowBytes, unsigned char *out) {
  const int bits = image->GetBitCount();
  // Blank means white in both depths: 0 is no ink at 1 bit, 255 is the lightest gray at 8. Blocks
  // for which GetSpan gives nothing keep this fill.
  std::fill(out, out + rowBytes, static_cast<unsigned char>(bits == 1 ? 0 : 255));
  for (int x = 0; x < image->GetWidth(); x += UCVOffscreen::kBlockSize) {
    int n = 0;
    const unsigned char *p = image->GetSpan(x, y, n);
    if (!p || n <= 0) continue;
    // At 1 bit, eight pixels share a byte, so a span of 20 pixels takes 3 bytes. The copy is cut
    // at the row's end, so a span reaching past it cannot overrun the buffer.
    const int bytes = bits == 1 ? (n + 7) / 8 : n, at = bits == 1 ? x / 8 : x;
    std::copy(p, p + std::min(bytes, rowBytes - at), out + at);
  }
}

// The width and height in points of pixels at the resolution, by way of centimetres.
double Points(int pixels, int resolution) { return UCLength(pixels, 0, resolution).GetAs(1) * 72 / 2.54; }

// The integer part of a size as it reads at two decimals, so that 11.9999999 counts as 12.
int WholePoints(double points) { return static_cast<int>(std::floor(std::round(points * 100) / 100)); }

}  // namespace

// The header is 30 bytes: the 4-byte mark, six 32-bit numbers and a 16-bit 0xFFFF that stands for
// no checksum. The preview follows at 30 and the PostScript after it, so a preview of 1000 bytes
// puts the PostScript at 1030. The two zeros say that there is no metafile.
std::string MakeEpsBinaryHeader(uint32_t tiffLength, uint32_t postScriptLength) {
  std::string h = "\xC5\xD0\xD3\xC6";
  Put32(h, 30 + tiffLength);
  Put32(h, postScriptLength);
  Put32(h, 0);
  Put32(h, 0);
  Put32(h, 30);
  Put32(h, tiffLength);
  Put16(h, 0xFFFF);
  return h;
}

// Returns the count of raw bytes, not of hex digits. Each block has a 12-byte head whose size must
// match what is appended after it: 12+16, 12+8 and 12+10 make 70 bytes, so 140 digits.
int MakeEpsPhotoshopResources(std::string &hex, int resolution) {
  const uint32_t r = static_cast<uint32_t>(resolution) & 0xFFFF;
  std::string b;
  const auto head = [&b](uint32_t id, uint32_t size) {
    b += "8BIM";
    Big16(b, id);
    Big16(b, 0);
    Big32(b, size);
  };
  head(0x03ED, 16);
  for (int axis = 0; axis < 2; ++axis) {
    // The resolution is a 16.16 fixed-point number, hence the shift and the mask to 16 bits above:
    // 600 becomes 0x02580000.
    Big32(b, r << 16);
    Big16(b, 1);
    Big16(b, 2);
  }
  head(0x03F3, 8);
  b.append(8, '\0');
  head(0x2710, 10);
  Big16(b, 1);
  b.push_back('\0');
  b.push_back('\0');
  Big32(b, 0);
  Big16(b, 2);
  hex.clear();
  for (unsigned char c : b) {
    hex.push_back(kHexLower[c >> 4]);
    hex.push_back(kHexLower[c & 15]);
  }
  return static_cast<int>(b.size());
}

void MakeEpsTiffPreview(std::string &tiff, UCVOffscreen *preview) {
  const uint32_t w = static_cast<uint32_t>(preview->GetWidth()), h = static_cast<uint32_t>(preview->GetHeight());
  const uint32_t b = static_cast<uint32_t>(preview->GetBitCount());
  // Rows are packed without padding: a TIFF reader takes each row to start where the last one ended.
  const uint32_t rowBytes = (w * b + 7) / 8, stride = rowBytes;
  tiff.clear();
  tiff += "II";
  Put16(tiff, 42);
  Put32(tiff, 8);
  Put16(tiff, 12);
  // Each entry holds one value. A 16-bit value may go through Put32 because the low bytes come
  // first, where a reader looks for it.
  const auto entry = [&tiff](uint32_t tag, uint32_t type, uint32_t value) {
    Put16(tiff, tag);
    Put16(tiff, type);
    Put32(tiff, 1);
    Put32(tiff, value);
  };
  entry(255, 3, 1);
  entry(256, 3, w);
  entry(257, 3, h);
  entry(258, 3, b);
  entry(259, 3, 1);
  // A 1-bit preview has ink as 1, so 0 must mean white; in gray, 0 is black.
  entry(262, 3, b == 1 ? 0 : 1);
  entry(273, 4, kTiffHeader);
  entry(277, 3, 1);
  entry(279, 4, stride * h);
  // Both resolutions point at the same fraction at offset 158, right after the directory: 720/10,
  // which is 72 per inch.
  entry(282, 5, 158);
  entry(283, 5, 158);
  entry(284, 3, 1);
  Put32(tiff, 0);
  Put32(tiff, 720);
  Put32(tiff, 10);
  Put16(tiff, 8);
  std::vector<unsigned char> row(stride, 0);
  UCVOffscreenAutoLock lock(preview, 0);
  for (uint32_t y = 0; y < h; ++y) {
    ReadRow(preview, static_cast<int>(y), static_cast<int>(rowBytes), row.data());
    tiff.append(reinterpret_cast<const char *>(row.data()), stride);
  }
}

void WriteEpsFile(UCVOffscreen *image, UCVOffscreen *preview, int resolution, const UCFilePath &path) {
  // All checks come before the file is opened, and the code below relies on ucThrowError not
  // returning.
  if (!image || (image->GetBitCount() != 1 && image->GetBitCount() != 8) || resolution <= 0) ucThrowError(kBadDepth);
  const int W = image->GetWidth(), H = image->GetHeight(), b = image->GetBitCount();
  Image made(nullptr, UCVOffscreen::DeleteOffscreen);
  if (!preview) {
    made.reset(UCVOffscreen::CreateOffscreen(b));
    if (!made) ucThrowError(8);
    // The preview is scaled to 72 pixels an inch: 6000 pixels at 600 give 720. At least one pixel
    // is kept, as 5 pixels at 600 would otherwise round down to none.
    const int pw = std::max(1, W * 72 / resolution), ph = std::max(1, H * 72 / resolution);
    made->Create(ucGetVirtualMemory(), pw, ph, 72);
    made->ChangeResolution(0, 0, pw, ph, image, 0, 0, W, H, UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
    preview = made.get();
  } else if (preview->GetBitCount() != 1 && preview->GetBitCount() != 8) {
    ucThrowError(kBadDepth);
  }
  const double widthPt = Points(W, resolution), heightPt = Points(H, resolution);
  // Bytes in a packed row: 1001 pixels take 126 bytes at 1 bit and 1001 at 8.
  const int R = (W * b + 7) / 8;
  std::string tiff, resources;
  MakeEpsTiffPreview(tiff, preview);
  const int resourceBytes = MakeEpsPhotoshopResources(resources, resolution);

  UCString name;
  path.GetFileName(name);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  static const char *const kMonths[] = {"Jan", "Feb", "mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char *const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

  std::string ps;
  ps += Line("%%!PS-Adobe-3.0 EPSF-3.0");
  ps += Line("%%%%Creator: Pressloom");
  ps += Line("%%%%Title: %s", name.GetStr());
  ps += Line("%%%%CreationDate: %s %s %02d %04d %02d:%02d:%02d", kMonths[local.tm_mon], kDays[local.tm_wday],
             local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  ps += Line("%%%%BoundingBox: %d %d %d %d", 0, 0, WholePoints(widthPt), WholePoints(heightPt));
  ps += Line("%%%%HiResBoundingBox: %.2f %.2f %.2f %.2f", 0.0, 0.0, widthPt, heightPt);
  ps += Line("%%%%SuppressDotGainCompensation");
  ps += Line("%%%%DocumentProcessColors: Black");
  ps += Line("%%%%EndComments");
  ps += Line("%%%%BeginProlog");
  ps += Line("%%%%EndProlog");
  ps += Line("%%%%BeginSetup");
  ps += Line("%%%%EndSetup");
  ps += Line("%%ImageData: %d %d %d %d %d %d %d \"beginimage\"", W, H, b, 1, 0, R, 2);
  ps += Line("%%BeginPhotoshop: %d", resourceBytes);
  for (size_t at = 0; at < resources.size(); at += kResourceLine) ps += "%" + resources.substr(at, kResourceLine) + "\r\n";
  ps += Line("%%EndPhotoshop");
  for (const char *text : {"gsave", "40 dict begin", "/_image systemdict /image get def",
                           "/_setgray systemdict /setgray get def", "/_currentgray systemdict /currentgray get def",
                           "/_settransfer systemdict /settransfer get def",
                           "/_currenttransfer systemdict /currenttransfer get def", "/blank 0 _currenttransfer exec",
                           "1 _currenttransfer exec eq def", "/negative blank", "{0 _currenttransfer exec 0.5 lt}",
                           "{0 _currenttransfer exec 1 _currenttransfer exec gt}", "ifelse def",
                           "/inverted? negative def", "/level2 systemdict /languagelevel known",
                           "{languagelevel 2 ge} {false} ifelse def", "gsave"})
    ps += std::string(text) + "\r\n";
  ps += Line("/rows %d def", H);
  ps += Line("/cols %d def", W);
  ps += Line("%.2f %.2f scale", widthPt, heightPt);
  for (const char *text : {"level2 {", "/DeviceGray", "setcolorspace} if"}) ps += std::string(text) + "\r\n";
  // The string holds exactly one row, so each call of readdata yields a row. readhexstring skips
  // characters that are not hex digits, which is why line ends may fall anywhere in the data.
  ps += Line("/picstr1 %d string def", R);
  for (const char *text : {"/readdata {currentfile exch readhexstring pop} def", "/image2 level2 {/image load def} {{begin",
                           "Width Height BitsPerComponent ImageMatrix", "/DataSource load image end} def} ifelse",
                           "/beginimage {", "image2", "} def", "12 dict begin", "/ImageType 1 def", "/Width cols def",
                           "/Height rows def", "/ImageMatrix [cols 0 0 rows neg 0 rows] def"})
    ps += std::string(text) + "\r\n";
  ps += Line("/BitsPerComponent %d def", b == 1 ? 1 : 8);
  for (const char *text : {"/Decode [0 1] def", "/DataSource {picstr1 readdata} def", "currentdict end"})
    ps += std::string(text) + "\r\n";
  const int64_t dataBytes = static_cast<int64_t>(R) * H;
  const int64_t dataLines = (dataBytes + kHexPerLine / 2 - 1) / (kHexPerLine / 2);
  // Counts "beginimage" with its line end (12), the line end that opens the tail (2), two digits a
  // byte and two characters a line. With R 125 and H 10 there are 1250 bytes on 40 lines, so 14 +
  // 2500 + 80 = 2594.
  ps += Line("%%%%BeginBinary:      %lld", static_cast<long long>(14 + 2 * dataBytes + 2 * dataLines));
  ps += "beginimage\r\n";

  std::string tail = "\r\n" + Line("%%%%EndBinary") + "grestore end\r\n" + "grestore\r\n";
  const uint64_t postScriptLength = ps.size() + 2 * static_cast<uint64_t>(dataBytes + dataLines) + tail.size();
  // The header's offsets and lengths have 32 bits, so the whole file must stay within them. This
  // is tested before the file is opened.
  if (postScriptLength > 0xFFFFFFFFu - 30 - tiff.size()) ucThrowError(kBadDepth);

  CReplacingFile file(path);
  // Every length is known ahead, so the header goes first.
  file.Write(MakeEpsBinaryHeader(static_cast<uint32_t>(tiff.size()), static_cast<uint32_t>(postScriptLength)));
  file.Write(tiff);
  file.Write(ps);
  {
    // Ink is 1 in the image and 0 (black) for the PostScript decode; gray levels go as they are.
    const unsigned char flip = b == 1 ? 0xFF : 0x00;
    std::vector<unsigned char> row(static_cast<size_t>(R));
    // Rows go out in chunks: two characters a byte and a line end every 32 bytes.
    std::string out(static_cast<size_t>(R) * 2 + static_cast<size_t>(R) / 16 + 4 + (1 << 16), '\0');
    size_t used = 0;
    // Kept across rows and chunks, because lines break every 32 bytes of the whole data and not at
    // row ends; the line count above depends on it. The buffer has room for one full row on top of
    // 65535 waiting characters.
    int inLine = 0;
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < H; ++y) {
      ReadRow(image, y, R, row.data());
      char *o = out.data() + used;
      for (unsigned char c : row) {
        c ^= flip;
        *o++ = kHexUpper[c >> 4];
        *o++ = kHexUpper[c & 15];
        if (++inLine == kHexPerLine / 2) {
          *o++ = '\r';
          *o++ = '\n';
          inLine = 0;
        }
      }
      used = static_cast<size_t>(o - out.data());
      if (used >= (1 << 16)) {
        file.Write(out.data(), used);
        used = 0;
      }
    }
    out.resize(used);
    // Ends a last line that is not full. A full one already has its line end, so the data matches
    // the count either way.
    if (inLine) out += "\r\n";
    file.Write(out + tail);
  }
  // Reached only once everything is written; an exception on the way skips it.
  file.Commit();
}

QVEpsWriteModule::QVEpsWriteModule() : QVFPIModule(QVFPI_TYPE_WRITE, {"EPS"}, "EPS") {}

void QVEpsWriteModule::WriteImage(const QVFPIWRITEREQUEST &request) {
  // The request's resolution wins when it is above 0, else the image's own is used. The cast drops
  // fractions: 350.5 becomes 350, and a value below 1 becomes 0, which WriteEpsFile refuses.
  const double resolution = request.resolution > 0 ? request.resolution : request.image->GetResolution();
  WriteEpsFile(request.image, nullptr, static_cast<int>(resolution), request.path);
}
