/*
 * Drives the layered page export against a recording test plug-in and compares what arrives with
 * what the page holds. A test adds layers to a LayeredPage bottom first, adjusts its settings and
 * calls Write, which builds a request, runs WriteLayers and turns the records into short words;
 * Named then gives one record for closer checks. WriteOne and direct calls of CollectMaskLayers
 * reach single steps without the whole page. Records come bottom first too, so a set's end stands
 * before its members and its begin after them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/fileio/exportprogress.h"
#include "app/fileio/fileexportrender.h"
#include "app/fileio/testsupport/legacytypereader.h"
#include "app/materials/testsupport/programtexts.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvwritesettings.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/plugins/qvfpibuiltin.h"
#include "core/layers/qvunknownlayer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextlayer.h"
#include "core/text/qvtextword.h"

namespace {

namespace fs = std::filesystem;

// A page of 300 x 280 pixels at 600 dpi in colour, written through the layered test module.
struct LayeredPage {
  QVTestMain main;
  QVPageDocument page;
  QVWriteSettings settings;
  // Declared before holder, so that on destruction the holder goes first, while the module still
  // stands.
  QVFPITestModule module{QVFPI_TYPE_WRITE | QVFPI_TYPE_LAYERED, {"psd"}};
  QVFPIModuleHolder holder;
  fs::path temp;
  std::string oldTemp;

  // Colour mode 2 gives 32-bit images, and folders become sets down to depth 5 only with both
  // m_useLayerSet and m_layerClass at 1. The page spans four blocks of 256 pixels: columns 0-255
  // and 256-299, rows 0-255 and 256-279.
  explicit LayeredPage(int structure = 1) {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, 300, 280);
    page.GetPageInfo()->SetStructure(structure, 0);
    settings.m_details.m_area = 2;
    settings.m_details.m_colorMode = 2;
    settings.m_details.m_useLayerSet = 1;
    settings.m_details.m_layerClass = 1;
    // Taken from the old TMPDIR before setenv changes it. Process id and test name keep test
    // programs that run at the same time out of each other's folders.
    temp = fs::temp_directory_path() /
           ("layers_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(temp);
    fs::create_directories(temp);
    const char *was = std::getenv("TMPDIR");
    oldTemp = was ? was : "";
    setenv("TMPDIR", temp.c_str(), 1);
  }
  ~LayeredPage() {
    if (oldTemp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTemp.c_str(), 1);
    fs::remove_all(temp);
  }

  // Puts a layer above those added before, so members are added before their folder. A non-empty
  // ink replaces the layer's image with a page-sized 8-bit one filled inside that rectangle; a
  // layer that has no image ignores it.
  QVLayer *Add(uint32_t kind, const char *name, int indent, const UCRect &ink = UCRect()) {
    QVLayer *layer = qvAddLayer(page, kind, kind == QVKIND_RASTER_V3 ? 8 : 1, name, indent);
    if (!ink.IsRectEmpty() && layer->GetOffscreenImage()) {
      UCVOffscreen *image = qvNewTestImage(8, 300, 280, 600);
      {
        UCVOffscreenAutoLock lock(image, 1);
        image->RectFill(ink, 0, 0xFF000000);
      }
      UCVOffscreen::DeleteOffscreen(layer->GetOffscreenImage());
      layer->SetOffscreenImage(image);
    }
    page.GetLayerArray()->RefreshLowerStatus();
    return layer;
  }

  // A top-level frame folder named "frame" with one closed panel, not yet in the page's list.
  QVFrameFolderLayer *FrameFolder() {
    auto *frames = dynamic_cast<QVFrameFolderLayer *>(QVLayer::CreateLayer(QVKIND_FRAME_FOLDER, 0, &page, 0));
    if (!frames) return nullptr;
    frames->Create(300, 280, 2, 600, "frame");
    frames->SetName("frame");
    frames->GetRulerData()->ClearAllObjects();
    std::vector<UCPointD> panel;
    // Vertices count sixteenths of a pixel: 20 becomes 320 and 200 becomes 3200, so the panel lies
    // inside the first block.
    for (UCPointD v : {UCPointD(20, 20), UCPointD(200, 20), UCPointD(200, 200), UCPointD(20, 200)})
      panel.emplace_back(v.x * 16, v.y * 16);
    frames->AddRulerObject2(qvPanel(panel, 1, 16));
    frames->RefreshRulerImage();
    return frames;
  }

  // The request of a page written at 100 percent through the module's object.
  _EXPORT_RENDERINFO Request(int oneSide = 1, IConvertProgress *progress = nullptr) {
    module.records.clear();
    if (!holder.GetObject()) {
      EXPECT_EQ(module.Open(holder), 1);
    }
    const QVPageInfo &info = *page.GetPageInfo();
    const int ww = info.GetWidthAsPixel(), wh = info.GetHeightAsPixel();
    int w = 0, h = 0, flag = 0;
    CalcExportSize(&page, nullptr, nullptr, settings, oneSide ? 0 : EXPORTSPREAD_BOTH, ww, wh, 100, w, h, flag);
    outputWidth = w;
    outputHeight = h;
    _EXPORT_RENDERINFO request;
    request.outputWidth = w;
    request.outputHeight = h;
    request.workWidth = ww;
    request.workHeight = wh;
    request.memory = ucGetVirtualMemory();
    SetupExportRenderInfo(request, &page, nullptr, nullptr, settings, 1, &none, progress, 100, flag);
    // With neither side valid the wanted rectangle stays empty, the block count is 0 and
    // WriteLayers returns before it sends the background.
    if (empty) request.leftValid = request.rightValid = 0;
    record = FILEPLUGINRECORD{};
    record.size = sizeof record;
    record.fileResolution = fileResolution;
    // Stands for the count a worker announces. The background carries it unchanged; WriteLayers
    // then restarts the field at 1 and raises it after each record.
    record.imageCount = 9;
    request.layered = 1;
    request.pluginRecord = &record;
    request.pluginObject = holder.GetObject();
    return request;
  }

  // The records as short words: B background, L:name a layer, S:name a set begin, E a set end.
  std::vector<std::string> Write(int oneSide = 1, int job = 0, IConvertProgress *progress = nullptr) {
    _EXPORT_RENDERINFO request = Request(oneSide, progress);
    CFileExportRender render;
    render.Init(&page, nullptr, nullptr, job);
    EXPECT_EQ(render.WriteLayers(request), 0);
    std::vector<std::string> words;
    for (const QVFPITestRecord &r : module.records) {
      if (r.record.groupEnds)
        words.push_back("E");
      else if (r.record.groupBegins)
        words.push_back("S:" + r.name);
      else if (&r == &module.records.front())
        words.push_back("B");
      else
        words.push_back("L:" + r.name);
    }
    return words;
  }
  // Gives the first record of that name. When there is none it reports a failure and returns an
  // empty record, so the caller's checks still have something to read. The reference points into
  // module.records and holds only until the next Write or WriteOne, which clear them.
  const QVFPITestRecord &Named(const std::string &name) const {
    for (const QVFPITestRecord &r : module.records)
      if (r.name == name) return r;
    static QVFPITestRecord none;
    ADD_FAILURE() << "no record of " << name;
    return none;
  }

  // One entry of the layer list, inside a text frame or not; 1 when it gave a record.
  int WriteOne(QVLayer *layer, int inTextFrame) {
    // Calls WriteLayer alone, so no background is sent. The layer need not be in the page's list:
    // CollectMaskLayers returns early for one it does not find there.
    _EXPORT_RENDERINFO request = Request();
    CFileExportRender render;
    render.Init(&page, nullptr, nullptr, 0);
    return render.WriteLayer(layer, 0, 0, inTextFrame, request, 0);
  }

  UCVOffscreen *none = nullptr;
  FILEPLUGINRECORD record{};
  int outputWidth = 0, outputHeight = 0;
  int empty = 0;
  double fileResolution = 600;
};

using Words = std::vector<std::string>;
// Lies wholly in the first block, so a layer with this ink is trimmed to 256 x 256 from (0, 0).
const UCRect kInk(10, 10, 60, 40);

// The ink at indent 6 asks for six open sets but the limit is 5, so five ends go out before it. f5
// has indent 5, not below the limit, and is passed over; f4 to f0 each open a set and lower the
// depth to their own indent. With layer class 0 the limit is 1, which leaves one end and f0.
TEST(LayeredExport, FoldersBecomeSetsToTheirDepth) {
  // Five folders in a chain with a drawing at the bottom; a sixth folder below them is too deep.
  struct Case {
    const char *what;
    int layerClass;
    Words expected;
  } cases[] = {
      {"sets nest to depth 5", 1, {"B", "E", "E", "E", "E", "E", "L:ink", "S:f4", "S:f3", "S:f2", "S:f1", "S:f0"}},
      {"only top-level folders are sets", 0, {"B", "E", "L:ink", "S:f0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayeredPage p;
    p.settings.m_details.m_layerClass = c.layerClass;
    p.Add(QVKIND_RASTER_V3, "ink", 6, kInk);
    for (int indent = 5; indent >= 0; --indent) p.Add(QVKIND_FOLDER, ("f" + std::to_string(indent)).c_str(), indent);
    EXPECT_EQ(p.Write(), c.expected);
    // The counter rises with every record after the background.
    for (size_t i = 1; i < p.module.records.size(); ++i) EXPECT_EQ(p.module.records[i].record.imageCount, int32_t(i));
    EXPECT_EQ(p.module.records[0].record.imageCount, 9) << "the background keeps what the worker announced";
  }
}

// The blank drawing has no extent, but its kind is kept and cut to the first block; the text has
// none either and is dropped. The folder finds depth 0, sends an end to raise it to 1, then its
// begin.
TEST(LayeredExport, EmptyFoldersEmptyLayersAndPagesWithoutBlocks) {
  LayeredPage p;
  p.Add(QVKIND_RASTER_V3, "blank", 0);
  p.Add(QVKIND_FOLDER, "empty", 0);
  p.Add(QVKIND_TEXT, "no text", 0);
  EXPECT_EQ(p.Write(), (Words{"B", "L:blank", "E", "S:empty"})) << "an empty folder opens and closes its set";
  const QVFPITestRecord &blank = p.Named("blank");
  EXPECT_EQ(blank.imageWidth, 256) << "an empty drawing is one block";
  EXPECT_EQ(blank.imageHeight, 256);
  const QVFPITestRecord &background = p.module.records.front();
  EXPECT_EQ(background.imageWidth, p.outputWidth);
  EXPECT_EQ(background.record.visible, 1);
  EXPECT_EQ(background.opacity, 255);

  p.empty = 1;
  EXPECT_EQ(p.Write(), Words{}) << "no block in the output area: not even the background";
}

TEST(LayeredExport, NamesBlendClippingVisibilityAndPlace) {
  LayeredPage p;
  // 0x82 0xA0 is one double-byte character: after the 'a' the 64th byte would split one.
  std::string longName = "a";
  // 1 + 35 x 2 = 71 bytes. The cut keeps the 'a' and 31 characters, 63 bytes, since one more would
  // make 65.
  for (int i = 0; i < 35; ++i) longName += "\x82\xA0";
  QVLayer *inked = p.Add(QVKIND_RASTER_V3, longName.c_str(), 0, UCRect(270, 260, 290, 275));
  // The layer is rendered with blend 0 and transparency 256, while the record carries the mapped
  // blend mode and the opacity apart; hence the check below that both settings return.
  inked->SetBlendMode(0x201);
  inked->SetTransparency(128);
  p.Add(QVKIND_RASTER_V3, "under", 1, kInk);
  p.Add(QVKIND_RASTER_V3, "clipped", 1, kInk);
  auto *clip = dynamic_cast<QVFolderLayer *>(p.Add(QVKIND_FOLDER, "clip", 0));
  ASSERT_TRUE(clip);
  // A clipping folder sends neither a set nor a layer, and its members count one level less, so no
  // set end goes out before them.
  clip->SetClippingMask(1);
  auto *open = dynamic_cast<QVFolderLayer *>(p.Add(QVKIND_FOLDER, "open", 0));
  open->SetOpen(1);
  p.page.GetLayerArray()->RefreshLowerStatus();
  const Words words = p.Write();
  ASSERT_FALSE(words.empty());
  const QVFPITestRecord &cut = p.module.records[1];
  EXPECT_EQ(cut.name.size(), 63u) << "cut at 64 bytes in whole characters";
  EXPECT_EQ(cut.name, longName.substr(0, 63));
  EXPECT_EQ(cut.record.blendMode, 6);
  EXPECT_EQ(cut.opacity, 128);
  EXPECT_EQ(inked->GetTransparency(), 128) << "the layer's own settings come back after the render";
  EXPECT_EQ(inked->GetBlendMode(), 0x201u);
  // Trimmed to whole blocks: the block at (256, 256) only.
  EXPECT_EQ(cut.rect.left, 256);
  EXPECT_EQ(cut.rect.top, 256);
  EXPECT_EQ(cut.rect.right, 300);
  EXPECT_EQ(cut.rect.bottom, 280);
  EXPECT_EQ(p.Named("clipped").record.clipping, 1);
  EXPECT_EQ(p.Named("under").record.clipping, 0);
  for (const QVFPITestRecord &r : p.module.records)
    EXPECT_NE(r.name, "clip") << "a clipping folder is no set";
  const QVFPITestRecord &set = p.Named("open");
  EXPECT_EQ(set.record.layerProperty, 1) << "open in the palette";
  EXPECT_EQ(set.record.visible, 1);
  EXPECT_EQ(set.hasImage, 0);
}

TEST(LayeredExport, ASpreadIsJoinedIntoOutputCoordinates) {
  // With both sides asked for, the halves are copied from their finish rectangles to their output
  // places before trimming. The layer's rectangle is then in output coordinates already and is not
  // shifted again.
  LayeredPage p(2);
  p.Add(QVKIND_RASTER_V3, "ink", 0, UCRect(5, 5, 295, 275));
  p.Write(0);
  const QVFPITestRecord &ink = p.Named("ink");
  EXPECT_EQ(p.module.records.front().imageWidth, p.outputWidth);
  EXPECT_GE(ink.rect.left, 0);
  EXPECT_LE(ink.rect.right, p.outputWidth);
  EXPECT_LE(ink.rect.bottom, p.outputHeight);
  EXPECT_EQ(ink.rect.right - ink.rect.left, ink.imageWidth);
}

// The layer ID names the file and is the number in the record: 7 gives textInfo_0007.dat and
// textDataNumber 7.
TEST(LayeredExport, ATextLayersTextGoesIntoItsJobsFolder) {
  LayeredPage p;
  p.settings.m_details.m_outputTextLayer = 1;
  // Written at half the page's resolution: the sizes in the file are halved.
  p.fileResolution = 300;
  auto *text = dynamic_cast<QVTextLayer *>(p.Add(QVKIND_TEXT, "words", 0));
  ASSERT_TRUE(text);
  text->SetLayerID(7);
  ASSERT_TRUE(text->SetString("Hi"));
  QVText &words = text->GetTextRef();
  // Each character is a word here and can have its own size: 12 x 0.5 = 6, and 21 x 0.5 = 10.5,
  // which is stored as 10.
  ASSERT_EQ(words.GetWordCount(), 2);
  for (int i = 0; i < 2; ++i) {
    words.GetWord(i)->SetFontName("Arial");
    words.GetWord(i)->SetFontSize(i ? 21.0 : 12.0);
  }
  words.SetStyle(words.GetStyle() | QVTEXT_VERTICAL);
  p.Write(1, 2);
  const QVFPITestRecord &r = p.Named("words");
  EXPECT_EQ(r.record.textDataNumber, 7);
  const fs::path file = fs::path(r.textInfoFolder) / "textInfo_0007.dat";
  EXPECT_EQ(fs::path(r.textInfoFolder).filename(), "textInfo_job2") << "a folder of the job's own";
  ASSERT_TRUE(fs::exists(file));
  std::ifstream in(file, std::ios::binary);
  const std::optional<legacytype::Record> back = legacytype::Read({std::istreambuf_iterator<char>(in), {}});
  ASSERT_TRUE(back) << "the file reads as a legacy type record";
  ASSERT_EQ(back->faces.size(), 2u);
  EXPECT_EQ(back->faces[1].name, "ArialMT");
  EXPECT_EQ(back->sizes, (std::vector<uint16_t>{6, 10}));
  EXPECT_EQ(back->text, u"Hi");
  EXPECT_EQ(back->orientation, 1);

  // A folder that cannot take the file: no file, and the layer goes without text data.
  fs::remove_all(r.textInfoFolder);
  // With a plain file in the folder's place, mkdir cannot make the folder and no file can be
  // created below it. WriteTextInfo catches the exception and returns 0, and the layer is still
  // sent. This is the last use of r, as the next Write clears the records.
  std::ofstream(r.textInfoFolder) << "in the way";
  p.Write(1, 2);
  EXPECT_EQ(p.Named("words").record.textDataNumber, 0);
}

TEST(LayeredExport, ADamagedTextInfoFileIsRefusedByItsReader) {
  LayeredPage p;
  p.settings.m_details.m_outputTextLayer = 1;
  auto *text = dynamic_cast<QVTextLayer *>(p.Add(QVKIND_TEXT, "words", 0));
  ASSERT_TRUE(text);
  text->SetLayerID(3);
  ASSERT_TRUE(text->SetString("Hey"));
  p.Write();
  std::ifstream in(fs::path(p.Named("words").textInfoFolder) / "textInfo_0003.dat", std::ios::binary);
  const std::vector<uint8_t> whole{std::istreambuf_iterator<char>(in), {}};
  ASSERT_TRUE(legacytype::Read(whole));
  // The character count sits 20 bytes before the line count, orientation and 3 x 4 bytes of text and
  // the 16-byte tail.
  const size_t count = whole.size() - 16 - 12 - 2 - 4 - 2 - 20;
  // Cutting 20 bytes takes the 16-byte tail and the last character's 4. Numbers are big-endian, so
  // 0x7F in the count's first byte makes it far larger than the file. Each case damages a fresh
  // copy.
  struct Case {
    const char *what;
    std::function<void(std::vector<uint8_t> &)> damage;
  } cases[] = {
      {"cut in the text", [](std::vector<uint8_t> &b) { b.resize(b.size() - 20); }},
      {"cut in the header", [](std::vector<uint8_t> &b) { b.resize(30); }},
      {"one byte more", [](std::vector<uint8_t> &b) { b.push_back(0); }},
      {"another version", [](std::vector<uint8_t> &b) { b[1] = 2; }},
      {"a count beyond the file", [count](std::vector<uint8_t> &b) { b[count] = 0x7F; }},
      {"empty", [](std::vector<uint8_t> &b) { b.clear(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = whole;
    c.damage(bytes);
    EXPECT_FALSE(legacytype::Read(bytes));
  }
}

// A job whose person cancels after a number of pause checks.
class CancelAfter : public CFileExportProgress {
 public:
  explicit CancelAfter(int checks) : CFileExportProgress(0, nullptr, nullptr, nullptr), m_left(checks) {}
  // Throws at exactly the given check: 5 lets four pass and throws on the fifth. The start must be
  // 1 or more, since the count is lowered before it is compared with 0.
  void CheckPause() override {
    if (--m_left == 0) ucThrowError(QVEXPORT_CANCELLED);
  }

 private:
  int m_left;
};

TEST(LayeredExport, APlugInErrorOrACancelEndsThePageAndLeavesTheLayersAsTheyWere) {
  LayeredPage p;
  QVLayer *ink = p.Add(QVKIND_RASTER_V3, "ink", 0, kInk);
  ink->SetTransparency(100);
  ink->SetBlendMode(0x102);
  // Send turns a non-zero result of the plug-in into an exception with that code; the module has
  // noted the background's record by then.
  p.module.writeResult = 13;
  int32_t code = 0;
  try {
    p.Write();
  } catch (const UCException &e) {
    code = e.GetErrorCode();
  }
  EXPECT_EQ(code, 13);
  EXPECT_EQ(p.module.records.size(), 1u) << "the background's refusal ends the page";
  p.module.writeResult = 0;
  // The background's four blocks take four checks, the layer's first block the next.
  CancelAfter progress(5);
  code = 0;
  try {
    p.Write(1, 0, &progress);
  } catch (const UCException &e) {
    code = e.GetErrorCode();
  }
  EXPECT_EQ(code, QVEXPORT_CANCELLED);
  EXPECT_EQ(p.module.records.size(), 1u);
  // The cancel strikes while the layer stands at transparency 256 and blend 0, so these values
  // show that its settings are restored as the exception passes.
  EXPECT_EQ(ink->GetTransparency(), 100);
  EXPECT_EQ(ink->GetBlendMode(), 0x102u);
}

// Lines at x 270 to 290 lie in the second block column, so the left edge is 256 and the width 300
// - 256 = 44. Without lines there is no extent, and this kind still goes out as the first block.
TEST(LayeredExport, AnOlderVectorLayerGoesOutAsItsDrawingInEveryColourMode) {
  struct Case {
    const char *what;
    uint32_t colorMode;
    bool inked;
    int32_t bits;
  } cases[] = {
      {"lines in colour", 2, true, 32},
      {"lines in monochrome", 0, true, 2},
      {"no lines: still one block", 2, false, 32},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayeredPage p;
    p.settings.m_details.m_colorMode = c.colorMode;
    QVLayer *vector = QVLayer::CreateLayer(QVKIND_VECTOR, 1, &p.page, 0);
    ASSERT_TRUE(vector);
    vector->Create(300, 280, 2, 600, "lines");
    if (c.inked) {
      UCVOffscreenAutoLock lock(vector->GetOffscreenImage(), 1);
      vector->GetOffscreenImage()->RectFill(UCRect(270, 10, 290, 40), 0, 0xFF000000);
    }
    p.page.GetLayerArray()->SimpleInsert(vector, -1);
    EXPECT_EQ(p.Write(), (Words{"B", "L:lines"}));
    const QVFPITestRecord &out = p.Named("lines");
    EXPECT_EQ(out.imageBits, c.bits);
    EXPECT_EQ(out.rect.left, c.inked ? 256 : 0) << "trimmed to the block it drew in";
    EXPECT_EQ(out.imageWidth, c.inked ? 44 : 256);
  }
}

// In colour mode 0 a grid is drawn in a 16-bit image first and turned into 2 bits after trimming,
// while a drawing starts at 2 bits. Modes 1 and 2 keep their 16 and 32 bits to the end.
TEST(LayeredExport, MonochromeOutputGivesTwoBitLayers) {
  struct Case {
    const char *what;
    uint32_t kind;
    uint32_t colorMode;
    int32_t bits;
  } cases[] = {
      {"a grid rendered in grey, handed over monochrome", QVKIND_GRID, 0, 2},
      {"a drawing in monochrome", QVKIND_RASTER_V3, 0, 2},
      {"a grid in grey output", QVKIND_GRID, 1, 16},
      {"a drawing in colour", QVKIND_RASTER_V3, 2, 32},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayeredPage p;
    p.settings.m_details.m_colorMode = c.colorMode;
    p.settings.m_details.m_paper = 1;
    p.settings.m_details.m_grid = 1;
    QVLayer *layer = p.Add(c.kind, "layer", 0, kInk);
    if (auto *grid = dynamic_cast<QVGridLayer *>(layer)) {
      // A grid that draws nothing has no extent and gives no record, so it needs lines for Named
      // to find it.
      QVGridLayer::_GRIDINFO lines;
      lines.originX = lines.originY = UCLength(0, 2);
      lines.spacing = UCLength(5, 2);
      lines.divisions = 2;
      grid->SetGridInfo(lines);
    }
    // Lines are drawn by the core's output details.
    QVWriteSettings *kept = QVMain::GetMain()->m_writeSettings;
    // Borrowed for the write and put back before p, which owns these settings, is destroyed.
    QVMain::GetMain()->m_writeSettings = &p.settings;
    p.Write();
    QVMain::GetMain()->m_writeSettings = kept;
    EXPECT_EQ(p.Named("layer").imageBits, c.bits);
  }
}

// WriteLayer follows the placeholder to its group and on to the group's text, and continues with
// that layer, so the record bears the text's name. Where this finds no text it returns 0 before
// anything is rendered or sent.
TEST(LayeredExport, InsideATextFrameAPlaceholderOfATextGroupGivesTheGroupsText) {
  LayeredPage p;
  QVLayer *made = p.page.CreateNewLayer(0, 0, 1, p.page.GetBaseResolution(), "group text", QVKIND_TEXT, 1);
  auto *text = dynamic_cast<QVTextLayer *>(made);
  ASSERT_TRUE(text);
  ASSERT_TRUE(text->SetString("Hi"));
  auto *group = new QVTextGroupLayer;
  group->SetTextLayer(text);
  QVUnknownLayer placeholder;
  placeholder.SetOrgLayer(group);
  EXPECT_EQ(p.WriteOne(&placeholder, 1), 1);
  ASSERT_EQ(p.module.records.size(), 1u);
  EXPECT_EQ(p.module.records[0].name, "group text");

  // Standing for anything else, or outside a text frame, it gives no text.
  QVUnknownLayer other;
  other.SetOrgLayer(new QVFolderLayer);
  EXPECT_EQ(p.WriteOne(&other, 1), 0);
  QVUnknownLayer empty;
  empty.SetOrgLayer(new QVTextGroupLayer);
  EXPECT_EQ(p.WriteOne(&empty, 1), 0);
}


// The panels' layer is named by a program text, "Frame", and differs from the folder's "frame" by
// its capital. It goes out after the ink and just before the set's begin, so it lies on top inside
// the set. Without sets a folder is normally passed over, but one with such panels sends them in
// its place.
TEST(LayeredExport, AFrameFolderThatDrawsItsPanelsHandsThemOverAsALayer) {
  struct Case {
    const char *what;
    int invisible, separate, useSets;
    Words expected;
  } cases[] = {
      {"the panels top the folder's set", 0, 0, 1, {"B", "E", "L:ink", "L:Frame", "S:frame"}},
      {"hidden panels give no layer", 1, 0, 1, {"B", "E", "L:ink", "S:frame"}},
      {"separated panels are a layer elsewhere", 0, 1, 1, {"B", "E", "L:ink", "S:frame"}},
      {"without sets the panels stand in for the folder", 0, 0, 0, {"B", "L:ink", "L:Frame"}},
  };
  AddProgramTexts({3300});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayeredPage p;
    p.settings.m_details.m_useLayerSet = c.useSets;
    p.Add(QVKIND_RASTER_V3, "ink", 1, kInk);
    QVFrameFolderLayer *frames = p.FrameFolder();
    ASSERT_TRUE(frames);
    frames->SetInvisibleFrame(c.invisible);
    frames->SetSeparateFrame(c.separate);
    p.page.GetLayerArray()->SimpleInsert(frames, -1);
    p.page.GetLayerArray()->RefreshLowerStatus();
    EXPECT_EQ(p.Write(), c.expected);
  }
}


// For the ink at indent 2, the walk up to sub takes m2 and leaves deeper, whose indent 3 exceeds
// the ink's. The next walk, up to f, starts again right above the ink, meets m2 without adding it
// twice and takes m1; top comes from the top level. That last step takes entries of any kind, so
// "other" is listed too, and WriteLayer later keeps only the masks.
TEST(LayeredExport, AMaskErasesTheLayersOfItsFoldersAndTheTopLevelBelowIt) {
  // Entries bottom first: name, kind, indent.
  struct Entry {
    const char *name;
    uint32_t kind;
    int indent;
  };
  struct Case {
    const char *what;
    std::vector<Entry> entries;
    Words masks;
  } cases[] = {
      {"a top-level layer takes every top-level entry above it",
       {{"ink", QVKIND_RASTER_V3, 0}, {"m", QVKIND_MASK, 0}, {"other", QVKIND_RASTER_V3, 0}}, {"m", "other"}},
      {"masks beside it in each folder, once, then the top level",
       {{"ink", QVKIND_RASTER_V3, 2},
        {"m2", QVKIND_MASK, 2},
        {"deeper", QVKIND_MASK, 3},
        {"sub", QVKIND_FOLDER, 1},
        {"m1", QVKIND_MASK, 1},
        {"f", QVKIND_FOLDER, 0},
        {"top", QVKIND_MASK, 0}},
       {"m2", "m1", "top"}},
      {"a mask below it is not over it", {{"m", QVKIND_MASK, 0}, {"ink", QVKIND_RASTER_V3, 0}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayeredPage p;
    QVLayer *ink = nullptr;
    for (const Entry &e : c.entries) {
      QVLayer *layer = p.Add(e.kind, e.name, e.indent);
      ASSERT_TRUE(layer);
      if (std::string(e.name) == "ink") ink = layer;
    }
    UCTArray<QVLayer *> list;
    CFileExportRender::CollectMaskLayers(ink, *p.page.GetLayerArray(), list);
    Words names;
    for (int i = 0; i < list.GetSize(); ++i) names.push_back(list[i]->GetName().GetStr());
    EXPECT_EQ(names, c.masks);
  }
}


// Visible panels that the folder draws itself give that folder's mask. Separated ones are found
// another way: an entry whose alias ID equals the frame layer ID of a separated frame folder leads
// to that folder's mask.
TEST(LayeredExport, AFrameFoldersMaskErasesWhatItHoldsAndWhatItsSeparatedPanelsCover) {
  struct Case {
    const char *what;
    int invisible, separate;
    bool masked;
  } cases[] = {
      {"panels drawn by the folder", 0, 0, true},
      {"panels hidden", 1, 0, false},
      {"panels separated into a layer above", 0, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayeredPage p;
    QVLayer *ink = p.Add(QVKIND_RASTER_V3, "ink", 1, kInk);
    QVLayer *panels = p.Add(QVKIND_RASTER_V3, "panels", 1);
    QVFrameFolderLayer *frames = p.FrameFolder();
    ASSERT_TRUE(frames);
    frames->SetInvisibleFrame(c.invisible);
    frames->SetSeparateFrame(c.separate);
    if (c.separate) {
      panels->CreateAliasID();
      frames->GetFrameLayerID() = panels->GetAliasID();
    }
    p.page.GetLayerArray()->SimpleInsert(frames, -1);
    p.page.GetLayerArray()->RefreshLowerStatus();
    // Without this check the hidden case would also pass for a folder that has no mask at all.
    ASSERT_TRUE(frames->GetMaskLayer());
    UCTArray<QVLayer *> list;
    CFileExportRender::CollectMaskLayers(ink, *p.page.GetLayerArray(), list);
    int found = 0;
    for (int i = 0; i < list.GetSize(); ++i) found += list[i] == frames->GetMaskLayer();
    EXPECT_EQ(found, c.masked ? 1 : 0);
  }
}


// With the ink in the last block, the left edge alone tells the two outcomes apart; ink in the
// first block would give 0 either way.
TEST(LayeredExport, AMaskAboveALayerErasesItInTheLayersImage) {
  for (int masked : {0, 1})
  for (uint32_t colour : {2u, 0u}) {
    SCOPED_TRACE(std::string(masked ? "under a full mask" : "without a mask") + (colour ? ", colour" : ", monochrome"));
    LayeredPage p;
    p.settings.m_details.m_colorMode = colour;
    p.Add(QVKIND_RASTER_V3, "ink", 0, UCRect(270, 260, 290, 275));
    if (masked) {
      QVLayer *mask = p.Add(QVKIND_MASK, "mask", 0);
      ASSERT_TRUE(mask && mask->GetOffscreenImage());
      UCVOffscreen *image = mask->GetOffscreenImage();
      UCVOffscreenAutoLock lock(image, 1);
      image->RectFill(image->GetRect(), 0, 0xFF000000);
    }
    p.Write();
    // What is left of the drawing: its own block, or nothing, which goes as the first block.
    EXPECT_EQ(p.Named("ink").rect.left, masked ? 0 : 256);
  }
}


// A closed outline from (20, 20) to (200, 200) at the resolution.
QVRulerObject *LayeredBox(double resolution) {
  // Vertices are in sixteenths of a pixel whatever the resolution, which serves the line width
  // alone.
  QVRulerObject *box = QVRuler::CreateRulerObject(0);
  for (const UCPointD &v : {UCPointD(20, 20), UCPointD(200, 20), UCPointD(200, 200), UCPointD(20, 200)})
    box->AddVertex(UCPointD(v.x * 16, v.y * 16));
  box->SetClosed(1);
  box->SetDrawMode(3);
  box->SetLineWidth(UCLength(6, 0, resolution));
  return box;
}

// The ruler at indent 2 counts as if at 1, the level of the tone layer that holds it, so one set
// end does for both. WriteLayer lends it the owner's opacity and colours for the render; the last
// three checks show its own settings coming back.
TEST(LayeredExport, ARulerInALayerGoesOutBesideItLookingAsItDoes) {
  LayeredPage p;
  auto *ruler = dynamic_cast<QVRulerLayer *>(p.Add(QVKIND_RULER, "ruler", 2));
  ASSERT_TRUE(ruler);
  ruler->Create(300, 280, 2, 600, "ruler");
  ruler->SetPaletteIndent(2);
  ruler->GetRulerData()->ClearAllObjects();
  ruler->AddRulerObject(LayeredBox(ruler->GetResolution()));
  ruler->RefreshRulerImage();
  ruler->SetLayerCategory(1);
  ASSERT_TRUE(ruler->IsRulerInLayer());
  ruler->SetTransparency(40);
  ruler->SetMainColor(0xFF0000FF);
  QVLayer *owner = p.Add(QVKIND_TONE, "owner", 1, kInk);
  ASSERT_TRUE(owner->IsBitmapFolderLayer());
  owner->SetTransparency(100);
  owner->SetMainColor(0xFF00FF00);
  p.Add(QVKIND_FOLDER, "f", 0);
  // One set end for the one set: the ruler sits at its owner's level.
  EXPECT_EQ(p.Write(), (Words{"B", "E", "L:ruler", "L:owner", "S:f"}));
  EXPECT_EQ(p.Named("ruler").opacity, 100) << "the owner's opacity";
  EXPECT_EQ(ruler->GetTransparency(), 40);
  EXPECT_EQ(ruler->GetMainColor(), 0xFF0000FFu);
  EXPECT_EQ(ruler->GetPaletteIndent(), 2);
}

// Hidden layers enter the render array only with m_outputHiddenLayer. WriteLayer then notes the
// visibility before it shows the layer for the render, so the picture is drawn while the record
// says 0. The same setting lets an empty plain layer through, which is otherwise dropped.
TEST(LayeredExport, HiddenLayersGoOutShownOnlyWhenAskedAndKeepTheirVisibilityInTheRecord) {
  struct Case {
    const char *what;
    int outputHidden;
    Words expected;
  } cases[] = {
      {"hidden layers stay out", 0, {"B", "L:shown"}},
      {"hidden layers go out", 1, {"B", "L:empty plain", "L:hidden", "L:shown"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayeredPage p;
    p.settings.m_details.m_outputHiddenLayer = c.outputHidden;
    QVLayer *plain = p.Add(QVKIND_BITMAP, "empty plain", 0);
    ASSERT_TRUE(plain);
    plain->SetVisibility(0);
    QVLayer *hidden = p.Add(QVKIND_RASTER_V3, "hidden", 0, kInk);
    hidden->SetVisibility(0);
    p.Add(QVKIND_RASTER_V3, "shown", 0, kInk);
    EXPECT_EQ(p.Write(), c.expected);
    if (c.outputHidden) {
      EXPECT_EQ(p.Named("hidden").record.visible, 0) << "the file keeps it hidden";
      EXPECT_EQ(p.Named("hidden").rect.left, 0) << "its drawing was rendered";
      EXPECT_EQ(p.Named("empty plain").imageWidth, 256);
    }
    EXPECT_EQ(hidden->IsVisibility(), 0);
  }
}

// The folder stands twice in the render array. The entry below its members carries the balloon's
// picture and counts one level deeper, so the set's end goes out before it; the entry above them
// opens the set. The balloon gives no layer of its own.
TEST(LayeredExport, ATextFolderGivesItsPicturesAsALayerInItsSetAndItsTextsAsTheirOwn) {
  LayeredPage p;
  auto *balloon = static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, &p.page, 0));
  ASSERT_TRUE(balloon);
  balloon->SetPageDocument(&p.page);
  balloon->Create("balloon", 1, 0);
  balloon->AddRulerObject(LayeredBox(600));
  balloon->RefreshRulerImage();
  balloon->SetPaletteIndent(1);
  p.page.GetLayerArray()->SimpleInsert(balloon, -1);
  auto *text = dynamic_cast<QVTextLayer *>(p.Add(QVKIND_TEXT, "words", 1));
  ASSERT_TRUE(text);
  ASSERT_TRUE(text->SetString("Hi"));
  QVLayer *folder = p.Add(QVKIND_TEXT_FOLDER, "texts", 0);
  ASSERT_TRUE(folder);
  // Texts are drawn as the core's output details say.
  p.settings.m_details.m_text = 1;
  QVWriteSettings *kept = QVMain::GetMain()->m_writeSettings;
  QVMain::GetMain()->m_writeSettings = &p.settings;
  const Words words = p.Write();
  QVMain::GetMain()->m_writeSettings = kept;
  EXPECT_EQ(words, (Words{"B", "E", "L:texts", "L:words", "S:texts"}));
  EXPECT_EQ(p.Named("texts").rect.left, 0) << "the balloon's block";
  EXPECT_EQ(folder->GetPaletteIndent(), 0);
}


// Rendered over the clear white, the empty channels of a half-covered pixel would come out near
// 255 x 127 / 255 = 127. BlockRevisionImageColor takes that white out again, so they must stay low
// and the full channel high, while the cover stays partial.
TEST(LayeredExport, HalfCoveredPixelsReachThePlugInInTheirOwnColour) {
  LayeredPage p;
  QVLayer *ink = qvAddLayer(p.page, QVKIND_RASTER_V3, 32, "ink", 0);
  ASSERT_TRUE(ink);
  UCVOffscreen *image = qvNewTestImage(32, 300, 280, 600);
  {
    UCVOffscreenAutoLock lock(image, 1);
    image->MoveCursor(0, 0);
    // One channel full and the others empty, at half cover (alpha in the top byte).
    image->Set32BitColor(0x800000FF);
  }
  UCVOffscreen::DeleteOffscreen(ink->GetOffscreenImage());
  ink->SetOffscreenImage(image);
  p.Write();
  const uint32_t pixel = p.Named("ink").firstPixel;
  const int a = pixel >> 24, c0 = pixel & 0xFF, c1 = (pixel >> 8) & 0xFF, c2 = (pixel >> 16) & 0xFF;
  EXPECT_GT(a, 0);
  EXPECT_LT(a, 255);
  EXPECT_GT(c0, 200);
  EXPECT_LT(c1, 40) << "not washed toward white";
  EXPECT_LT(c2, 40);
}


// WriteLayer renders the shape with its colours set to white and leaves the inverting to the flag.
// The flag is 1 only on an entry that is not a reverse stop, so the sum must be 1 however many
// entries the layer gives.
TEST(LayeredExport, AReverseLayerGoesOutAsTheWhiteShapeItInverts) {
  LayeredPage p;
  p.Add(QVKIND_RASTER_V3, "ink", 0, kInk);
  QVLayer *reverse = p.Add(QVKIND_REVERSE, "reverse", 0);
  ASSERT_TRUE(reverse);
  if (!reverse->GetOffscreenImage()) reverse->Create(300, 280, 1, 600, "reverse");
  ASSERT_TRUE(reverse->GetOffscreenImage());
  {
    UCVOffscreen *image = reverse->GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 1);
    image->RectFill(UCRect(0, 0, 50, 50), 0, 0xFF000000);
  }
  p.Write();
  int seen = 0, inverting = 0;
  for (const QVFPITestRecord &r : p.module.records) {
    if (r.name != "reverse") continue;
    ++seen;
    inverting += r.record.layerFlag;
    EXPECT_EQ(r.firstPixel, 0xFFFFFFFFu) << "opaque white where it inverts";
  }
  EXPECT_GE(seen, 1);
  EXPECT_EQ(inverting, 1) << "the plug-in is told once to invert with it";
  EXPECT_EQ(reverse->IsColorize(), 0) << "its own drawing colour comes back";
}

}  // namespace
