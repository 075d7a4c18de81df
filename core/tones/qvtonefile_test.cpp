/*
 * Checks reading and writing of tones by saving sample tones and by feeding in byte sequences put
 * together by hand. The byte builder assembles sections or older records, the fixture stores them
 * in a test folder and opens them, and the outcome is either a tone to compare or an error code.
 * Round trips go from a sample tone through a saved file to a field-by-field comparison, which
 * also loads the images, so the file must still be there at that point. Refused input is expected
 * to give 0x2001000B for a bad format and 0x2001000C for a version that is too new.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/archive/ucarchivefile.h"
#include "common/archive/ucarchivemem.h"
#include "common/archive/uczlib.h"
#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucabort.h"
#include "core/documents/qvmain.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtone.h"
#include "platform/ulw/ulfile.h"

namespace qvtonefile_test {

// A missing image gives an empty list, so two absent masks compare equal while an absent and a
// present one do not.
std::vector<uint32_t> Pixels(UCVOffscreen *image) {
  std::vector<uint32_t> out;
  if (!image) return out;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) out.push_back(qvTestPixel(image, x, y));
  return out;
}

// The caller takes over the returned image; the tests hand it to SetPatternOffscreen.
UCVOffscreen *Painted(int bits, int w, int h, uint32_t seed) {
  UCVOffscreen *image = qvTestImage(bits, w, h, 600).release();
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      image->MoveCursor(x, y);
      // About a third of the pixels are 0 and the rest opaque colours. With seed 3 pixel (0, 0)
      // gives 3 % 3 = 0 and stays empty; with seed 5 it is set. Image and mask made with different
      // seeds therefore differ, and a mix-up of the two would show.
      image->SetColor((x * 7 + y * 13 + seed) % 3 ? 0xFF000000u | (x * 31 + seed) : 0u);
    }
  return image;
}

// Little-endian bytes of a hand-made file.
struct Bytes {
  std::vector<unsigned char> b;
  Bytes &u32(uint32_t v) {
    // Written byte by byte, so the file is the same on a machine of either byte order: 0x0200
    // becomes 00 02 00 00.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  Bytes &i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  Bytes &f64(double v) {
    uint64_t u;
    // Copies the bit pattern, so a NaN or an infinity arrives in the file unchanged.
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(u >> (8 * i)));
    return *this;
  }
  Bytes &raw(const void *p, size_t n) {
    b.insert(b.end(), static_cast<const unsigned char *>(p), static_cast<const unsigned char *>(p) + n);
    return *this;
  }
  // A text as the archive writes it: a 16-bit length, then the bytes.
  Bytes &str(const char *text) {
    const size_t n = std::strlen(text);
    b.push_back(static_cast<unsigned char>(n)), b.push_back(static_cast<unsigned char>(n >> 8));
    return raw(text, n);
  }
  Bytes &zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  // A record: type, body length, body.
  Bytes &record(uint32_t type, const Bytes &body) { return u32(type).u32(uint32_t(body.b.size())).raw(body.b.data(), body.b.size()); }
};

// An older file: version word, for major 6 and above the dropped word, the records' size, the records.
Bytes Legacy(uint32_t version, const Bytes &records) {
  Bytes f;
  f.u32(version);
  // The same condition as in Read100, which drops this word. The size after it counts type words,
  // length words and bodies, just as Read100 adds them up.
  if ((version >> 16) >= 6) f.u32(0);
  return f.u32(uint32_t(records.b.size())).raw(records.b.data(), records.b.size());
}

// The halftone record of an older file of that major version.
Bytes HalfTone100(int major, int type, const char *name = "old", int thumbnail = 0) {
  Bytes r;
  const int32_t n = int32_t(std::strlen(name));
  // Three lengths come first, none counting a terminator: the 2 stands for "ab", which takes 3
  // bytes with its zero, and the name likewise takes n + 1.
  r.i32(2).i32(n).i32(thumbnail).raw("ab", 3).raw(name, size_t(n) + 1).zeros(size_t(thumbnail));
  r.i32(type).i32(45).f64(85.0).i32(15).i32(3).i32(3).i32(4);
  // From here on come the fields that later majors added. For major 7 the reader drops both words,
  // so their values do not matter.
  if (major >= 5) r.i32(30);
  if (major >= 6) r.i32(0);
  if (major >= 7) r.i32(0).i32(0);
  if (major >= 8) r.i32(150).i32(7);
  return r;
}

// Reads a tone from bytes in memory, little-endian; the error code, 0 when it read.
int ReadMemory(QVTone &tone, const unsigned char *data, size_t n) {
  DWORD error = 0;
  // At least one byte is allocated, so the empty input has a block as well; the archive is still
  // told the true length n.
  ULHANDLE block = ulAlloc(std::max<size_t>(n, 1), 0, &error);
  if (n) std::memcpy(block, data, n);
  UCArchiveMem ar(UCARCHIVE_LOAD, 0);
  ar.Attach(block, static_cast<uint32_t>(n));
  // The order is set by hand because the sample files are saved little-endian, and no file opening
  // sets it here.
  ar.SetEndianMode(4);
  try {
    tone.Serialize(ar);
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

class Abort : public IUCAbort {
 public:
  // Cancels at the first question, so a read stops before its first block is copied.
  int IsAbort() override { return 1; }
};

class ToneFile : public ::testing::Test {
 protected:
  std::string Path(const char *name) const { return m_folder.Path() + "/" + name; }
  void Save(const Bytes &bytes, const std::string &path) const {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before anyone opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.b.data()), std::streamsize(bytes.b.size()));
  }
  // Opens a material file; the error code, 0 when it read.
  int Open(QVTone &tone, const std::string &path) const {
    UCFilePath file(path.c_str());
    try {
      tone.OnOpenDocument(file);
    } catch (const UCException &e) {
      return e.GetErrorCode();
    }
    // The lazy readers find the images through this path. It is set only after a successful read,
    // so a refused file leaves the tone without it.
    tone.SetDocumentFilePath(file);
    return 0;
  }
  int OpenBytes(QVTone &tone, const Bytes &bytes) const {
    // The same name is used each time, so a second call overwrites the file of the first. A tone
    // whose images are to be loaded later must not share a test with another such call, or needs a
    // file of its own.
    const std::string path = Path("made.tne");
    Save(bytes, path);
    return Open(tone, path);
  }

  UCTestFolder m_folder;
};

// Tones of every type with values away from the defaults.
QVTone Sample(int type, const std::string &jpeg) {
  QVTone t;
  // Type 1 goes out without a name, so that saving has to fill in the default.
  t.SetName(type == 1 ? "" : "named");
  t.SetDescription("about it");
  t.SetOrgItemPath(UCFilePath("/materials/tones/x.tne"));
  t.SetRepeatType(2);
  t.SetImageToneOptimize(1);
  t.SetViewType(2);
  t.SetDensity(55);
  t.SetLine(71.5);
  t.SetScreeningAngle(15);
  t.SetScreeningCheck(0);
  t.SetScreeningType(3);
  t.SetSpotColor(0x00123456);
  t.SetDefaultViewAngle(30);
  t.SetNoiseSize(120);
  t.SetNoiseDw(3);
  // A flag of 0 and 300 dpi differ from the 1 and 600 that the reader puts in for absent fields,
  // so these values can only come from the file.
  t.SetLineRevisionData(0, 300.0);
  switch (type) {
    case QVTone::TONE_GRADATION: {
      t.SetGradationType(2);
      t.SetRepeatSize(2.5);
      t.SetRepeatLineCount(40);
      t.SetCircleFlatness(60.0);
      const tagPOINT points[3] = {{0, 10}, {128, 200}, {255, 30}};
      t.SetCtrlPoint(points, 3);
      break;
    }
    case QVTone::TONE_IMAGE:
    case QVTone::TONE_MOSAIC:
      t.SetJPEGFilePath(UCFilePath(jpeg.c_str()));
      t.SetImageContrast(12);
      t.SetImageBrightness(-7);
      break;
    case QVTone::TONE_PATTERN:
      // Both are 1 bit and 40 x 20, the size that the comparison expects as the pattern's extent.
      t.SetPatternOffscreen(Painted(1, 40, 20, 3), Painted(1, 40, 20, 5));
      t.SetImageResolution(150.0);
      break;
    default:
      break;
  }
  // Set last, so that the requested type stands after the setters above; image and mosaic, for
  // example, go through the same ones.
  t.SetToneType(type);
  return t;
}

// The second tone is not const because its images are loaded on the way. It must have a document
// path by then, and its file must still hold the images.
void ExpectSameTone(const QVTone &a, QVTone &b) {
  EXPECT_EQ(std::string(a.GetName().GetStr()), b.GetName().GetStr());
  EXPECT_EQ(std::string(a.GetDescription().GetStr()), b.GetDescription().GetStr());
  EXPECT_EQ(a.GetToneType(), b.GetToneType());
  EXPECT_EQ(a.GetRepeatType(), b.GetRepeatType());
  EXPECT_EQ(a.GetImageToneOptimize(), b.GetImageToneOptimize());
  UCString pa, pb;
  a.GetOrgItemPath().GetFullPath(pa), b.GetOrgItemPath().GetFullPath(pb);
  EXPECT_EQ(std::string(pa.GetStr()), pb.GetStr());
  // A pattern's section has no halftone fields, so the comparison ends in this branch; the skipped
  // values are not expected to survive.
  if (a.IsPatternTone()) {
    EXPECT_EQ(a.GetDefaultViewAngle(), b.GetDefaultViewAngle());
    EXPECT_EQ(a.GetImageResolution(), b.GetImageResolution());
    EXPECT_EQ(b.GetOffImage(), nullptr) << "images wait until asked for";
    // A failed ASSERT leaves only this helper; the calling test carries on with its next step.
    ASSERT_TRUE(b.ReadPatternImageAndMask(nullptr));
    EXPECT_EQ(Pixels(a.GetOffImage()), Pixels(b.GetOffImage()));
    EXPECT_EQ(Pixels(a.GetMaskPattern()), Pixels(b.GetMaskPattern()));
    EXPECT_EQ(b.GetPatternExtent(), UCRect(0, 0, 40, 20));
    return;
  }
  EXPECT_EQ(a.GetViewType(), b.GetViewType());
  EXPECT_EQ(a.GetDensity(), b.GetDensity());
  EXPECT_EQ(a.GetLine(), b.GetLine());
  EXPECT_EQ(a.GetScreeningAngle(), b.GetScreeningAngle());
  EXPECT_EQ(a.IsScreeningCheck(), b.IsScreeningCheck());
  EXPECT_EQ(a.GetScreeningType(), b.GetScreeningType());
  EXPECT_EQ(a.GetSpotColor(), b.GetSpotColor());
  EXPECT_EQ(a.GetDefaultViewAngle(), b.GetDefaultViewAngle());
  EXPECT_EQ(a.GetNoiseSize(), b.GetNoiseSize());
  EXPECT_EQ(a.GetNoiseDw(), b.GetNoiseDw());
  EXPECT_EQ(a.IsLineRevision(), b.IsLineRevision());
  EXPECT_EQ(a.GetLineRevisionDpi(), b.GetLineRevisionDpi());
  if (a.GetToneType() == QVTone::TONE_GRADATION) {
    EXPECT_EQ(a.GetGradationType(), b.GetGradationType());
    EXPECT_EQ(a.GetRepeatSize(), b.GetRepeatSize());
    EXPECT_EQ(a.GetRepeatLineCount(), b.GetRepeatLineCount());
    EXPECT_EQ(a.GetCircleFlatness(), b.GetCircleFlatness());
    // The counts must agree before the loop asks the second tone for points by the first one's
    // count.
    ASSERT_EQ(a.GetCtrlPointCount(), b.GetCtrlPointCount());
    for (int i = 0; i < a.GetCtrlPointCount(); ++i) {
      EXPECT_EQ(a.GetCtrlPoint(i).x, b.GetCtrlPoint(i).x);
      EXPECT_EQ(a.GetCtrlPoint(i).y, b.GetCtrlPoint(i).y);
    }
  }
  if (a.GetToneType() == QVTone::TONE_IMAGE || a.GetToneType() == QVTone::TONE_MOSAIC) {
    EXPECT_EQ(std::string(a.GetOriginalImageName().GetStr()), b.GetOriginalImageName().GetStr());
    EXPECT_EQ(a.GetImageContrast(), b.GetImageContrast());
    EXPECT_EQ(a.GetImageBrightness(), b.GetImageBrightness());
    EXPECT_EQ(a.GetImageWidth(), b.GetImageWidth());
    EXPECT_EQ(a.GetJPEGSize(), b.GetJPEGSize());
    // Reading the tone notes only where the JPEG data lie. They must be absent here and arrive
    // with the call below.
    EXPECT_FALSE(b.GetJPEGData().IsValid());
    ASSERT_TRUE(b.ReadJPEG());
    // The sizes must match first, since the memcmp below runs over the first tone's size in both
    // blocks.
    ASSERT_EQ(b.GetJPEGData().GetMemSize(), a.GetJPEGData().GetMemSize());
    EXPECT_EQ(std::memcmp(static_cast<const unsigned char *>(a.GetJPEGData()),
                          static_cast<const unsigned char *>(b.GetJPEGData()), a.GetJPEGData().GetMemSize()),
              0);
    ASSERT_NE(b.GetJPEGThumbnail(), nullptr);
    EXPECT_EQ(b.GetJPEGThumbnail()->GetWidth(), 80);
  }
}

TEST_F(ToneFile, EveryTypeReadsBackFromItsMaterialFileAndInsideLayerFilesOfBothOrders) {
  const std::string jpeg = Path("photo.jpg");
  {
    QVTestImage source = qvTestImage(24, 64, 48, 600);
    // Half the picture is painted, so the JPEG holds an edge and is not one flat colour.
    source->RectFill(UCRect(0, 0, 32, 48), 0, 0x00202020u);
    qvOffscreenToJPEG(UCFilePath(jpeg.c_str()), 0, source.get(), 90);
  }
  for (int type : {1, 2, 3, 5, 6, 7}) {
    SCOPED_TRACE(type);
    QVTone made = Sample(type, jpeg);
    const std::string path = Path("tone.tne");
    UCFilePath file(path.c_str());
    // Saving comes before the comparison because it changes the tone as well: the default name is
    // stored in it at that point.
    made.OnSaveDocument(&file);
    if (type == 1) {
      EXPECT_EQ(std::string(made.GetName().GetStr()), "71.5L 55%") << "an empty name is filled in";
    }
    QVTone read;
    ASSERT_EQ(Open(read, path), 0);
    ExpectSameTone(made, read);
    EXPECT_FALSE(read.IsVersion100Tone());

    // Inside a layer file the tone takes the file's order and its positions lie in that file.
    for (uint32_t order : {4u, 8u}) {
      SCOPED_TRACE(order);
      QVMain main;
      // Both modes match the archives opened below. The lazy readers open the file again by
      // themselves and go by GetEndianMode, not by the archive that read the tone.
      main.m_readEndianMode = main.m_writeEndianMode = order;
      const std::string layerPath = Path("layer.bin");
      QVTone inner = Sample(type, jpeg);
      inner.SetUseToneLayer(1);
      {
        UCArchiveFile ar(UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), UCARCHIVE_CACHESIZE);
        ar.FileCreate(UCFilePath(layerPath.c_str()), 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
        // Two words in front move the tone to byte 8 of the file, so positions counted from the
        // tone's own start would fetch the wrong bytes.
        ar << int32_t(0x01020304) << int32_t(77);
        inner.Serialize(ar);
        // A marker behind the tone. Reading back 99 shows that the tone took exactly as many bytes
        // as it wrote.
        ar << int32_t(99);
        ar.FileClose();
      }
      QVTone back;
      // With this set, Read does not test the leading word for an older tone. It has to be set
      // before Serialize.
      back.SetUseToneLayer(1);
      UCArchiveFile ar(UCARCHIVE_LOAD | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), UCARCHIVE_CACHESIZE);
      ar.FileOpen(UCFilePath(layerPath.c_str()), static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
      int32_t head = 0, more = 0, tail = 0;
      ar >> head >> more;
      back.Serialize(ar);
      ar >> tail;
      ar.FileClose();
      EXPECT_EQ(tail, 99);
      back.SetDocumentFilePath(UCFilePath(layerPath.c_str()));
      ExpectSameTone(inner, back);
    }
  }
}

TEST_F(ToneFile, APatternWithOneStreamHasNoMaskAndCannotBeUsed) {
  QVTone made;
  made.SetPatternOffscreen(Painted(1, 16, 16, 1), nullptr);
  const std::string path = Path("nomask.tne");
  UCFilePath file(path.c_str());
  made.OnSaveDocument(&file);
  QVTone read;
  ASSERT_EQ(Open(read, path), 0);
  EXPECT_EQ(read.GetMaskPosition(), 0u);
  EXPECT_FALSE(read.CanUseTone());
  // Loading succeeds all the same: a mask position of 0 counts as nothing to load, and the extent
  // then comes from the image.
  ASSERT_TRUE(read.ReadPatternImageAndMask(nullptr));
  EXPECT_EQ(read.GetMaskPattern(), nullptr);
  EXPECT_EQ(read.GetPatternExtent(), UCRect(0, 0, 16, 16));
}

// A current-format file made by hand: the common section with its first `common` fields after name and
// type, the halftone section with `halftone` fields after noise dw.
Bytes Current(int common, int halftone, uint16_t version = 0x0200, uint32_t fileType = QVTONE_FILE_TYPE) {
  Bytes body;
  // A section is its length in bytes followed by the content; the length word does not count
  // itself.
  auto section = [](Bytes &out, const Bytes &in) { out.u32(uint32_t(in.b.size())).raw(in.b.data(), in.b.size()); };
  Bytes f;
  f.u32(fileType);
  f.b.push_back(static_cast<unsigned char>(version)), f.b.push_back(static_cast<unsigned char>(version >> 8));
  Bytes thumbs, dib;
  // The smallest thumbnail section: a count of 1 and one entry of size 0. With its length word it
  // takes 16 bytes, on which the offset used by the tone type case of the damage test depends.
  dib.i32(0);
  thumbs.i32(1);
  section(thumbs, dib);
  section(f, thumbs);
  Bytes c;
  c.str("nm").i32(1);
  // In the order of the optional fields: optimize flag 1, description, repeat type 4, path. The
  // empty strings only hold the places of the two numbers.
  const char *texts[] = {"", "kept?", "", "/x/y.tne"};
  for (int i = 0; i < common; ++i) {
    if (i == 0 || i == 2)
      c.i32(i == 0 ? 1 : 4);
    else
      c.str(texts[i]);
  }
  section(f, c);
  Bytes h;
  // The mandatory halftone fields, from view type 2 and density 40 to noise dw 0. The flag and the
  // dpi that may follow are 0 and 350, neither of them a default.
  h.i32(2).i32(40).f64(65.0).i32(20).i32(1).i32(2).u32(0xFF).i32(0).i32(100).i32(0);
  if (halftone >= 1) h.i32(0);
  if (halftone >= 2) h.f64(350.0);
  section(f, h);
  return f;
}

TEST_F(ToneFile, SectionsEndingEarlyGiveTheDefaults) {
  struct Case {
    int common, halftone;
    int optimize, repeat, revision;
    double dpi;
    const char *description, *org;
  } cases[] = {
      {4, 2, 1, 4, 0, 350.0, "kept?", "/x/y.tne"},
      {0, 2, 0, 1, 0, 350.0, "unchanged", ""},
      {2, 0, 1, 1, 1, 600.0, "kept?", ""},
      // A line revision of 0 without its dpi is turned back to 1.
      {3, 1, 1, 4, 1, 600.0, "kept?", ""},
  };
  for (const Case &c : cases) {
    // Shows both counts in one number: 31 is the case with three common fields and one halftone
    // field.
    SCOPED_TRACE(c.common * 10 + c.halftone);
    QVTone read;
    // The tone starts with values of its own, to tell fields that are reset from fields that are
    // left alone. Repeat type 3 must give way to the default 1 and the path to an empty one, while
    // the description stays.
    read.SetDescription("unchanged");
    read.SetOrgItemPath(UCFilePath("/before"));
    read.SetRepeatType(3);
    ASSERT_EQ(OpenBytes(read, Current(c.common, c.halftone)), 0);
    EXPECT_EQ(read.GetImageToneOptimize(), c.optimize);
    EXPECT_EQ(read.GetRepeatType(), c.repeat);
    EXPECT_EQ(read.IsLineRevision(), c.revision);
    EXPECT_EQ(read.GetLineRevisionDpi(), c.dpi);
    EXPECT_EQ(std::string(read.GetDescription().GetStr()), c.description);
    UCString org;
    read.GetOrgItemPath().GetFullPath(org);
    EXPECT_EQ(std::string(org.GetStr()), c.org);
    // The density lies in the section after the common one, so it also shows that a short common
    // section does not shift what follows.
    EXPECT_EQ(read.GetDensity(), 40);
  }
}

TEST_F(ToneFile, WrongTypesAndNewerVersionsAreRefused) {
  QVTone a, b, c;
  EXPECT_EQ(OpenBytes(a, Current(4, 2, 0x0200, 0x51565458)), 0x2001000B);
  // Only the upper byte of the version is decisive: 0x0300 is refused, while 0x02FF below passes.
  EXPECT_EQ(OpenBytes(b, Current(4, 2, 0x0300)), 0x2001000C);
  EXPECT_EQ(OpenBytes(c, Current(4, 2, 0x02FF)), 0) << "a newer minor version reads";
  QVTone d;
  // Major 9 lies outside the range that counts as older, so the file is judged as a current one
  // and fails on its type, not on its version.
  EXPECT_EQ(OpenBytes(d, Legacy(0x00090000, Bytes())), 0x2001000B) << "not an older file either";
  Bytes nine;
  nine.u32(0x00090000).u32(0).u32(0);
  const std::string path = Path("nine.bin");
  Save(nine, path);
  // Opened big-endian on purpose. In that order the first word would read as 0x00000900, major 0,
  // and give the format error; the version error expected below needs Read100 to switch to
  // little-endian.
  UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileOpen(UCFilePath(path.c_str()), static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  QVTone e;
  try {
    // Called directly because Serialize would not pass a version 9 on to the older reader.
    e.Read100(ar);
    ADD_FAILURE() << "read a newer older-format file";
  } catch (const UCException &x) {
    EXPECT_EQ(x.GetErrorCode(), 0x2001000C);
  }
  // Read100 left by exception, so this holds only if the byte order is restored during unwinding.
  EXPECT_EQ(ar.GetEndianMode(), 8u) << "the byte order comes back";
}

TEST_F(ToneFile, OlderRecordsReadByTheirMajorVersion) {
  QVTone five;
  ASSERT_EQ(OpenBytes(five, Legacy(0x00050000, Bytes().record(1, HalfTone100(5, 1, "five", 2760)))), 0);
  EXPECT_TRUE(five.IsVersion100Tone());
  EXPECT_EQ(std::string(five.GetName().GetStr()), "five");
  EXPECT_EQ(five.GetScreeningAngle(), 30);
  // The record has no such field, so the tone keeps the value it was created with; the noise size
  // below is the same case.
  EXPECT_EQ(five.IsScreeningCheck(), 1) << "version 5 has no screening check";
  EXPECT_EQ(five.GetNoiseSize(), 100);
  EXPECT_EQ(five.GetSpotColor(), 0x0000FFu);
  EXPECT_EQ(five.GetViewType(), 1) << "view type 4 reads as 1";
  EXPECT_EQ(five.GetLine(), 85.0);
  EXPECT_EQ(five.GetThumbnailSize(), 2760);
  // Version and total size, 8 bytes; type and length of the record, 8; three lengths, 12; "ab" and
  // "five" with their zeros, 3 and 5. The thumbnail starts at byte 36.
  EXPECT_EQ(five.GetThumbnailPosition(), 8u + 8 + 12 + 3 + 5);

  // Type 8 of length 12 counts 16 after its type word; unknown types are skipped by their length; a
  // gradation record of a halftone is passed over whole.
  Bytes points;
  // A count of 40 exceeds the 32 points allowed, so reading this record would fail. It passes only
  // because the tone is a halftone and the record is skipped.
  points.i32(40);
  for (int i = 0; i < 64; ++i) points.i32(i);
  points.i32(1).i32(2).i32(3).i32(4).f64(1.0).f64(2.0);
  const Bytes records = Bytes()
                            .record(8, Bytes().zeros(12))
                            .record(1, HalfTone100(8, 1))
                            .record(2, points)
                            .record(57, Bytes().zeros(5))
                            .record(4, Bytes().zeros(3));
  QVTone eight;
  ASSERT_EQ(OpenBytes(eight, Legacy(0x00080000, records)), 0);
  EXPECT_EQ(eight.GetNoiseSize(), 150);
  EXPECT_EQ(eight.GetNoiseDw(), 7);
  EXPECT_EQ(eight.IsScreeningCheck(), 0);
  // Still the new tone's own values: the gradation record with its count of 40 and line count of 1
  // has left nothing behind. The 3-byte JPEG record, too short to be read, was skipped in the same
  // way.
  EXPECT_EQ(eight.GetCtrlPointCount(), 2);
  EXPECT_EQ(eight.GetRepeatLineCount(), 80);
}

TEST_F(ToneFile, OlderGradationAndJPEGRecords) {
  Bytes grad;
  grad.i32(3);
  // All 32 slots are filled though only 3 are in use, because the fields behind them lie at a
  // fixed distance. Point 2 is (16, 253).
  for (int i = 0; i < 32; ++i) grad.i32(i * 8).i32(255 - i);
  grad.i32(70).i32(12).i32(2).i32(3).f64(4.5).f64(80.0);
  QVTone g;
  ASSERT_EQ(OpenBytes(g, Legacy(0x00060000, Bytes().record(1, HalfTone100(6, 2)).record(2, grad))), 0);
  EXPECT_EQ(g.GetCtrlPointCount(), 3);
  EXPECT_EQ(g.GetCtrlPoint(2).x, 16);
  EXPECT_EQ(g.GetCtrlPoint(2).y, 253);
  EXPECT_EQ(g.GetRepeatLineCount(), 70);
  EXPECT_EQ(g.GetScreeningAngle(), 12);
  EXPECT_EQ(g.GetRepeatType(), 3);
  EXPECT_EQ(g.GetCircleFlatness(), 80.0);

  // The JPEG data follow the fixed fields, the JPEG thumbnail follows the data; both load by position.
  Bytes jpeg;
  // The 6 and the 4 are the sizes of the two pieces at the end. The pieces differ in text and
  // length, so a wrong start for the thumbnail would show.
  jpeg.f64(200.0).i32(5).i32(64).i32(48).i32(1).i32(2).i32(6).i32(4).raw("JPEG!!", 6).raw("thmb", 4);
  QVTone image;
  const std::string path = Path("image.tne");
  Save(Legacy(0x00060000, Bytes().record(1, HalfTone100(6, 3)).record(4, jpeg)), path);
  ASSERT_EQ(Open(image, path), 0);
  EXPECT_EQ(image.GetImageWidth(), 64);
  EXPECT_EQ(image.GetJPEGSize(), 6);
  EXPECT_EQ(image.GetImageResolution(), 200.0);
  ASSERT_TRUE(image.ReadJPEG());
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(static_cast<const unsigned char *>(image.GetJPEGData())), 6), "JPEG!!");
  ASSERT_TRUE(image.ReadJPEGThumbnail());
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(static_cast<const unsigned char *>(image.GetJPEGThumbnailData())), 4), "thmb");

  // Without its file the data cannot come.
  QVTone gone;
  // Opened while the file exists and asked for data after it is removed. The lazy read then
  // answers false without an exception, and no data handle is left behind.
  ASSERT_EQ(Open(gone, path), 0);
  std::filesystem::remove(path);
  EXPECT_FALSE(gone.ReadJPEG());
  EXPECT_FALSE(gone.GetJPEGData().IsValid());
}

// The pattern record of a 1-bit 40 x 3 image, stored plain or packed, with a 1-bit mask.
Bytes PatternRecord(bool packed, int major, int32_t imageBytes = 24, int32_t bits = 1, int32_t right = 40) {
  // Rows of 40 pixels at 1 bit take 8 bytes, so 3 rows make 24. The parameters let a test spoil
  // one value at a time, such as an image size of 20, which is too small for those rows.
  std::vector<unsigned char> image(24), mask(24, 0xFF);
  for (int i = 0; i < 24; ++i) image[size_t(i)] = static_cast<unsigned char>(i * 37);
  Bytes r;
  r.f64(300.0).i32(0).i32(0).i32(right).i32(3).i32(imageBytes).i32(24).i32(bits).i32(1);
  std::vector<unsigned char> stored = image;
  if (packed) {
    void *block = nullptr;
    uint32_t size = 0;
    UCZLib().Compress(&block, image.data(), 24, &size, 0);
    // The compressor puts a 4-byte word in front of the stream. Older files store the stream
    // without it, so it is cut off here and ReadLegacyPattern has to put it back.
    stored.assign(static_cast<unsigned char *>(block) + 4, static_cast<unsigned char *>(block) + size);
    ulFreePtr(block);
  }
  // Only major 7 and above have the two packed sizes. The mask is stored plain in both variants,
  // so its packed size is 0.
  if (major >= 7) r.i32(packed ? int32_t(stored.size()) : 0).i32(0);
  return r.raw(stored.data(), stored.size()).raw(mask.data(), mask.size());
}

TEST_F(ToneFile, OlderPatternsLoadByPositionPlainOrPacked) {
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed);
    QVTone tone;
    const std::string path = Path("pattern.tne");
    Save(Legacy(0x00070000, Bytes().record(1, HalfTone100(7, 5)).record(22, PatternRecord(packed, 7))), path);
    ASSERT_EQ(Open(tone, path), 0);
    EXPECT_TRUE(tone.CanUseTone());
    EXPECT_EQ(tone.GetOffImage(), nullptr);
    ASSERT_TRUE(tone.ReadPatternImageAndMask(nullptr));
    UCVOffscreen *image = tone.GetOffImage();
    ASSERT_EQ(image->GetBitCount(), 1);
    EXPECT_EQ(image->GetWidth(), 40);
    EXPECT_EQ(image->GetResolution(), 300.0);
    // Rows are 8 bytes: byte 1 of row 1 is 9 * 37 = 0x4D, the first pixel in the high bit.
    UCVOffscreenAutoLock lock(image, 0);
    auto bit = [&](int x, int y) {
      image->MoveCursor(x, y);
      return int(image->Get1BitColor());
    };
    // 9 * 37 = 333, and cut to one byte that leaves 77, or 0x4D, in bits 01001101. Byte 1 of a row
    // holds pixels 8 to 15, which is why the test below starts at 8.
    const int expected[8] = {0, 1, 0, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bit(8 + i, 1) != 0, expected[i] != 0) << i;
    EXPECT_EQ(tone.GetPatternExtent(), UCRect(0, 0, 40, 3));
    ASSERT_NE(tone.GetMaskPattern(), nullptr);
  }
  // A cancelled read leaves no image.
  QVTone tone;
  ASSERT_EQ(OpenBytes(tone, Legacy(0x00070000, Bytes().record(1, HalfTone100(7, 5)).record(22, PatternRecord(false, 7)))), 0);
  Abort stop;
  // The cancel is raised as an exception inside the block loop and turned into a null image, so
  // the caller sees only a false result.
  EXPECT_FALSE(tone.ReadPatternImage(&stop));
  EXPECT_EQ(tone.GetOffImage(), nullptr);
}

TEST_F(ToneFile, ACancelledCurrentPatternReadKeepsNothing) {
  QVTone made;
  // An 8-bit image needs no mask, so the final read of both can succeed without one.
  made.SetPatternOffscreen(Painted(8, 300, 20, 1), nullptr);
  const std::string path = Path("big.tne");
  UCFilePath file(path.c_str());
  made.OnSaveDocument(&file);
  QVTone read;
  ASSERT_EQ(Open(read, path), 0);
  Abort stop;
  EXPECT_FALSE(read.ReadPatternImageAndMask(&stop));
  EXPECT_EQ(read.GetOffImage(), nullptr);
  // The cancelled attempt left the stored position in place, so the same tone can load its image
  // afterwards.
  EXPECT_TRUE(read.ReadPatternImageAndMask(nullptr));
}

TEST_F(ToneFile, DamagedRecordsAreRefused) {
  Bytes tooMany;  // 33 control points of a current gradation
  {
    Bytes g;
    g.i32(1).f64(5.0).i32(1).i32(80).f64(100.0).i32(33);
    for (int i = 0; i < 66; ++i) g.i32(i);
    QVTone t = Sample(2, "");
    const std::string path = Path("g.tne");
    UCFilePath file(path.c_str());
    t.OnSaveDocument(&file);
    std::ifstream in(path, std::ios::binary);
    tooMany.b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The gradation section is the file's last: replace it.
    const uint32_t old = 4 + 32 + 3 * 8;
    // Takes off the old section: 4 bytes of length, 32 of fixed fields and 3 points of 8 bytes, 60
    // in all. The new one has the same fixed fields but 33 points.
    tooMany.b.resize(tooMany.b.size() - old);
    tooMany.u32(uint32_t(g.b.size())).raw(g.b.data(), g.b.size());
  }
  Bytes badGradation;
  // 4 + 288 = 292 bytes is just the least length of an older gradation record, so the negative
  // count is what gets it refused, not its size.
  badGradation.i32(-1).zeros(288);
  Bytes jpegTooLong;
  // Claims 100 JPEG bytes with 10 present: 36 + 100 is more than the record's 46 bytes.
  jpegTooLong.f64(100.0).i32(0).i32(1).i32(1).i32(0).i32(0).i32(100).i32(0).zeros(10);
  const struct Case {
    const char *what;
    Bytes file;
  } cases[] = {
      {"33 current control points", tooMany},
      {"negative older control count", Legacy(0x00060000, Bytes().record(1, HalfTone100(6, 2)).record(2, badGradation))},
      {"halftone name past its record", [] {
         Bytes h = HalfTone100(6, 1);
         // Overwrites the second of the three lengths, that of the name. With 255 the record would
         // need 311 bytes but has 59.
         std::memcpy(h.b.data() + 4, "\xFF\x00\x00\x00", 4);
         return Legacy(0x00060000, Bytes().record(1, h));
       }()},
      {"JPEG bytes past the record", Legacy(0x00060000, Bytes().record(1, HalfTone100(6, 3)).record(4, jpegTooLong))},
      {"pattern bytes below stride x height", Legacy(0x00070000, Bytes().record(1, HalfTone100(7, 5)).record(22, PatternRecord(false, 7, 20)))},
      {"pattern bit count 3", Legacy(0x00070000, Bytes().record(1, HalfTone100(7, 5)).record(22, PatternRecord(false, 7, 24, 3)))},
      {"pattern rectangle turned over", Legacy(0x00070000, Bytes().record(1, HalfTone100(7, 5)).record(22, PatternRecord(false, 7, 24, 1, -4)))},
      {"record longer than the file", [] {
         Bytes r = Legacy(0x00060000, Bytes().record(9, Bytes().zeros(4)));
         // Byte 16 is the low byte of the record's length, after version, dropped word, total size
         // and type. It now claims 64 bytes where 4 follow.
         r.b[16] = 0x40;
         return r;
       }()},
      {"older tone type 9", Legacy(0x00060000, Bytes().record(1, HalfTone100(6, 9)))},
      {"tone type 9", [] {
         Bytes f = Current(4, 2);
         // 6 bytes of type and version, 16 of thumbnail section, 4 of section length and 4 of name
         // put the tone type at byte 30.
         f.b[30] = 9;  // after the version, the thumbnail section, the common section's length and the name
         return f;
       }()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QVTone tone;
    EXPECT_EQ(OpenBytes(tone, c.file), 0x2001000B);
  }
}

TEST_F(ToneFile, EveryShortenedFileIsRefused) {
  for (int type : {1, 2, 5}) {
    SCOPED_TRACE(type);
    QVTone made = Sample(type, "");
    const std::string path = Path("whole.tne");
    UCFilePath file(path.c_str());
    made.OnSaveDocument(&file);
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cuts at each length from 0 to one byte short, so the breaks fall inside length words, inside
    // fields and between sections alike. None of them may be read as a shorter but valid tone.
    for (size_t n = 0; n < whole.size(); ++n) {
      QVTone tone;
      EXPECT_NE(ReadMemory(tone, whole.data(), n), 0) << n;
    }
    // The uncut bytes must read by the same route, which shows that the refusals above come from
    // the cuts.
    QVTone tone;
    EXPECT_EQ(ReadMemory(tone, whole.data(), whole.size()), 0);
  }
}

TEST_F(ToneFile, NonFiniteRealsAreRefused) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *what;
    int type;
    // Changes one value of a good sample. Saving does not check for finite numbers, so the bad
    // value reaches the file and the refusal comes from the reader.
    std::function<void(QVTone &)> spoil;
  } cases[] = {
      {"circle flatness NaN", 2, [&](QVTone &t) { t.SetCircleFlatness(nan); }},
      {"repeat size infinite", 2, [&](QVTone &t) { t.SetRepeatSize(-inf); }},
      {"line NaN", 1, [&](QVTone &t) { t.SetLine(nan); }},
      {"line revision dpi infinite", 1, [&](QVTone &t) { t.SetLineRevisionData(0, inf); }},
      {"pattern resolution NaN", 5, [&](QVTone &t) { t.SetImageResolution(nan); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QVTone made = Sample(c.type, "");
    c.spoil(made);
    const std::string path = Path("spoilt.tne");
    UCFilePath file(path.c_str());
    made.OnSaveDocument(&file);
    QVTone read;
    EXPECT_EQ(Open(read, path), 0x2001000B);
  }
  Bytes gradation;
  // The older layout with its full table of 256 bytes, 292 in all. The length, the count of 2 and
  // the other fields are acceptable, which leaves the NaN in the last field as the cause.
  gradation.i32(2).zeros(256).i32(80).i32(0).i32(2).i32(1).f64(5.0).f64(nan);
  QVTone old;
  EXPECT_EQ(OpenBytes(old, Legacy(0x00060000, Bytes().record(1, HalfTone100(6, 2)).record(2, gradation))), 0x2001000B);
}

}  // namespace qvtonefile_test
