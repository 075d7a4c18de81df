/*
 * Drives the image reader against two kinds of plug-in: a scripted one whose answers a test sets
 * beforehand, and the real TIFF module reading files that ImageMagick wrote. A test fills a
 * Script, calls the reader through the fixture, then looks at the image, the error code and what
 * the script recorded. The fixtures give each test its own folder and point the temporary folder
 * into it, so deletions can be checked on disk. Colour tests need real profiles configured first
 * and compare the converter with a transform built beside it. The last tests damage TIFF files and
 * check the alert's wording.
 */
#include "app/fileio/fpiimagereader.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/layerrecords.h"
#include "app/fileio/exportprogress.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/string/uccodepage.h"
#include "common/string/ucstring.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpimanager.h"
#include "core/plugins/qvfpiobjectbase.h"
#include "platform/icc/icccmm.h"
#include "platform/icc/testsupport/icctestprofiles.h"
#include "platform/ulw/ultext.h"

namespace {

namespace fs = std::filesystem;
using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// What the test plug-in's Open reports and how its steps answer; the steps it was called for.
struct Script {
  // 300 by 270 is larger than one 256-pixel block in both directions, so a default read also
  // covers the partial blocks at the right and bottom edges.
  int32_t width = 300, height = 270, bitCount = 8, colorMode = 0;
  double imageResolution = 200, fileResolution = 0;
  // Zero lets a step succeed; another value is returned as it stands, and the read and write steps
  // then leave before they touch the image or the file.
  int32_t openResult = 0, readResult = 0, writeResult = 0;
  // A file the Open names as the file's profile.
  std::string profile;
  // Every pixel the read gives: a 32-bit value, or the low byte for 8 bits.
  uint32_t pixel = 0x80;
  // The write calls the progress it was given once before answering.
  int stepProgress = 0;
  // Grows over all plug-in objects made for this script, so a test can prove that a step was not
  // reached.
  std::vector<std::string> calls;
  // A plain copy of the record, taken during a successful write. Its pointers belong to that call
  // and must not be followed afterwards; numbers and the profile path, which is an array inside
  // the record, stay readable.
  FILEPLUGINRECORD written{};
  std::string writtenName;
  int writtenBits = 0;
  uint32_t writtenPixel = 0;
};

// Holds only a reference to the script: what one object records is still there after it is gone,
// and a test can change the answers between two calls of the reader.
class ScriptObject final : public QVFPIObjectBase {
 public:
  explicit ScriptObject(Script &s) : m_s(s) {}
  // The comma operator stores the value first and then returns 0; the two methods below work the
  // same way.
  int32_t GetType(uint32_t *type) override { return *type = QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, 0; }
  int32_t GetCaption(char *caption) override { return std::snprintf(caption, QVFPI_TEXT_SIZE, "Script"), 0; }
  int32_t GetExtensions(char *list) override { return std::snprintf(list, QVFPI_TEXT_SIZE, "scr;tif"), 0; }
  int32_t GetFileType(uint32_t *, int32_t) override { return 0; }
  // The record is filled even when openResult is a failure, so a test of a failing Open also shows
  // that the reader goes by the result and not by the filled fields.
  int32_t Open(FILEPLUGINRECORD *r) override {
    m_s.calls.push_back("Open");
    r->width = m_s.width;
    r->height = m_s.height;
    r->bitCount = m_s.bitCount;
    r->colorMode = m_s.colorMode;
    r->imageResolution = m_s.imageResolution;
    r->fileResolution = m_s.fileResolution;
    r->imageCount = 1;
    std::snprintf(r->profilePath, sizeof r->profilePath, "%s", m_s.profile.c_str());
    return m_s.openResult;
  }
  int32_t ReadImage(FILEPLUGINRECORD *r) override {
    m_s.calls.push_back("ReadImage");
    // Leaves before the layer is used, so a scripted failure or cancel comes with no pixel
    // written.
    if (m_s.readResult) return m_s.readResult;
    IUCOffscreen *image = r->layer->GetOffscreen();
    image->Lock(1);
    for (int y = 0; y < image->GetHeight(); ++y) {
      image->MoveCursor(0, y);
      for (int x = 0; x < image->GetWidth(); ++x) {
        // The branch follows the depth of the image handed in, not the script's bitCount. Scripts
        // that get as far as this step use 8 or 32 bits; the one that reports 24 bits is only
        // opened.
        if (image->GetBitCount() == 32)
          image->Set32BitColor(m_s.pixel);
        else
          image->Set8BitColor(m_s.pixel & 0xFF);
        image->NextCursorX();
      }
    }
    image->Unlock();
    return 0;
  }
  // The order matters to the tests: progress first, then the scripted failure, then the recording
  // and the file. A throw from the progress or a failing result therefore leaves no file and keeps
  // the values of the previous write.
  int32_t WriteImage(FILEPLUGINRECORD *r) override {
    m_s.calls.push_back("WriteImage");
    if (m_s.stepProgress && r->progress) {
      r->progress->Create(1, "");
      r->progress->StepIt();
    }
    if (m_s.writeResult) return m_s.writeResult;
    m_s.written = *r;
    char name[80] = "";
    r->layer->GetName(name, sizeof name);
    m_s.writtenName = name;
    IUCOffscreen *image = r->layer->GetOffscreen();
    m_s.writtenBits = image->GetBitCount();
    image->Lock(0);
    // One pixel away from the corner stands for the whole image, so images written through the
    // script must be at least 2 by 2 and of one colour where the value is checked.
    image->MoveCursor(1, 1);
    m_s.writtenPixel = image->GetBitCount() == 32 ? image->Get32BitColor() : image->Get24BitColor();
    image->Unlock();
    // Puts a real file at the path, which lets the tests tell a finished write from a failed one
    // by the file's existence.
    std::ofstream(r->filePath) << "written";
    return 0;
  }

 private:
  Script &m_s;
};

class ScriptModule final : public QVFPIModule {
 public:
  // opens is a switch and not a countdown: with 0 the module refuses every time, with another
  // value it makes a new object at each request.
  explicit ScriptModule(Script &s, int opens = 1) : QVFPIModule(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, {"scr", "tif"}), m_s(s), m_opens(opens) {}

 protected:
  IQVFPIObject *CreateObject() override { return m_opens ? new ScriptObject(m_s) : nullptr; }

 private:
  Script &m_s;
  int m_opens;
};

// The virtual memory must have been created before this is called; the fixture's SetUp sees to
// that. The deleter is part of the Image type, so the image is freed by DeleteOffscreen on every
// way out of a test.
Image Make(int bits, int w, int h, double resolution = 600) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), w, h, resolution);
  return image;
}

// Takes and releases a read lock for each pixel, so it may not rely on a lock of the caller.
// Colour values come back with red in the low byte; a 32-bit CMYK image comes back as its packed
// inks.
uint32_t Pixel(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  switch (image->GetBitCount()) {
    case 8: return image->Get8BitColor();
    case 24: return image->Get24BitColor();
    default: return image->Get32BitColor();
  }
}

// Gives 0 when nothing was thrown, but also for a UCException that carries code 0, so a test that
// must tell these apart needs a second check, such as whether an image came back. Exceptions of
// other types pass through and fail the test.
int32_t ErrorOf(const std::function<void()> &work) {
  try {
    work();
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

// Counts what the write reports and can throw from its step, as the export's progress does.
class CountingProgress : public CFileExportProgress {
 public:
  CountingProgress() : CFileExportProgress(0, nullptr, nullptr, nullptr) {}
  int StepDone() override {
    ++steps;
    // Thrown after the count, so the failing step is included in steps. Code 0 makes it a failure
    // without an error code, the case in which Write answers 0 instead of raising.
    if (throwOnStep) ucThrowError(0);
    return CFileExportProgress::StepDone();
  }
  int CompleteSteps() override { return ++completed; }
  int ReportMessage(int code) override {
    messages.push_back(code);
    return 1;
  }
  // Keeps the announced number of steps; begun starts at -1, so a conversion that never announced
  // them differs from one that announced 0.
  int BeginSteps(int n) override { return begun = n, 1; }
  int steps = 0, completed = 0, begun = -1, throwOnStep = 0;
  std::vector<int> messages;
};

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The virtual memory outlives a single test: TearDown leaves it, and this check keeps the next
    // test from creating it a second time.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    // Process number and test name keep parallel runs apart. The path has to be worked out before
    // TMPDIR is changed below, because temp_directory_path reads that variable.
    folder = fs::temp_directory_path() /
             ("fpireader_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "tmp");
    const char *was = std::getenv("TMPDIR");
    // Copied into a string at once, since the pointer from getenv may no longer be valid after
    // setenv.
    oldTemp = was ? was : "";
    // From here on the temporary folder is folder/tmp, while the configured profiles lie one level
    // above it. The deletion test depends on this separation.
    setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    srgb = (folder / "srgb.icc").string();
    cmykProfile = (folder / "cmyk.icc").string();
    ASSERT_TRUE(icctest::WriteSrgb(srgb));
    ASSERT_TRUE(icctest::WriteCmyk(cmykProfile));
  }
  void TearDown() override {
    // An empty string stands for a variable that was not set. The old value is put back before the
    // folder goes, so no later code is pointed at a missing temporary folder.
    if (oldTemp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTemp.c_str(), 1);
    fs::remove_all(folder);
  }
  // Not part of SetUp, because several tests need the state without profiles. Tests also call it
  // again to undo a path they changed; it leaves the rendering intent alone, which they must reset
  // themselves.
  void UseProfiles() {
    main->m_rgbProfile = srgb.c_str();
    main->m_cmykProfile = cmykProfile.c_str();
  }
  UCFilePath File(const std::string &name) const { return UCFilePath((folder / name).c_str()); }
  // The request is copied out only after the read returned, so out stays untouched when the read
  // raises. No a.scr exists on disk; the scripted plug-in never looks at the path.
  Image Read(int bits = 0, READFILE_INFO *out = nullptr) {
    READFILE_INFO request;
    request.path = File("a.scr");
    request.bitCount = bits;
    UCVOffscreen *image = CFPIImageReader(&module).Read(request);
    if (out) *out = request;
    return Image(image, UCVOffscreen::DeleteOffscreen);
  }

  QVTestMain main;
  fs::path folder;
  std::string oldTemp, srgb, cmykProfile;
  // Must be declared before module, which is built from a reference to it and is destroyed first.
  Script script;
  ScriptModule module{script};
};

// Separates two values: the resolution the new image gets, and the one reported in the request.
// With -20 the image falls back to 96 while the request still says -20; with 0 and a file
// resolution of 300 both become 300.
TEST_F(Reader, TheNewImageTakesItsResolutionFromThePlugInOrTheRequest) {
  struct Case {
    double image, file, expected, reported;
  } cases[] = {
      {-1, 0, 600, -1},     // none: the request's default
      {0, 0, 96, 0},        // nothing usable
      {-20, 0, 96, -20},    // nothing usable either
      {0, 300, 300, 300},   // the file's resolution stands in
      {350, 72, 350, 350},  // the image's own wins
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.image);
    script.imageResolution = c.image;
    script.fileResolution = c.file;
    READFILE_INFO request;
    Image image = Read(0, &request);
    ASSERT_TRUE(image);
    EXPECT_DOUBLE_EQ(image->GetResolution(), c.expected);
    EXPECT_DOUBLE_EQ(request.resolutionRead, c.reported);
    EXPECT_EQ(request.colorModeRead, 0);
  }
}

// A request of 0 lets the reader choose, which gives 24 bits for CMYK, while -1 and 32 both give
// 32 bits.
TEST_F(Reader, ACmykFileReadsAsColourAtTheDepthAskedFor) {
  UseProfiles();
  script.bitCount = 32;
  script.colorMode = 6;
  script.pixel = 0;  // no ink
  struct Case {
    int asked, bits;
  } cases[] = {{0, 24}, {-1, 32}, {32, 32}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    READFILE_INFO request;
    Image image = Read(c.asked, &request);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBitCount(), c.bits);
    EXPECT_EQ(request.colorModeRead, 6);
    // The last pixel lies in the partial block at the bottom right (256 + 44 wide, 256 + 14 high),
    // so a conversion that stopped at whole blocks would show here. One level below 255 is allowed
    // for rounding in the profiles.
    const uint32_t p = Pixel(image.get(), 299, 269);
    for (int k = 0; k < 3; ++k) EXPECT_GE(int((p >> (8 * k)) & 0xFF), 254) << "paper reads as white";
    if (c.bits == 32) {
      EXPECT_EQ(p >> 24, 0xFFu) << "converted pixels are opaque";
    }
  }
}

TEST_F(Reader, WithoutProfilesTheInksAreInverted) {
  script.bitCount = 32;
  script.colorMode = 6;
  // The low byte is magenta, the next yellow, then black, and cyan is on top. With cyan 0 and the
  // other two at 255, inversion gives red 255, green 0 and blue 0, which is 0x0000FF; the 32-bit
  // image adds 0xFF as its top byte.
  script.pixel = 0x0000FFFF;  // magenta and yellow: red
  Image rgb = Read(0);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(Pixel(rgb.get(), 10, 10), 0x0000FFu);
  Image rgba = Read(32);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(Pixel(rgba.get(), 10, 10), 0xFF0000FFu);
}

TEST_F(Reader, AProfileWithoutItsFileOrAnIntentOutOfRangeFailsTheRead) {
  script.bitCount = 32;
  script.colorMode = 6;
  UseProfiles();
  // Rendering intents run from 0 to 3, so 4 is the first value past the end.
  main->m_renderingIntent = 4;
  EXPECT_EQ(ErrorOf([&] { Read(); }), QVFPI_RESULT_FAILED);
  // Put back to a valid intent, so that the second failure can only come from the missing profile
  // file.
  main->m_renderingIntent = 0;
  main->m_cmykProfile = (folder / "gone.icc").c_str();
  EXPECT_EQ(ErrorOf([&] { Read(); }), QVFPI_RESULT_FAILED);
}

TEST_F(Reader, OnlyAProfileTheReadLeftInTheTemporaryFolderIsDeleted) {
  UseProfiles();
  script.bitCount = 32;
  script.colorMode = 6;
  // A subfolder shows that a profile deeper inside the temporary folder counts as well. It is a
  // copy, because the reader is expected to delete it.
  const fs::path handed = folder / "tmp" / "sub" / "handed.icc";
  fs::create_directories(handed.parent_path());
  fs::copy_file(cmykProfile, handed);
  script.profile = handed.string();
  ASSERT_TRUE(Read());
  EXPECT_FALSE(fs::exists(handed));
  // A plug-in that names the configured profile as the file's own: the profile stays.
  script.profile = cmykProfile;
  ASSERT_TRUE(Read());
  EXPECT_TRUE(fs::exists(cmykProfile));
  // One outside the temporary folder stays too; one that is gone is passed over for the configured one.
  const fs::path outside = folder / "outside.icc";
  fs::copy_file(cmykProfile, outside);
  script.profile = outside.string();
  ASSERT_TRUE(Read());
  EXPECT_TRUE(fs::exists(outside));
  script.profile = (folder / "tmp" / "missing.icc").string();
  EXPECT_TRUE(Read());
}

// A cancel in either step shows as error 0 with no image, which is how it differs from a success;
// a code such as 13 or 5 reaches the caller unchanged. A module that gives no object is raised as
// a general failure.
TEST_F(Reader, CancelsGiveNoImageAndErrorsAreRaised) {
  struct Case {
    int32_t open, read, error;
  } cases[] = {
      {QVFPI_RESULT_CANCELLED, 0, 0},
      {0, QVFPI_RESULT_CANCELLED, 0},
      {0, 13, 13},
      {5, 0, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    script.openResult = c.open;
    script.readResult = c.read;
    Image image(nullptr, UCVOffscreen::DeleteOffscreen);
    EXPECT_EQ(ErrorOf([&] { image = Read(); }), c.error);
    EXPECT_FALSE(image);
  }
  Script none;
  ScriptModule refusing(none, 0);
  READFILE_INFO request;
  request.path = File("a.scr");
  EXPECT_EQ(ErrorOf([&] { CFPIImageReader(&refusing).Read(request); }), QVFPI_RESULT_FAILED);
}

TEST_F(Reader, FileInformationComesFromTheOpenAlone) {
  script.imageResolution = 0;
  script.fileResolution = 144;
  script.bitCount = 24;
  double resolution = 0;
  int w = 0, h = 0, bits = 0;
  ASSERT_EQ(CFPIImageReader(&module).ReadInfo(File("a.scr"), resolution, w, h, bits), 1);
  EXPECT_DOUBLE_EQ(resolution, 144);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 270);
  EXPECT_EQ(bits, 24);
  // ReadImage is missing from the list: asking for facts must not cost a read of the pixels.
  EXPECT_EQ(script.calls, std::vector<std::string>{"Open"});

  FILEPLUGINRECORD record{};
  EXPECT_EQ(CFPIImageReader(&module).GetFileInfo(File("a.scr"), nullptr, -1), 0);
  EXPECT_EQ(script.calls.size(), 1u) << "a null output never reaches the plug-in";
  ASSERT_EQ(CFPIImageReader(&module).GetFileInfo(File("a.scr"), &record, 0), 1);
  EXPECT_EQ(record.size, int32_t(sizeof record));
  EXPECT_DOUBLE_EQ(record.imageResolution, 144) << "the file's resolution fills in the image's";
  EXPECT_EQ(record.filePath, nullptr) << "no pointer into the finished call";
  EXPECT_EQ(record.app, nullptr);

  // The same failing Open has two outcomes: ReadInfo turns it into 0, GetFileInfo raises its code.
  script.openResult = 13;
  EXPECT_EQ(CFPIImageReader(&module).ReadInfo(File("a.scr"), resolution, w, h, bits), 0);
  EXPECT_EQ(ErrorOf([&] { CFPIImageReader(&module).GetFileInfo(File("a.scr"), &record, -1); }), 13);
  Script none;
  ScriptModule refusing(none, 0);
  EXPECT_EQ(CFPIImageReader(&refusing).ReadInfo(File("a.scr"), resolution, w, h, bits), 0);
}

// The first write gives no resolution and no layer flag: the image's own 350 is used, the count is
// 1 and the layer is named after the file without its extension. The second gives 400 and the
// flag, so the count becomes 0 and the file's name is not used.
TEST_F(Reader, AWriteHandsTheImageAndItsSettingsInTheRecord) {
  Image image = Make(24, 300, 260, 350);
  CountingProgress progress;
  const UCFilePath path = File("page0001.scr");
  ASSERT_EQ(CFPIImageReader(&module).Write(image.get(), path, 0, 0, 85, 2, 72, 0, &progress), 1);
  const FILEPLUGINRECORD &r = script.written;
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.height, 260);
  EXPECT_EQ(r.bitCount, 24);
  EXPECT_DOUBLE_EQ(r.fileResolution, 350) << "no resolution given: the image's";
  EXPECT_DOUBLE_EQ(r.imageResolution, 72);
  EXPECT_EQ(r.exportOption, 0);
  EXPECT_EQ(r.imageCount, 1);
  EXPECT_EQ(r.quality, 85);
  EXPECT_EQ(r.compression, 2);
  EXPECT_EQ(script.writtenName, "page0001");
  EXPECT_TRUE(path.IsExistence());
  EXPECT_EQ(progress.completed, 1) << "the steps are made whole at the end";

  ASSERT_EQ(CFPIImageReader(&module).Write(image.get(), path, 400, 1, 100, 0, 0, 0, nullptr), 1);
  EXPECT_DOUBLE_EQ(script.written.fileResolution, 400);
  EXPECT_EQ(script.written.exportOption, 1);
  EXPECT_EQ(script.written.imageCount, 0);
  EXPECT_NE(script.writtenName, "page0001") << "a layered write names its layer";
}

// CMYK output needs all three conditions at once, and each row after the first drops one of them.
// The extension is compared without regard to case, but it must be exactly tif: a.TIF converts,
// a.tiff does not.
TEST_F(Reader, OnlyATwentyFourBitImageToATifFileGoesOutAsCmyk) {
  UseProfiles();
  struct Case {
    const char *file;
    int bits, flag, cmyk;
  } cases[] = {
      {"a.TIF", 24, 1, 1},
      {"a.tif", 24, 0, 0},
      {"a.tiff", 24, 1, 0},
      {"a.tif", 32, 1, 0},
      {"a.scr", 24, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.bits));
    Image image = Make(c.bits, 40, 30);
    {
      // The inner scope ends this lock before Write runs and the plug-in locks the image it is
      // given.
      UCVOffscreenAutoLock lock(image.get(), 1);
      image->RectFill(UCRect(0, 0, 40, 30), 0, c.bits == 32 ? 0xFFFFFFFF : 0xFFFFFF);
    }
    ASSERT_EQ(CFPIImageReader(&module).Write(image.get(), File(c.file), 0, 0, 100, 0, 0, c.flag, nullptr), 1);
    EXPECT_EQ(script.written.colorMode == 6, c.cmyk == 1);
    EXPECT_EQ(script.writtenBits, c.cmyk ? 32 : c.bits);
    if (c.cmyk) {
      EXPECT_STREQ(script.written.profilePath, cmykProfile.c_str());
      EXPECT_EQ(script.written.bitCount, 32);
      EXPECT_LE(script.writtenPixel, 0x01010101u) << "white paper takes no ink";
    }
  }
}

// One image and path serve all cases, and no case before the end may leave the file behind, or the
// later existence checks would mean nothing. UseProfiles is left out on purpose for the CMYK case.
TEST_F(Reader, WriteFailuresCancelsAndMissingProfiles) {
  Image image = Make(24, 40, 30);
  const UCFilePath path = File("a.tif");
  script.writeResult = QVFPI_RESULT_CANCELLED;
  EXPECT_EQ(ErrorOf([&] { CFPIImageReader(&module).Write(image.get(), path, 0, 0, 100, 0, 0, 0, nullptr); }),
            QVFPI_USER_CANCEL);
  script.writeResult = 13;
  EXPECT_EQ(ErrorOf([&] { CFPIImageReader(&module).Write(image.get(), path, 0, 0, 100, 0, 0, 0, nullptr); }), 13);
  EXPECT_FALSE(path.IsExistence());
  // A failure without an error code answers 0, which the export takes as cancelled.
  script.writeResult = 0;
  script.stepProgress = 1;
  CountingProgress progress;
  progress.throwOnStep = 1;
  EXPECT_EQ(CFPIImageReader(&module).Write(image.get(), path, 0, 0, 100, 0, 0, 0, &progress), 0);
  EXPECT_FALSE(path.IsExistence());
  // CMYK asked for without profiles: nothing written, an error to show.
  script.stepProgress = 0;
  EXPECT_EQ(ErrorOf([&] { CFPIImageReader(&module).Write(image.get(), path, 0, 0, 100, 0, 0, 1, nullptr); }),
            QVFPI_RESULT_FAILED);
  EXPECT_FALSE(path.IsExistence());
  Script none;
  ScriptModule refusing(none, 0);
  EXPECT_EQ(ErrorOf([&] { CFPIImageReader(&refusing).Write(image.get(), path, 0, 0, 100, 0, 0, 0, nullptr); }),
            QVFPI_RESULT_FAILED);
}

// The engine's answer for one CMYK pixel, straight.
uint32_t Direct(const CIccCmm &cmm, const unsigned char inks[4]) {
  // The engine works on inks from 0 to 1. Input and output share the array, which is sized for the
  // four inks although only three colours come back.
  float v[4] = {inks[0] / 255.0f, inks[1] / 255.0f, inks[2] / 255.0f, inks[3] / 255.0f};
  cmm.Apply(v, v);
  uint32_t out = 0;
  // Clamped first, then rounded to the nearest level: 0.5 becomes 127.5 + 0.5 = 128. Red goes into
  // the low byte, the order Pixel returns.
  for (int k = 0; k < 3; ++k) out |= uint32_t(std::clamp(v[k], 0.0f, 1.0f) * 255.0f + 0.5f) << (8 * k);
  return out;
}

TEST_F(Reader, TheColourCacheNeverGivesOneColoursAnswerForAnother) {
  UseProfiles();
  // Runs of equal colours and cycles longer than the cache, across a block edge.
  const unsigned char colours[6][4] = {{0, 0, 0, 0},   {255, 0, 0, 0}, {0, 255, 0, 0},
                                       {0, 0, 255, 0}, {0, 0, 0, 255}, {40, 80, 120, 20}};
  const int pattern[] = {0, 0, 1, 1, 1, 2, 3, 4, 5, 0, 5, 4, 3, 2, 1, 0, 2, 2, 5, 1};
  constexpr int w = 300, h = 2;
  Image cmyk = Make(32, w, h);
  {
    UCVOffscreenAutoLock lock(cmyk.get(), 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The second row starts seven places further on: pixel (0, 1) takes pattern[7], colour 4,
        // pure black. So the sequence of colours differs from one row to the next.
        const unsigned char *c = colours[pattern[(x + y * 7) % 20]];
        cmyk->MoveCursor(x, y);
        // Packs cyan on top, then black, yellow and magenta. The last colour, {40, 80, 120, 20},
        // becomes 0x28147850.
        cmyk->Set32BitColor(uint32_t(c[0]) << 24 | uint32_t(c[3]) << 16 | uint32_t(c[2]) << 8 | c[1]);
      }
  }
  Image rgb = Make(24, w, h);
  ASSERT_EQ(CFPIImageReader::ConvertCMYKToRGB(rgb.get(), cmyk.get(), nullptr), FPICONVERT_DONE);
  // The reference uses the same profiles in the same order, CMYK in and sRGB out, and Begin only
  // after both are added. The comparison below is exact, so the converter's rounding has to agree
  // with Direct.
  CIccCmm cmm;
  ASSERT_EQ(cmm.AddXform(cmykProfile.c_str(), 0), 0);
  ASSERT_EQ(cmm.AddXform(srgb.c_str()), 0);
  ASSERT_EQ(cmm.Begin(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(Pixel(rgb.get(), x, y), Direct(cmm, colours[pattern[(x + y * 7) % 20]])) << x << "," << y;
}

// Each answer is provoked alone: no profile configured, a configured file that is gone, and then
// the refusals. Whatever one case changed is put back before the next, or an earlier cause would
// hide the one being tested.
TEST_F(Reader, TheConversionsAnswerWhyTheyCouldNotConvert) {
  Image cmyk = Make(32, 10, 10), rgb = Make(24, 10, 10);
  EXPECT_EQ(CFPIImageReader::ConvertCMYKToRGB(rgb.get(), cmyk.get(), nullptr), FPICONVERT_NO_PROFILE);
  EXPECT_EQ(CFPIImageReader::ConvertRGBToCMYK(cmyk.get(), rgb.get(), nullptr), FPICONVERT_NO_PROFILE);
  UseProfiles();
  main->m_rgbProfile = (folder / "gone.icc").c_str();
  EXPECT_EQ(CFPIImageReader::ConvertCMYKToRGB(rgb.get(), cmyk.get(), nullptr), FPICONVERT_PROFILE_MISSING);
  UseProfiles();
  main->m_renderingIntent = -1;
  EXPECT_EQ(CFPIImageReader::ConvertRGBToCMYK(cmyk.get(), rgb.get(), nullptr), FPICONVERT_REFUSED);
  main->m_renderingIntent = 0;
  const std::string junk = (folder / "junk.icc").string();
  // The unnamed stream is closed at the end of this statement, so the file is complete when the
  // conversion opens it.
  std::ofstream(junk) << "no profile";
  main->m_cmykProfile = junk.c_str();
  EXPECT_EQ(CFPIImageReader::ConvertRGBToCMYK(cmyk.get(), rgb.get(), nullptr), FPICONVERT_REFUSED);
  // An RGB profile in the CMYK place would make rows of the wrong width.
  UseProfiles();
  main->m_cmykProfile = main->m_rgbProfile;
  EXPECT_EQ(CFPIImageReader::ConvertRGBToCMYK(cmyk.get(), rgb.get(), nullptr), FPICONVERT_REFUSED);
  EXPECT_EQ(CFPIImageReader::ConvertCMYKToRGB(rgb.get(), cmyk.get(), nullptr), FPICONVERT_REFUSED);
}

TEST_F(Reader, RgbToCmykReportsItsBlocksAndPrintsUndrawnAreasAsPaper) {
  UseProfiles();
  // Three blocks: drawn red on the first, nothing on the other two.
  Image rgb = Make(24, 600, 10);
  {
    UCVOffscreenAutoLock lock(rgb.get(), 1);
    rgb->RectFill(UCRect(0, 0, 100, 10), 0, 0x0000FF);
  }
  // Takes a pixel position inside the block: 300 lies in the second one (256 to 511), 520 in the
  // third (512 to 599).
  rgb->DestroyBlock(300, 0);
  rgb->DestroyBlock(520, 0);
  Image cmyk = Make(32, 600, 10);
  CountingProgress progress;
  ASSERT_EQ(CFPIImageReader::ConvertRGBToCMYK(cmyk.get(), rgb.get(), &progress), FPICONVERT_DONE);
  EXPECT_EQ(progress.messages, std::vector<int>{6});
  // 600 pixels are 256 + 256 + 88, three blocks in one row. Undrawn blocks count as steps too, so
  // the progress reaches the number it announced.
  EXPECT_EQ(progress.begun, 3);
  EXPECT_EQ(progress.steps, 3);
  const uint32_t red = Pixel(cmyk.get(), 5, 5);
  EXPECT_GT(red & 0xFF, 200u) << "magenta";
  EXPECT_GT((red >> 8) & 0xFF, 200u) << "yellow";
  EXPECT_LE(Pixel(cmyk.get(), 400, 5), 0x01010101u) << "an undrawn area reads white and takes no ink";
}

TEST_F(Reader, ABlackPanelOfAColourPageTakesInkInTheCmykExport) {
  UseProfiles();
  // A colour page drawn black over a whole block and over the block at its right edge.
  Image rgb = Make(24, 600, 256);
  {
    UCVOffscreenAutoLock lock(rgb.get(), 1);
    // White goes first and the black panels over it; the later fill wins, so this order must stay.
    rgb->RectFill(UCRect(0, 0, 600, 256), 0, 0xFFFFFF);
    rgb->RectFill(UCRect(0, 0, 256, 256), 0, 0x000000);
    rgb->RectFill(UCRect(512, 0, 600, 256), 0, 0x000000);
  }
  Image cmyk = Make(32, 600, 256);
  ASSERT_EQ(CFPIImageReader::ConvertRGBToCMYK(cmyk.get(), rgb.get(), nullptr), FPICONVERT_DONE);
  // 5 and 250 lie in the full first block, 520 and 595 in the narrow last one. Black ink is the
  // third byte from the bottom, hence the shift by 16.
  for (const int x : {5, 250, 520, 595}) {
    SCOPED_TRACE(x);
    EXPECT_GT((Pixel(cmyk.get(), x, 100) >> 16) & 0xFF, 150u) << "the black panel printed without black ink";
  }
  EXPECT_LE(Pixel(cmyk.get(), 400, 100), 0x01010101u) << "the white paper takes ink";
}

TEST_F(Reader, ACancelledExportStopsTheConversion) {
  UseProfiles();
  // The job is cancelled while the conversion runs: the pause check raises the cancel.
  class Cancelling : public CountingProgress {
   public:
    void CheckPause() override {
      // Lets two checks pass and raises on the third. The image fits into a single block, so the
      // conversion has to check repeatedly even for one block.
      if (++checks == 3) ucThrowError(QVEXPORT_CANCELLED);
    }
    int checks = 0;
  } progress;
  Image rgb = Make(24, 40, 30), cmyk = Make(32, 40, 30);
  {
    UCVOffscreenAutoLock lock(rgb.get(), 1);
    rgb->RectFill(UCRect(0, 0, 40, 30), 0, 0x123456);
  }
  EXPECT_EQ(ErrorOf([&] { CFPIImageReader::ConvertRGBToCMYK(cmyk.get(), rgb.get(), &progress); }), QVEXPORT_CANCELLED);
  // Still 3: the conversion did not go on checking after the cancel was raised.
  EXPECT_EQ(progress.checks, 3);
}

// ---- TIFF files of another writer, read through the TIFF plug-in --------------------------------------

bool RunQuiet(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
std::string Convert() { return fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert"; }

// Runs the same reader on the real TIFF module, loaded through the plug-in manager from a folder
// of the test's own. The module pointer comes from the manager, so it is used only while plugins
// exists.
class TiffFiles : public Reader {
 protected:
  void SetUp() override {
    Reader::SetUp();
    fs::create_directories(folder / "PlugIn");
    fs::copy_file(QV_TIFF_MODULE, folder / "PlugIn" / "qvwTIFF.qsl");
    ASSERT_EQ(plugins.Initialize(UCFilePath((folder / "PlugIn").c_str())), 1);
    tiff = plugins.GetFPIModuleByExtention("tif", 0);
    ASSERT_NE(tiff, nullptr);
  }
  // Raw 8-bit samples of w x h in the given ImageMagick form, written as a TIFF.
  UCFilePath MakeTiff(const std::string &name, const std::string &form, int channels, const std::string &extra = "") {
    // Samples lie interleaved, row by row: with three channels, pixel (2, 1) starts at (1 * 300 +
    // 2) * 3 = 906.
    std::vector<unsigned char> raw(size_t(w * h * channels));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < channels; ++k) raw[size_t((y * w + x) * channels + k)] = Sample(x, y, k);
    const fs::path in = folder / (name + ".raw"), out = folder / (name + ".tif");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(raw.data()), std::streamsize(raw.size()));
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. When
    // the command fails, the path is still returned and the later read fails as well.
    EXPECT_TRUE(RunQuiet(Convert() + " -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 " + form + ":'" +
                    in.string() + "' " + extra + " -density 300 -units PixelsPerInch -compress lzw '" + out.string() +
                    "'"))
        << "ImageMagick wrote no " << name;
    return UCFilePath(out.c_str());
  }
  // Every position and channel has a predictable value: (10, 20) in channel 1 gives 30 + 100 + 60
  // = 190, and larger sums wrap at 256. A swapped channel or shifted row therefore shows up.
  static unsigned char Sample(int x, int y, int k) { return static_cast<unsigned char>((x * 3 + y * 5 + k * 60) % 256); }
  Image ReadTiff(const UCFilePath &path, int bits = 0) {
    READFILE_INFO request;
    request.path = path;
    request.bitCount = bits;
    return Image(CFPIImageReader(tiff).Read(request), UCVOffscreen::DeleteOffscreen);
  }
  // Looks through subfolders too, since the place where the plug-in puts its profile is not fixed
  // here.
  int ProfilesLeft() const {
    int n = 0;
    for (const auto &e : fs::recursive_directory_iterator(folder / "tmp")) n += e.path().extension() == ".icc";
    return n;
  }

  static constexpr int w = 300, h = 260;
  QVFPIManager plugins;
  QVFPIModule *tiff = nullptr;
};

TEST_F(TiffFiles, GreyAndRgbFilesReadAsWritten) {
  Image grey = ReadTiff(MakeTiff("grey", "gray", 1));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->GetBitCount(), 8);
  EXPECT_DOUBLE_EQ(grey->GetResolution(), 300);
  Image rgb = ReadTiff(MakeTiff("rgb", "rgb", 3));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->GetBitCount(), 24);
  // Mismatches are counted and checked once; an expectation for each of the 78,000 pixels could
  // flood the output.
  int off = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // 8-bit grey is ink density in memory; colour values carry red in the low byte.
      off += Pixel(grey.get(), x, y) != 255u - Sample(x, y, 0);
      off += Pixel(rgb.get(), x, y) != (uint32_t(Sample(x, y, 0)) | uint32_t(Sample(x, y, 1)) << 8 |
                                        uint32_t(Sample(x, y, 2)) << 16);
    }
  EXPECT_EQ(off, 0);
}

TEST_F(TiffFiles, ACmykFileWithAProfileReadsWithinALevelOfTheEngine) {
  UseProfiles();
  const UCFilePath path = MakeTiff("cmyk", "cmyk", 4, "-profile '" + cmykProfile + "'");
  {
    // Checks the premise first: without an embedded profile the read would use the configured one
    // and the test would pass without trying the handover. The data pointer belongs to libtiff and
    // is not freed here.
    TIFF *file = TIFFOpen(static_cast<const char *>(path), "r");
    ASSERT_TRUE(file);
    uint32_t size = 0;
    void *data = nullptr;
    EXPECT_EQ(TIFFGetField(file, TIFFTAG_ICCPROFILE, &size, &data), 1) << "the file carries its profile";
    EXPECT_EQ(uintmax_t(size), fs::file_size(cmykProfile));
    TIFFClose(file);
  }
  Image rgb = ReadTiff(path);
  ASSERT_TRUE(rgb);
  ASSERT_EQ(rgb->GetBitCount(), 24);
  EXPECT_EQ(ProfilesLeft(), 0) << "the profile the plug-in handed over is gone";

  cmsHPROFILE in = cmsOpenProfileFromFile(cmykProfile.c_str(), "r"), out = cmsOpenProfileFromFile(srgb.c_str(), "r");
  ASSERT_TRUE(in && out);
  // The reference comes straight from Little CMS, with 8-bit values on both sides and the
  // perceptual intent, so it shares no code with the reader's conversion.
  cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_CMYK_8, out, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  ASSERT_TRUE(t);
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char inks[4] = {Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2), Sample(x, y, 3)};
      unsigned char expected[3];
      cmsDoTransform(t, inks, expected, 1);
      const uint32_t p = Pixel(rgb.get(), x, y);
      // Keeps the largest difference of any channel; one level is accepted below, since the two
      // paths may round differently.
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int((p >> (8 * k)) & 0xFF) - int(expected[k])));
    }
  cmsDeleteTransform(t);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
  EXPECT_LE(worst, 1);
  EXPECT_TRUE(fs::exists(cmykProfile)) << "the configured profile stays";
}

}  // namespace

// A damaged file's alert names the file and says in words that it could not be read, in both languages.
TEST_F(TiffFiles, ADamagedFileIsRefusedWithWordsThatNameIt) {
  const UCFilePath whole = MakeTiff("whole", "gray", 1);
  std::ifstream in(static_cast<const char *>(whole), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1000u);
  uint32_t ifd = 0;
  // Bytes 4 to 7 of a TIFF header hold the offset of the first directory. They are copied in the
  // machine's own byte order, so the file must have been written in that order; the check below
  // stops the test if the offset makes no sense.
  std::memcpy(&ifd, bytes.data() + 4, 4);
  ASSERT_LT(ifd + 2u, bytes.size());
  struct Damage {
    const char *name;
    std::string bytes;
  } damages[] = {
      {"header_only", bytes.substr(0, 8)},
      {"cut_in_half", bytes.substr(0, bytes.size() / 2)},
      {"directory_past_the_end", [&] {
         std::string b = bytes;
         // Four equal bytes give the same offset in either byte order, 0x7F7F7F7F, about two
         // thousand million and far past the end of this file.
         b[4] = b[5] = b[6] = b[7] = '\x7F';
         return b;
       }()},
      {"flipped_directory", [&] {
         std::string b = bytes;
         // Inverts the entry count (2 bytes) and the first entries of 12 bytes each, but never
         // past the end of the data.
         for (size_t i = ifd; i < std::min(b.size(), size_t(ifd) + 40); ++i) b[i] = char(~b[i]);
         return b;
       }()},
  };
  for (const Damage &d : damages) {
    SCOPED_TRACE(d.name);
    const std::string name = std::string(d.name) + ".tif";
    std::ofstream(folder / name, std::ios::binary) << d.bytes;
    for (const WORD language : {LANG_ID_ENGLISH, LANG_ID_JAPANESE}) {
      // Set before the read and kept until the message is fetched, so the alert is built wholly in
      // the language under test.
      ulSetUILanguage(language);
      UCString message;
      try {
        ReadTiff(File(name));
        ADD_FAILURE() << "the damaged file was read";
      } catch (const UCException &e) {
        // A code of 0 would mean a failure without a reason, which is not enough for a damaged
        // file.
        EXPECT_NE(e.GetErrorCode(), 0);
        e.GetAlertMessage(message);
      }
      std::string words;
      // The message is in the program's ANSI code page and the expected text in UTF-8, so it is
      // converted before the comparison.
      ASSERT_TRUE(ucAnsiToUTF8(message, words));
      const std::string said = language == LANG_ID_ENGLISH ? name + " could not be read.\n" : name + " を読み込めませんでした。\n";
      // Only the first line is compared word for word. The reason after it depends on the kind of
      // damage, so the next check asks merely for more than ten further bytes.
      EXPECT_EQ(words.substr(0, said.size()), said) << words;
      EXPECT_GT(words.size(), said.size() + 10) << "no reason follows: " << words;
    }
  }
  // The language is a setting of the whole process; the tests that follow expect English again.
  ulSetUILanguage(LANG_ID_ENGLISH);
}
