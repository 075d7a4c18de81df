// The tone material records: the current sectioned layout, the older record format, and the lazy readers
// that fetch images from the file holding the tone.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/archive/uczlib.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucabort.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/render/qvimageconvert.h"
#include "platform/ulw/ulfile.h"
#include "core/tones/qvtone.h"

namespace {

// Ends in an exception, and the attribute tells the compiler so: whatever stands after a failed
// check may rely on the condition it tested.
[[noreturn]] void Damaged() { ucThrowError(UC_ERR_FILE_FORMAT); }

// Drawing turns the stored reals into sizes and table indices: NaN or infinity there is damage.
void Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) Damaged();
}

// A section being read, with its end known so that mandatory fields cannot run past it.
class SectionReader {
 public:
  // The end is summed in 64 bits, so a huge section length cannot wrap round and pass the test
  // against the archive's length. An inner section is checked here against the archive alone; that
  // it also fits its parent shows when the parent calls Check or End.
  explicit SectionReader(UCArchive &ar) : m_ar(ar) {
    ar.BeginSection();
    m_end = uint64_t(ar.GetPosition()) + ar.GetRemainingSectionSize();
    // A section running past the data is a cut file.
    if (m_end > ar.GetLength()) Damaged();
  }
  // Asked before each optional trailing field. It says only that a byte is left, so a field that
  // starts inside the section and runs over its end is caught by the later Check or End.
  int More() const { return m_ar.GetPosition() < m_end; }
  // Gives 0 at or past the end instead of letting the unsigned subtraction wrap to a huge count,
  // which would let any length through.
  uint64_t Left() const { return m_ar.GetPosition() < m_end ? m_end - m_ar.GetPosition() : 0; }
  // The fields read so far lie inside the section.
  void Check() const {
    if (m_ar.GetPosition() > m_end) Damaged();
  }
  void End() {
    Check();
    m_ar.EndSection();
  }

 private:
  UCArchive &m_ar;
  uint64_t m_end = 0;
};

// Restores the archive's byte order however the older reader leaves.
class EndianScope {
 public:
  // SetEndianMode hands back the mode it replaces, and that is what the destructor restores. The
  // readers leave by exception when data are damaged, so the reset has to sit in a destructor.
  EndianScope(UCArchive &ar, uint32_t mode) : m_ar(ar), m_old(ar.SetEndianMode(mode)) {}
  ~EndianScope() { m_ar.SetEndianMode(m_old); }
  EndianScope(const EndianScope &) = delete;
  EndianScope &operator=(const EndianScope &) = delete;

 private:
  UCArchive &m_ar;
  uint32_t m_old;
};

// A position beyond the length gives 0, not a wrapped difference.
uint64_t Remaining(const UCArchive &ar) {
  return ar.GetLength() > ar.GetPosition() ? ar.GetLength() - ar.GetPosition() : 0;
}

// An older record's body length, which must lie inside the data, and where the body starts.
uint32_t RecordLength(UCArchive &ar, uint32_t &start) {
  uint32_t length = 0;
  ar >> length;
  start = ar.GetPosition();
  // Tested after the length word is read, so just the body is measured against what is left. From
  // here on start + length lies within the archive, and the record readers can seek to it without
  // a further test.
  if (length > Remaining(ar)) Damaged();
  return length;
}

// Rows are padded to whole 32-bit words: 40 pixels at 1 bit give (40 + 31) / 32 = 2 words, 8
// bytes. The 64-bit width keeps the product from overflowing before the callers compare it with a
// stored byte count.
uint64_t PatternStride(int64_t width, int32_t bits) { return uint64_t((width * bits + 31) / 32) * 4; }

// A depth of 4 is not accepted. Nor is 0, which the record reader takes as "no image" before it
// asks here.
bool PatternBitCount(int32_t bits) {
  return bits == 1 || bits == 2 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// One zlib stream inflates at most about a thousand-fold; a larger claim is damage, not data.
constexpr uint64_t kMaxInflation = 1032;

// The count is capped by the block's real size, so a size field larger than the handle cannot make
// the write run past the memory.
void WriteBytes(UCArchive &ar, UCHandle &data, int32_t n) {
  if (n <= 0 || !data.IsValid()) return;
  const unsigned char *p = static_cast<const unsigned char *>(data.Lock());
  ar.Write(p, static_cast<uint32_t>(std::min<uint64_t>(uint64_t(n), data.GetMemSize())));
  data.Unlock();
}

// The position is taken behind the count, so a lazy read starts at the first image byte. An
// invalid handle still writes a section with count 0, which keeps the number of entries right; the
// readers then stop at the size, not at the position.
void WriteDIB(UCArchive &ar, UCHandle &dib, uint32_t &position, int32_t &size) {
  const int32_t n = dib.IsValid() ? static_cast<int32_t>(dib.GetMemSize()) : 0;
  ar.BeginSection();
  ar << n;
  position = ar.GetPosition();
  size = n;
  WriteBytes(ar, dib, n);
  ar.EndSection();
}

// Counterpart of WriteDIB that notes where the bytes lie and leaves them unread. The count has to
// fit the section, because ReadThumbnail and ReadJPEGThumbnail later use position and size without
// the section at hand.
void ReadDIBInfo(UCArchive &ar, uint32_t &position, int32_t &size) {
  SectionReader section(ar);
  int32_t n = 0;
  ar >> n;
  section.Check();
  if (n < 0 || uint64_t(n) > section.Left()) Damaged();
  position = ar.GetPosition();
  size = n;
  section.End();
}

}  // namespace

// ---- current format

void QVTone::Serialize(UCArchive &ar) {
  if (ar.IsLoading())
    Read(ar);
  else
    Write(ar);
}

// Peeks at the first word and puts the position back, so either reader starts at the same place.
// The range covers majors 4 to 8 with any lower half: 0x00050000 is an older tone, while
// 0x00090000 is not and goes on to the current format's own checks. The word is read little-endian
// even when the archive is set otherwise.
int QVTone::IsVersion100Tone(UCArchive &ar) {
  EndianScope little(ar, 4);
  const uint32_t position = ar.GetPosition();
  uint32_t word = 0;
  ar >> word;
  ar.Seek(static_cast<int32_t>(position), 0);
  return word >= 0x40000 && word <= 0x8FFFF;
}

// Image and mosaic tones announce two entries, the others one. The second is written even when no
// JPEG thumbnail could be made, as an empty one, since the reader trusts the announced count.
// Writing also moves the thumbnail positions to the new archive, so anything still to be fetched
// by the old ones must be loaded before.
void QVTone::WriteThumbnailInfo(UCArchive &ar) {
  const bool image = m_toneType == TONE_IMAGE || m_toneType == TONE_MOSAIC;
  UCHandle thumbnail, jpegThumbnail;
  CreateThumbnail(thumbnail, 30, 30, nullptr);
  if (image) {
    if (UCVOffscreen *small = GetJPEGThumbnail())
      if (!qvOffscreenToDIB(jpegThumbnail, small)) jpegThumbnail.Free();
  }
  ar.BeginSection();
  ar << int32_t(image ? 2 : 1);
  WriteDIB(ar, thumbnail, m_thumbnailPos, m_thumbnailSize);
  if (image) WriteDIB(ar, jpegThumbnail, m_jpegThumbPos, m_jpegThumbSize);
  ar.EndSection();
}

// The first entry is read whatever the count says; the count only decides about the second.
void QVTone::ReadThumbnailInfo(UCArchive &ar) {
  SectionReader section(ar);
  int32_t count = 0;
  ar >> count;
  section.Check();
  ReadDIBInfo(ar, m_thumbnailPos, m_thumbnailSize);
  if (count > 1) ReadDIBInfo(ar, m_jpegThumbPos, m_jpegThumbSize);
  section.End();
}

// Everything still lying in the old file is loaded first, because the steps below overwrite the
// thumbnail, pattern, mask and JPEG positions with places in the archive being written. An image
// that cannot be loaded does not stop the save: it is written as an empty stream or with size 0.
void QVTone::Write(UCArchive &ar) {
  const QVMain *main = QVMain::GetMain();
  if (m_toneType == TONE_IMAGE) {
    GetJPEGOffscreen(nullptr);
    GetJPEGThumbnail();
  } else if (m_toneType == TONE_PATTERN) {
    ReadPatternImage(nullptr);
    ReadPatternMask(nullptr);
  } else if (m_toneType == TONE_MOSAIC && main && main->m_fullLoad) {
    GetJPEGOffscreen(nullptr);
  }
  if (m_toneType == TONE_IMAGE || m_toneType == TONE_MOSAIC) ReadJPEG();

  WriteVersionInfo(ar);
  WriteThumbnailInfo(ar);

  // The default name is stored in the tone itself, so the object in memory and the saved file
  // agree afterwards.
  if (m_name.IsEmpty()) SetDefaultName();
  UCString orgPath;
  m_orgItemPath.GetFullPath(orgPath);
  ar.BeginSection();
  ar << m_name << m_toneType << m_imageToneOptimize << m_description << m_repeatType << orgPath;
  ar.EndSection();

  ar.BeginSection();
  if (IsPatternTone()) {
    ar << m_defaultViewAngle << m_imageResolution;
    if (m_offImage) {
      // The position points at the start of the stream, including its length word. Read relies on
      // that when it steps over the stream, and UCVOffscreen::Read starts at the same place.
      m_patternImagePos = ar.GetPosition();
      UCVOffscreen::Write(ar, m_offImage, 1);
    } else {
      // An empty stream keeps the layout; reading it back yields no image.
      m_patternImagePos = 0;
      ar.BeginSection();
      ar.EndSection();
    }
    // A missing mask leaves no trace in the section. Read recognises it because nothing follows
    // the image stream, and position 0 stands for "no mask" in the lazy readers.
    m_maskPos = 0;
    if (m_maskPattern) {
      m_maskPos = ar.GetPosition();
      UCVOffscreen::Write(ar, m_maskPattern, 1);
    }
  } else {
    ar << m_viewType << m_density << m_line << m_screeningAngle << m_screeningCheck << m_screeningType << m_spotColor
       << m_defaultViewAngle << m_noiseSize << m_noiseDw << m_lineRevision << m_lineRevisionDpi;
  }
  ar.EndSection();

  if (m_toneType == TONE_GRADATION) {
    ar.BeginSection();
    // The repeat type goes out a second time here, after the common section. For a gradation the
    // value read from this section is the one that stays.
    ar << m_gradationType << m_repeatSize << m_repeatType << m_repeatLineCount << m_circleFlatness
       << m_ctrlPointCount;
    for (int i = 0; i < m_ctrlPointCount; ++i)
      ar << static_cast<int32_t>(m_ctrlPoints[i].x) << static_cast<int32_t>(m_ctrlPoints[i].y);
    ar.EndSection();
  } else if (m_toneType == TONE_IMAGE || m_toneType == TONE_MOSAIC) {
    // Without loaded data the size is written as 0 and the position is set to 0, so the header
    // does not promise bytes that are not there.
    const int32_t size = m_jpegData.IsValid() ? m_jpegSize : 0;
    ar.BeginSection();
    ar << m_sourceImageName << m_imageContrast << m_imageBrightness << m_imageResolution << size << m_imageWidth
       << m_imageHeight;
    m_jpegPos = size > 0 ? ar.GetPosition() : 0;
    WriteBytes(ar, m_jpegData, size);
    ar.EndSection();
  }
  // The positions now describe the sectioned layout, so the tone must no longer be handled as an
  // older record.
  m_legacyVersion = 0;
}

void QVTone::Read(UCArchive &ar) {
  // A tone inside a layer file is not probed for the older format: its leading word is taken as
  // the current version information whatever its value.
  if (!m_useToneLayer && IsVersion100Tone(ar)) {
    Read100(ar);
    return;
  }
  // The sections are taken in the order in which Write puts them out. Damage is reported by
  // exception and nothing is rolled back, so a tone whose reading failed may hold a mixture of old
  // and new fields.
  ReadVersionInfo(ar);
  m_legacyVersion = 0;
  ReadThumbnailInfo(ar);

  {
    SectionReader common(ar);
    int32_t type = 0;
    ar >> m_name >> type;
    common.Check();
    // The type is checked in a local before it is stored, because it selects which sections are
    // expected below.
    if (type < TONE_HALFTONE || type > TONE_GRAY) Damaged();
    m_toneType = type;
    // These fields may be absent from a shorter section, so each default is set before its field
    // is looked for: 0 for the optimize flag, 1 for the repeat type, an empty path. The
    // description has no such default and keeps what the tone held before.
    m_imageToneOptimize = 0;
    if (common.More()) ar >> m_imageToneOptimize;
    if (common.More()) ar >> m_description;
    m_repeatType = 1;
    if (common.More()) ar >> m_repeatType;
    UCString orgPath;
    if (common.More()) ar >> orgPath;
    m_orgItemPath = UCFilePath(orgPath.GetStr());
    common.End();
  }

  {
    SectionReader section(ar);
    if (IsPatternTone()) {
      ar >> m_defaultViewAngle >> m_imageResolution;
      section.Check();
      Finite({m_imageResolution});
      m_patternImagePos = ar.GetPosition();
      uint32_t streamLength = 0;
      ar >> streamLength;
      // If the length word itself ran over the end, Left gives 0: any length but 0 is refused
      // here, and 0 is caught by End.
      if (streamLength > section.Left()) Damaged();
      ar.Seek(static_cast<int32_t>(ar.GetPosition() + streamLength), 0);
      // The stream has been stepped over without decoding. Bytes that remain are the mask; an
      // exhausted section means there is none.
      m_maskPos = section.More() ? ar.GetPosition() : 0;
    } else {
      ar >> m_viewType >> m_density >> m_line >> m_screeningAngle >> m_screeningCheck >> m_screeningType >>
          m_spotColor >> m_defaultViewAngle >> m_noiseSize >> m_noiseDw;
      section.Check();
      m_lineRevision = 1;
      m_lineRevisionDpi = 600.0;
      if (section.More()) ar >> m_lineRevision;
      // The revision flag counts only together with its dpi. A section that ends after a flag of 0
      // therefore gives 1 and 600, not 0 and 600.
      if (section.More())
        ar >> m_lineRevisionDpi;
      else
        m_lineRevision = 1;
      Finite({m_line, m_lineRevisionDpi});
    }
    section.End();
  }

  if (m_toneType == TONE_GRADATION) {
    SectionReader section(ar);
    // Read into locals, so that no gradation member changes until the section has proved complete
    // and its values are in range.
    int32_t gradationType = 0, repeatType = 0, lineCount = 0, n = 0;
    double repeatSize = 0, flatness = 0;
    ar >> gradationType >> repeatSize >> repeatType >> lineCount >> flatness >> n;
    section.Check();
    Finite({repeatSize, flatness});
    // The count must be tested before the loop, since the points go into an array of fixed size.
    // Only the n used points are stored here, unlike in the older record.
    if (n < 0 || n > QVTONE_MAX_CTRL_POINTS) Damaged();
    tagPOINT points[QVTONE_MAX_CTRL_POINTS] = {};
    for (int i = 0; i < n; ++i) {
      int32_t x = 0, y = 0;
      ar >> x >> y;
      points[i] = tagPOINT{x, y};
    }
    section.End();
    m_gradationType = gradationType;
    m_repeatSize = repeatSize;
    m_repeatType = repeatType;
    m_repeatLineCount = lineCount;
    m_circleFlatness = flatness;
    SetCtrlPoint(points, n);
  } else if (m_toneType == TONE_IMAGE || m_toneType == TONE_MOSAIC) {
    SectionReader section(ar);
    int32_t size = 0, width = 0, height = 0;
    ar >> m_sourceImageName >> m_imageContrast >> m_imageBrightness >> m_imageResolution >> size >> width >> height;
    section.Check();
    Finite({m_imageResolution});
    // The JPEG bytes must lie inside this section: ReadJPEG later uses the position and size alone
    // and checks them only against the file's length.
    if (size < 0 || uint64_t(size) > section.Left() || width < 0 || height < 0) Damaged();
    m_jpegSize = size;
    m_imageWidth = width;
    m_imageHeight = height;
    m_jpegPos = ar.GetPosition();
    section.End();
  }
}

// ---- older format

uint32_t QVTone::SkipRecord100(UCArchive &ar) {
  uint32_t start = 0;
  const uint32_t length = RecordLength(ar, start);
  ar.Seek(static_cast<int32_t>(start + length), 0);
  // The result counts the length word and the body; Read100 adds the type word itself. A body of
  // 12 bytes gives 16 here and 20 in all.
  return length + 4;
}

void QVTone::Read100(UCArchive &ar) {
  EndianScope little(ar, 4);
  uint32_t version = 0, total = 0;
  ar >> version;
  m_legacyVersion = version;
  const uint32_t major = version >> 16;
  // Read comes here only with majors 4 to 8. For direct callers a newer major is reported as a
  // version error and an older one as damage.
  if (major > 8) ucThrowError(UC_ERR_FILE_VERSION);
  if (major < 4) Damaged();
  if (major >= 6) {
    uint32_t ignored = 0;
    ar >> ignored;
  }
  ar >> total;
  uint64_t counted = 0;
  // The total covers type words, length words and bodies. It is counted in 64 bits, so the sum
  // cannot wrap and keep the loop going.
  while (counted < total) {
    uint32_t type = 0;
    ar >> type;
    counted += 4;
    // The order of records matters. ReadHalfTone100 sets m_toneType, and the other three readers
    // look at it to decide whether their record applies; one that comes before the halftone record
    // is judged by the tone's previous type.
    switch (type) {
      case 1: counted += ReadHalfTone100(ar, version); break;
      case 2: counted += ReadGradation100(ar, version); break;
      case 4: counted += ReadJPEGData100(ar, version); break;
      case 22: counted += ReadBMPPatternData100(ar, version); break;
      default: counted += SkipRecord100(ar); break;
    }
  }
}

uint32_t QVTone::ReadHalfTone100(UCArchive &ar, uint32_t version) {
  uint32_t start = 0;
  const uint32_t length = RecordLength(ar, start);
  const uint32_t major = version >> 16;
  int32_t a = 0, b = 0, t = 0;
  ar >> a >> b >> t;
  // The fixed fields behind the thumbnail: 32 bytes for seven values, one of them a double, then
  // what later majors added. Major 5 comes to 36 bytes, major 8 to 56.
  const uint64_t tail = 32 + (major >= 5 ? 4 : 0) + (major >= 6 ? 4 : 0) + (major >= 7 ? 8 : 0) + (major >= 8 ? 8 : 0);
  // This one test covers all reads below. With lengths 2, 4 and 2760 in major 5 the record needs
  // 12 + 3 + 5 + 2760 + 36 = 2816 bytes.
  if (a < 0 || b < 0 || t < 0 || 12 + uint64_t(a) + 1 + uint64_t(b) + 1 + uint64_t(t) + tail > length) Damaged();
  ar.Seek(static_cast<int32_t>(ar.GetPosition() + uint32_t(a) + 1), 0);
  std::vector<char> name(size_t(b) + 1);
  ar.Read(name.data(), uint32_t(b) + 1);
  // The stored name should bring its own terminator; the extra one bounds the string even if that
  // byte is something else.
  name.push_back('\0');
  m_name = name.data();
  m_thumbnailPos = ar.GetPosition();
  m_thumbnailSize = t;
  ar.Seek(static_cast<int32_t>(ar.GetPosition() + uint32_t(t)), 0);
  int32_t colourCode = 0;
  ar >> m_toneType >> m_density >> m_line >> m_defaultViewAngle >> m_screeningType >> colourCode >> m_viewType;
  // A field that the record's major does not have keeps the value the tone already held.
  if (major >= 5) ar >> m_screeningAngle;
  if (major >= 6) ar >> m_screeningCheck;
  if (major >= 7) {
    int32_t ignored[2];
    ar >> ignored[0] >> ignored[1];
  }
  if (major >= 8) ar >> m_noiseSize >> m_noiseDw;
  Finite({m_line});
  // The current layout refuses other types; one read here could never be saved and read again.
  if (m_toneType < TONE_HALFTONE || m_toneType > TONE_GRAY) Damaged();
  static const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};
  // Codes 1 to 5 pick from the table, so 3 gives 0x0000FF. Any other code leaves the spot colour
  // as it was.
  if (colourCode >= 1 && colourCode <= 5) m_spotColor = colours[colourCode - 1];
  if (m_viewType == 4 || m_viewType == 5) m_viewType = 1;
  ar.Seek(static_cast<int32_t>(start + length), 0);
  return length + 4;
}

uint32_t QVTone::ReadGradation100(UCArchive &ar, uint32_t) {
  uint32_t start = 0;
  const uint32_t length = RecordLength(ar, start);
  if (m_toneType == TONE_GRADATION) {
    // The record holds the full table of points however many are in use, so its least length is
    // fixed: with 32 points, 4 + 256 + 32 = 292 bytes. All slots are read to reach the fields
    // behind them, and only the first n are passed on.
    if (length < 4 + 8 * QVTONE_MAX_CTRL_POINTS + 32) Damaged();
    int32_t n = 0;
    ar >> n;
    if (n < 0 || n > QVTONE_MAX_CTRL_POINTS) Damaged();
    tagPOINT points[QVTONE_MAX_CTRL_POINTS];
    for (tagPOINT &p : points) {
      int32_t x = 0, y = 0;
      ar >> x >> y;
      p = tagPOINT{x, y};
    }
    ar >> m_repeatLineCount >> m_screeningAngle >> m_gradationType >> m_repeatType >> m_repeatSize >>
        m_circleFlatness;
    Finite({m_repeatSize, m_circleFlatness});
    SetCtrlPoint(points, n);
  }
  ar.Seek(static_cast<int32_t>(start + length), 0);
  return length + 4;
}

uint32_t QVTone::ReadJPEGData100(UCArchive &ar, uint32_t) {
  uint32_t start = 0;
  const uint32_t length = RecordLength(ar, start);
  if (m_toneType == TONE_IMAGE || m_toneType == TONE_MOSAIC) {
    if (length < 36) Damaged();
    int32_t width = 0, height = 0, j = 0, k = 0;
    ar >> m_imageResolution >> m_screeningAngle >> width >> height >> m_imageBrightness >> m_imageContrast >> j >> k;
    Finite({m_imageResolution});
    // The fixed fields take 36 bytes; the JPEG data and then its thumbnail follow directly. With
    // sizes 6 and 4 the record needs 46 bytes and the thumbnail starts 6 bytes after the data.
    if (width < 0 || height < 0 || j < 0 || k < 0 || 36 + uint64_t(j) + uint64_t(k) > length) Damaged();
    m_imageWidth = width;
    m_imageHeight = height;
    m_jpegPos = ar.GetPosition();
    m_jpegSize = j;
    m_jpegThumbPos = m_jpegPos + uint32_t(j);
    m_jpegThumbSize = k;
  }
  ar.Seek(static_cast<int32_t>(start + length), 0);
  return length + 4;
}

uint32_t QVTone::ReadBMPPatternData100(UCArchive &ar, uint32_t version) {
  uint32_t start = 0;
  const uint32_t length = RecordLength(ar, start);
  if (m_toneType == TONE_PATTERN) {
    const bool packed = (version >> 16) >= 7;
    const uint64_t fixed = 8 + 16 + 16 + (packed ? 8 : 0);
    if (length < fixed) Damaged();
    double resolution = 0;
    // The values in f come in pairs, image first and mask second: plain byte counts, bit counts,
    // and packed byte counts. Before major 7 the last pair is absent and stays 0, which means
    // stored plain.
    int32_t r[4] = {}, f[6] = {};
    ar >> resolution >> r[0] >> r[1] >> r[2] >> r[3] >> f[0] >> f[1] >> f[2] >> f[3];
    if (packed) ar >> f[4] >> f[5];
    Finite({resolution});
    // The differences are taken in 64 bits because the stored edges may be any 32-bit values. The
    // upper limit also keeps the later stride and size products small.
    const int64_t width = int64_t(r[2]) - r[0], height = int64_t(r[3]) - r[1];
    if (width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF) Damaged();
    for (int32_t v : f)
      if (v < 0) Damaged();
    // A plain size must cover all rows: 40 x 3 pixels at 1 bit need 8 * 3 = 24 bytes. For packed
    // data the size is also held against what the stream could inflate to, so a small record
    // cannot demand a huge buffer.
    auto checkImage = [&](int32_t bytes, int32_t bits, int32_t packedBytes) {
      if (bits == 0) return;
      if (!PatternBitCount(bits)) Damaged();
      if (uint64_t(bytes) < PatternStride(width, bits) * uint64_t(height)) Damaged();
      if (packedBytes > 0 && uint64_t(bytes) > uint64_t(packedBytes) * kMaxInflation + 64) Damaged();
    };
    checkImage(f[0], f[2], f[4]);
    checkImage(f[1], f[3], f[5]);
    // What lies in the file is the packed size where there is one, otherwise the plain size. The
    // mask's position depends on it, as the mask follows the image without a gap.
    const uint64_t imageLength = f[4] > 0 ? uint64_t(f[4]) : uint64_t(f[0]);
    const uint64_t maskLength = f[5] > 0 ? uint64_t(f[5]) : uint64_t(f[1]);
    if (fixed + imageLength + maskLength > length) Damaged();
    m_imageResolution = resolution;
    m_legacyPatternRect = UCRect(r[0], r[1], r[2], r[3]);
    SetLegacyPatternFields(f);
    m_patternImagePos = ar.GetPosition();
    m_maskPos = m_patternImagePos + uint32_t(imageLength);
  }
  ar.Seek(static_cast<int32_t>(start + length), 0);
  return length + 4;
}

// ---- lazy reading

int QVTone::OpenLazy(UCArchiveFile &ar, uint32_t position) const {
  // On success the archive is left open at the position and the caller has to close it. A tone
  // without a path, or whose file has gone, gives 0 and no exception.
  UCFilePath path;
  if (!GetDocumentFilePath(path) || !path.IsExistence()) return 0;
  ar.Init(UCARCHIVE_LOAD | (GetEndianMode(1) == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN),
          UCARCHIVE_CACHESIZE);
  ar.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  ar.Seek(static_cast<int32_t>(position), 0);
  return 1;
}

namespace {

// n bytes at the archive's position into out; 0 when the archive cannot give them.
int ReadBytes(UCArchive &ar, UCHandle &out, int32_t n) {
  // A negative n turns into a huge unsigned value and is refused here too.
  if (uint64_t(n) > Remaining(ar)) return 0;
  UCHandle data;
  // At least one byte is allocated, so that a read of 0 bytes still has a block. The result is
  // handed to out only after the read, so a failing read leaves out as it was.
  data.Alloc(static_cast<DWORD>(std::max(n, 1)));
  ar.Read(data.Lock(), static_cast<uint32_t>(n));
  data.Unlock();
  out.Attach(data.Detach(), static_cast<DWORD>(n));
  return 1;
}

int ReadBlock(UCArchiveFile &ar, UCHandle &out, int32_t n) {
  const int read = ReadBytes(ar, out, n);
  ar.FileClose();
  return read;
}

}  // namespace

int QVTone::ReadJPEG() {
  // Data already held are used again, so the file is opened only for the first call. Without a
  // position or size there is nothing to fetch, and the answer is 0.
  if (m_jpegData.IsValid()) return 1;
  if (m_jpegPos == 0 || m_jpegSize <= 0) return 0;
  UCArchiveFile ar(UCARCHIVE_LOAD, 0);
  if (!OpenLazy(ar, m_jpegPos)) return 0;
  return ReadBlock(ar, m_jpegData, m_jpegSize);
}

int QVTone::ReadJPEGThumbnail() {
  if (m_jpegThumbData.IsValid()) return 1;
  if (m_jpegThumbPos == 0 || m_jpegThumbSize <= 0) return 0;
  UCArchiveFile ar(UCARCHIVE_LOAD, 0);
  if (!OpenLazy(ar, m_jpegThumbPos)) return 0;
  return ReadBlock(ar, m_jpegThumbData, m_jpegThumbSize);
}

int QVTone::ReadThumbnail(UCHandle &out) {
  if (m_thumbnailPos == 0 || m_thumbnailSize <= 0) return 0;
  UCArchiveFile ar(UCARCHIVE_LOAD, 0);
  if (!OpenLazy(ar, m_thumbnailPos)) return 0;
  return ReadBlock(ar, out, m_thumbnailSize);
}

UCVOffscreen *QVTone::ReadLegacyPattern(int mask, IUCAbort *abort) {
  // The fields lie in pairs, so mask 0 picks the image's entries and mask 1 the mask's, in the
  // order the pattern record stores them.
  const int32_t bytes = m_legacyFields[mask], bits = m_legacyFields[2 + mask], packed = m_legacyFields[4 + mask];
  const uint32_t position = mask ? m_maskPos : m_patternImagePos;
  const UCRect &r = m_legacyPatternRect;
  if (position == 0 || bits == 0 || r.right == 0 || r.bottom == 0 || !PatternBitCount(bits)) return nullptr;
  const int width = r.Width(), height = r.Height();
  const uint64_t stride = PatternStride(width, bits);
  if (width <= 0 || height <= 0 || uint64_t(bytes) < stride * uint64_t(height)) return nullptr;

  UCArchiveFile ar(UCARCHIVE_LOAD, 0);
  if (!OpenLazy(ar, position)) return nullptr;
  const uint32_t stored = packed > 0 ? uint32_t(packed) : uint32_t(bytes);
  if (stored > Remaining(ar)) return nullptr;
  std::vector<unsigned char> data(bytes);
  if (packed > 0) {
    // The stored stream lacks the length word the inflater expects in front of it.
    std::vector<unsigned char> block(size_t(stored) + 4);
    for (int i = 0; i < 4; ++i) block[size_t(i)] = static_cast<unsigned char>(stored >> (8 * i));
    ar.Read(block.data() + 4, stored);
    UCZLib().Decompress(block.data(), data.data(), uint32_t(bytes), 0);
  } else {
    ar.Read(data.data(), stored);
  }
  ar.FileClose();

  // Owned until the last line, so a cancel or an early return in the copy below also deletes the
  // partly filled image.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(bits),
                                                                 UCVOffscreen::DeleteOffscreen);
  if (!image) return nullptr;
  image->Create(ucGetVirtualMemory(), width, height, m_imageResolution);
  {
    UCVOffscreenAutoLock lock(image.get(), 1);
    // The image hands out its pixels block by block, so each row is copied in pieces that end at
    // block borders. The abort is asked once per block; its exception becomes a null result in
    // GuardedRead.
    for (int top = 0; top < height; top += UCVOffscreen::kBlockSize)
      for (int left = 0; left < width; left += UCVOffscreen::kBlockSize) {
        if (abort && abort->IsAbort()) ucThrowError(UC_ERR_CANCEL);
        const int w = std::min(UCVOffscreen::kBlockSize, width - left);
        const int h = std::min(UCVOffscreen::kBlockSize, height - top);
        // The bytes of one row within this block, padded to 4 like the stored rows. If 40 pixels
        // at 1 bit fall in one block, n is 8 and row 1 is copied from byte 8. The padding may
        // exceed the block's own row, hence the smaller of the two in the copy.
        const uint64_t n = (uint64_t(w) * bits + 31) / 32 * 4;
        const uint64_t from = uint64_t(left) * bits / 8;
        for (int i = 0; i < h; ++i) {
          const uint64_t at = uint64_t(top + i) * stride + from;
          if (at + n > data.size()) return nullptr;
          int count = 0;
          unsigned char *row = image->GetSpan(left, top + i, count);
          if (!row) continue;
          std::memcpy(row, data.data() + at, std::min<uint64_t>(n, uint64_t(image->GetBlockRowBytes())));
        }
      }
  }
  return image.release();
}

namespace {

// Runs one pattern read: a cancel answers null, other failures pass on; a partial image never stays.
template <class F>
UCVOffscreen *GuardedRead(F &&read) {
  try {
    return read();
  } catch (const UCException &e) {
    if (e.GetErrorCode() == UC_ERR_CANCEL) return nullptr;
    throw;
  }
}

}  // namespace

int QVTone::ReadPatternImage(IUCAbort *abort) {
  if (m_offImage) return 1;
  UCVOffscreen *image = GuardedRead([&]() -> UCVOffscreen * {
    if (IsVersion100Tone()) return ReadLegacyPattern(0, abort);
    // The image is stored in the tone only after a complete read. A cancelled read therefore
    // leaves the position intact, and a later call can try again.
    if (m_patternImagePos == 0) return nullptr;
    UCArchiveFile ar(UCARCHIVE_LOAD, 0);
    if (!OpenLazy(ar, m_patternImagePos)) return nullptr;
    UCVOffscreen *read = UCVOffscreen::Read(ar, abort);
    ar.FileClose();
    return read;
  });
  if (!image) return 0;
  m_offImage = image;
  return 1;
}

int QVTone::ReadPatternMask(IUCAbort *abort) {
  if (m_maskPattern) return 1;
  // In the current format having no mask counts as success. An older record without a usable mask
  // goes on to ReadLegacyPattern and ends with 0.
  if (!IsVersion100Tone() && m_maskPos == 0) return 1;
  UCVOffscreen *mask = GuardedRead([&]() -> UCVOffscreen * {
    if (IsVersion100Tone()) return ReadLegacyPattern(1, abort);
    UCArchiveFile ar(UCARCHIVE_LOAD, 0);
    if (!OpenLazy(ar, m_maskPos)) return nullptr;
    UCVOffscreen *read = UCVOffscreen::Read(ar, abort);
    ar.FileClose();
    return read;
  });
  if (!mask) return 0;
  m_maskPattern = mask;
  m_patternExtent = mask->GetRect();
  return 1;
}

int QVTone::ReadPatternImageAndMask(IUCAbort *abort) {
  if (!ReadPatternImage(abort)) return 0;
  // Only a 1-bit image needs its mask loaded here. If a mask is present, its rectangle decides the
  // extent, otherwise the image's.
  if (m_offImage->GetBitCount() == 1 && !ReadPatternMask(abort)) return 0;
  m_patternExtent = m_maskPattern ? m_maskPattern->GetRect() : m_offImage->GetRect();
  return 1;
}

// ---- holding the images

void QVTone::ForgetPositions() {
  // Position 0 makes the lazy readers answer at once without opening a file. The JPEG size stays,
  // because Write still needs it as the count for the data held in memory.
  m_jpegPos = m_jpegThumbPos = m_thumbnailPos = m_patternImagePos = m_maskPos = 0;
  m_thumbnailSize = 0;
}

// Loads what the tone still has in its file and then drops the positions, so that it no longer
// depends on that file. The load results are not looked at: an image that could not be read is out
// of reach afterwards.
void QVTone::HoldImages() {
  if (IsPatternTone()) {
    ReadPatternImage(nullptr);
    ReadPatternMask(nullptr);
    if (m_offImage) m_patternExtent = m_maskPattern ? m_maskPattern->GetRect() : m_offImage->GetRect();
  } else if (m_toneType == TONE_IMAGE || m_toneType == TONE_MOSAIC) {
    ReadJPEG();
    ReadJPEGThumbnail();
  }
  ForgetPositions();
}

// Does the work of HoldImages from an archive that is already open, taking the positions as places
// in that archive. Images already held are kept, and the archive's position is put back at the end
// so the caller can go on reading.
void QVTone::ReadImagesFrom(UCArchive &ar) {
  const uint32_t back = ar.GetPosition();
  auto image = [&](uint32_t position) -> UCVOffscreen * {
    if (position == 0) return nullptr;
    ar.Seek(static_cast<int32_t>(position), 0);
    return UCVOffscreen::Read(ar, nullptr);
  };
  auto bytes = [&](uint32_t position, int32_t n, UCHandle &out) {
    if (position == 0 || n <= 0 || out.IsValid()) return;
    ar.Seek(static_cast<int32_t>(position), 0);
    ReadBytes(ar, out, n);
  };
  // Older patterns are left out because their pixels are stored as bare rows, not as the stream
  // UCVOffscreen::Read expects. JPEG data are plain bytes in both formats and need no such
  // distinction.
  if (IsPatternTone() && !IsVersion100Tone()) {
    if (!m_offImage) m_offImage = image(m_patternImagePos);
    if (!m_maskPattern) m_maskPattern = image(m_maskPos);
    if (m_offImage) m_patternExtent = m_maskPattern ? m_maskPattern->GetRect() : m_offImage->GetRect();
  } else if (m_toneType == TONE_IMAGE || m_toneType == TONE_MOSAIC) {
    bytes(m_jpegPos, m_jpegSize, m_jpegData);
    bytes(m_jpegThumbPos, m_jpegThumbSize, m_jpegThumbData);
  }
  ar.Seek(static_cast<int32_t>(back), 0);
  ForgetPositions();
}
