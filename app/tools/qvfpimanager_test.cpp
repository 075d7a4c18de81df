/*
 * Tests the preview fitting, the JPEG reading paths and the plug-in lookup. The reading tests
 * write a small JPEG of their own, then read it whole, damaged or cut through the module,
 * LoadPreviewImage or ReadPreviewJPEG. They share the process-wide virtual memory, which whichever
 * test runs first creates. Tests that go through LoadPreviewImage must also hang their plug-in
 * manager on the main object and take it off again before the manager goes away.
 */
#include "app/tools/qvfpimanager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/image/ucvoffscreen.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/render/qvimageconvert.h"
#include "jpegutility/codec/testsupport/jpegstreams.h"

namespace qvfpimanager_test {

namespace {

using Bytes = std::vector<unsigned char>;

void Body();

// The last two cases carry the edge conditions. 30 x 30 into 20 x 10 scales by height to 10 x 10
// and leaves 5 at the left. 3 x 2 into 10 x 10 gives a height of 6.67, which must round to 7, and
// a top of 10 - 17 / 2 = 2.
TEST(PreviewImage, KeepAspectGeometry) {
  struct Case {
    int iw, ih, tw, th;
    int left, top, w, h;
  } cases[] = {{40, 20, 30, 30, 0, 8, 30, 15}, {20, 40, 30, 30, 8, 0, 15, 30}, {30, 30, 20, 10, 5, 0, 10, 10},
               {3, 2, 10, 10, 0, 2, 10, 7}};
  for (const Case &c : cases) {
    int left, top, w, h;
    PreviewFitRect(left, top, w, h, c.iw, c.ih, c.tw, c.th);
    EXPECT_EQ(left, c.left) << c.iw << "x" << c.ih;
    EXPECT_EQ(top, c.top) << c.iw << "x" << c.ih;
    EXPECT_EQ(w, c.w) << c.iw << "x" << c.ih;
    EXPECT_EQ(h, c.h) << c.iw << "x" << c.ih;
  }
}

// The work sits in Body so that an exception escaping from it is reported with its error code.
TEST(PreviewImage, LoadsThroughTheJPEGModule) {
  try {
    Body();
  } catch (const UCException &e) {
    FAIL() << "error " << e.GetErrorCode();
  }
}

void Body() {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  QVTestMain main;
  // The process id keeps test runs at the same time from sharing files.
  const std::string base = "/tmp/qv_preview_" + std::to_string(getpid());
  const UCFilePath jpg((base + ".jpg").c_str()), other((base + ".png").c_str()), broken((base + "_bad.jpg").c_str());
  // Must come before the manager is set below: it covers the lookup with no manager at all.
  EXPECT_EQ(LoadPreviewImage(jpg, 0, 0, 0, 0, 1, nullptr), nullptr) << "no plug-in manager";
  QVFPIManager plugins;
  plugins.AddModule(QVFPICreateJPEGModule());
  main->m_fpiManager = &plugins;

  UCVOffscreen *source = UCVOffscreen::CreateOffscreen(24);
  source->Create(ucGetVirtualMemory(), 40, 20, 600);
  source->RectFill(UCRect(0, 0, 40, 20), 0, 0x000000);
  qvOffscreenToJPEG(jpg, 0, source, 90);
  UCVOffscreen::DeleteOffscreen(source);

  ASSERT_TRUE(plugins.GetFPIModule(jpg, 1));
  // Reads the file without the preview code first, so a bad write or decoder shows up here and not
  // as a fitting failure.
  UCVOffscreen *direct = qvJPEGToOffscreen(jpg, -1, nullptr);
  ASSERT_TRUE(direct) << "written image reads back";
  UCVOffscreen::DeleteOffscreen(direct);
  // With all sizes 0 the target equals the picture, which takes the path that returns it unscaled.
  UCVOffscreen *same = LoadPreviewImage(jpg, 0, 0, 0, 0, 1, nullptr);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->GetWidth(), 40);
  EXPECT_EQ(same->GetHeight(), 20);
  UCVOffscreen::DeleteOffscreen(same);

  // The offscreen has the full target size even though the picture fills only 30 x 15 of it.
  UCVOffscreen *fitted = LoadPreviewImage(jpg, 30, 30, 0, 0, 1, nullptr);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->GetWidth(), 30);
  EXPECT_EQ(fitted->GetHeight(), 30);
  UCVOffscreen::DeleteOffscreen(fitted);

  // Width 100 is capped to 25; height 0 first becomes the picture's 20 and is then capped to 10.
  UCVOffscreen *capped = LoadPreviewImage(jpg, 100, 0, 25, 10, 0, nullptr);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->GetWidth(), 25);
  EXPECT_EQ(capped->GetHeight(), 10);
  UCVOffscreen::DeleteOffscreen(capped);

  // The temporary stream closes the file at the end of the statement, before the load opens it.
  // Only the JPEG module is registered, so the png name finds no reader.
  std::ofstream(static_cast<const char *>(other)) << "x";
  EXPECT_EQ(LoadPreviewImage(other, 0, 0, 0, 0, 1, nullptr), nullptr) << "nothing claims it";
  // The jpg name is enough for the module to claim the file; the content fails only in the
  // decoder, and that error has to pass through LoadPreviewImage.
  std::ofstream(static_cast<const char *>(broken)) << "not a jpeg at all";
  EXPECT_EQ(ucErrorOf([&] { LoadPreviewImage(broken, 10, 10, 0, 0, 1, nullptr); }), int(UC_ERR_FILE_FORMAT));
  // plugins is declared after main and so is destroyed first; without this, main would be left
  // pointing at a dead manager.
  main->m_fpiManager = nullptr;
  for (const UCFilePath *p : {&jpg, &other, &broken}) std::remove(static_cast<const char *>(*p));
}

// A file that cannot be opened gives an empty result, not an error.
Bytes Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces earlier content and closes the file on return, so one name can serve several cases in
// turn.
void Write(const std::string &path, const Bytes &b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

// Every path that reads an outside JPEG: the import and the variant icon raise the decoder's error for
// the person to see; a preview on the interface thread shows nothing; none takes long.
TEST(FilePlugIns, DamagedAndHugeDeclaredJpegsAreRefusedOnEveryPath) {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  QVTestMain main;
  QVFPIManager plugins;
  plugins.AddModule(QVFPICreateJPEGModule());
  main->m_fpiManager = &plugins;
  UCTestFolder dir;
  const std::string good = dir.Path() + "/good.jpg";
  {
    std::unique_ptr<UCVOffscreen> small(UCVOffscreen::CreateOffscreen(24));
    small->Create(ucGetVirtualMemory(), 16, 16, 600);
    small->RectFill(UCRect(0, 0, 16, 16), 0, 0x336699);
    qvOffscreenToJPEG(UCFilePath(good.c_str()), 0, small.get(), 90);
  }
  const Bytes valid = Read(good);
  Bytes headerOnly(valid);
  // Starts after the two bytes of the start marker and cuts in front of FF DA, the marker that
  // opens the scan. What remains is headers without picture data.
  for (size_t i = 2; i + 1 < headerOnly.size(); ++i)
    if (headerOnly[i] == 0xFF && headerOnly[i + 1] == 0xDA) {
      headerOnly.resize(i);
      break;
    }
  // Fails if no scan marker was found, since the headers-only case would then be the valid file.
  ASSERT_LT(headerOnly.size(), valid.size());
  struct Case {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"30000 x 30000 in a few hundred bytes", qvJpegDeclaring(valid, 30000, 30000)},
      {"cut before its scan", headerOnly},
      {"not a JPEG", Bytes{'t', 'e', 'x', 't'}},
  };
  QVFPIModule *jpeg = plugins.GetFPIModule(UCFilePath(good.c_str()), QVFPI_TYPE_READ);
  ASSERT_TRUE(jpeg);
  for (const Case &c : cases) {
    const std::string file = dir.Path() + "/bad.jpg";
    Write(file, c.bytes);
    const UCFilePath path(file.c_str());
    // Built without a limit, so the expected errors cannot come from the clock.
    QVImageReadAbort person;
    // The delete frees a picture that is returned against expectation.
    EXPECT_EQ(ucErrorOf([&] { delete jpeg->ReadImage(path, 600, &person); }), int(UC_ERR_FILE_FORMAT)) << c.what;
    EXPECT_EQ(ucErrorOf([&] { delete LoadPreviewImage(path, 0, 0, 128, 128, 1, &person); }), int(UC_ERR_FILE_FORMAT))
        << c.what;
    // The same bytes that raise an error on the two paths above must end as null here, because
    // this reader catches everything.
    EXPECT_EQ(ReadPreviewJPEG(path), nullptr) << c.what;
  }
  // Valid, but 12 s of decoding: more than a preview may take.
  const std::string slow = dir.Path() + "/slow.jpg";
  Write(slow, qvJpegDeclaring(qvJpegArithmetic(16, true), 12000, 12000));
  EXPECT_EQ(ReadPreviewJPEG(UCFilePath(slow.c_str())), nullptr);
  // A good file must still come through, which shows that the null results above are not simply
  // what the reader gives for everything.
  std::unique_ptr<UCVOffscreen> shown(ReadPreviewJPEG(UCFilePath(good.c_str())));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetWidth(), 16);
  main->m_fpiManager = nullptr;
}

// A JPEG cut inside its scan would come in as the top of its picture over made-up rows: it is refused
// as ended early, wherever it is cut.
TEST(FilePlugIns, AJpegCutInItsScanIsRefusedAsEndedEarly) {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  QVTestMain main;
  QVFPIManager plugins;
  plugins.AddModule(QVFPICreateJPEGModule());
  // The manager is not attached to main here, as the reads below call the module directly.
  UCTestFolder dir;
  const std::string whole = dir.Path() + "/whole.jpg";
  {
    std::unique_ptr<UCVOffscreen> picture(UCVOffscreen::CreateOffscreen(24));
    picture->Create(ucGetVirtualMemory(), 300, 300, 600);
    // Bands of changing colour, five rows in every ten, give the scan varied data for the cuts
    // below to land in.
    for (int y = 0; y < 300; y += 10) picture->RectFill(UCRect(0, y, 300, y + 5), 0, uint32_t(y * 0x10203));
    qvOffscreenToJPEG(UCFilePath(whole.c_str()), 0, picture.get(), 90);
  }
  const Bytes valid = Read(whole);
  QVFPIModule *jpeg = plugins.GetFPIModule(UCFilePath(whole.c_str()), QVFPI_TYPE_READ);
  ASSERT_TRUE(jpeg);
  // Reading the whole file first ties the failures in the loop to the cut alone.
  std::unique_ptr<UCVOffscreen> read(jpeg->ReadImage(UCFilePath(whole.c_str()), 600, nullptr));
  ASSERT_TRUE(read) << "the whole file reads";
  for (const size_t length : {valid.size() / 3, valid.size() / 2, valid.size() - 100}) {
    SCOPED_TRACE(length);
    const std::string file = dir.Path() + "/cut.jpg";
    Write(file, Bytes(valid.begin(), valid.begin() + long(length)));
    // Kept outside the lambda so that a partly decoded picture would be noticed by the check below
    // and then freed.
    UCVOffscreen *image = nullptr;
    // Keeps what the decoder prints out of the test output. Each capture has to be ended before
    // the next pass begins another.
    testing::internal::CaptureStderr();
    // A cut file has its own error, distinct from the format error expected for damaged ones.
    EXPECT_EQ(ucErrorOf([&] { image = jpeg->ReadImage(UCFilePath(file.c_str()), 600, nullptr); }),
              int(ERROR_HANDLE_EOF));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr);
    delete image;
  }
}

}  // namespace

namespace {

// The order in which modules are added matters, because both the index and the extension lookup go
// by it.
TEST(FilePlugIns, ModulesAreFoundByTypeMaskIndexAndExtension) {
  QVFPIManager plugins;
  auto *reader = new QVFPITestModule(QVFPI_TYPE_READ, {"png"});
  auto *writer = new QVFPITestModule(QVFPI_TYPE_WRITE, {"TIF", "tiff"});
  auto *both = new QVFPITestModule(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, {"bmp", "tif"});
  for (QVFPIModule *m : {static_cast<QVFPIModule *>(reader), static_cast<QVFPIModule *>(writer),
                         static_cast<QVFPIModule *>(both)})
    plugins.AddModule(m);
  // And the JPEG reader the program adds.
  plugins.AddModule(QVFPICreateJPEGModule());
  // A module must have all the bits of the mask: read and write together match only both, while
  // mask 0 matches all four.
  struct Count {
    uint32_t mask;
    int count;
  } counts[] = {{0, 4}, {QVFPI_TYPE_READ, 3}, {QVFPI_TYPE_WRITE, 2}, {QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, 1}};
  for (const Count &c : counts) EXPECT_EQ(plugins.GetFPICount(c.mask), c.count) << c.mask;
  // The index counts matching modules only. Among those that write, writer is 0 and both is 1, so
  // 2 is past the end.
  EXPECT_EQ(plugins.GetFPIModule(1, QVFPI_TYPE_WRITE), both);
  EXPECT_EQ(plugins.GetFPIModule(2, QVFPI_TYPE_WRITE), nullptr);

  // Two modules take tif: with mask 0 the one added first wins, while asking for a reader skips it
  // and finds both. Letter case is ignored, and a file merely named tif has no extension to match.
  struct Find {
    const char *path;
    uint32_t mask;
    QVFPIModule *module;
  } finds[] = {{"/p/a.tif", 0, writer},      {"/p/a.tif", QVFPI_TYPE_READ, both}, {"/p/a.PNG", 0, reader},
               {"/p/a.png", QVFPI_TYPE_WRITE, nullptr}, {"/p/a.xyz", 0, nullptr},    {"/p/tif", 0, nullptr}};
  for (const Find &f : finds) EXPECT_EQ(plugins.GetFPIModule(UCFilePath(f.path), f.mask), f.module) << f.path;
  EXPECT_TRUE(writer->HasExtension("tif"));
  // A null extension is a valid question, answered with no.
  EXPECT_FALSE(reader->HasExtension(nullptr));
}

}  // namespace

}  // namespace qvfpimanager_test
