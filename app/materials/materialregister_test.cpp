/*
 * Runs material registration end to end against real files and checks the folders it leaves
 * behind. Every test starts with its own Registry, which supplies the program set-up and a file
 * tree with an empty "Reg" target folder. Most then build a source, as files on disk or as
 * documents and layers in memory, register it through MATERIALFOLDERINFO, and compare the return
 * code, the numbered "mt" folders and their content. Several read the stored material back through
 * a second object, so that what is checked comes from disk and not from the registering object.
 * Two tests call the icon writer and the page naming function directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/materials/testsupport/programtexts.h"
#include "app/tools/toolparam.h"
#include "app/tools/tooltable.h"
#include "common/fileop/ucfileop.h"
#include "common/image/testsupport/rawpixel.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvadjustlayer.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvcolorset.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtonelayer.h"

namespace materialregister_test {

// Lets unique_ptr hand images back through DeleteOffscreen, matching CreateOffscreen; the default
// deleter would call plain delete instead.
struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// Members are built in order and destroyed in reverse, so the QVTestMain set-up exists before the
// tree and outlasts it. Declare a Registry first in a test, so that documents and layers made
// later are destroyed while it still stands.
struct Registry {
  QVTestMain main;
  MaterialTree tree;
  Registry() {
    AddProgramTexts({3031, 3032, 4727, 4734, 4735, 4736, 4737, 4739, 4798});
    tree.Folder("Reg");
  }
  UCFilePath Target() const { return tree.Path("Reg"); }
  // Lists the direct children only, files and folders alike, by bare name. The set makes
  // comparisons independent of the order in which the file system returns entries. A missing
  // folder makes directory_iterator throw, so the test fails there instead of seeing an empty set.
  std::set<std::string> Entries(const std::string &relative = "Reg") const {
    std::set<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(tree.Native(relative)))
      out.insert(e.path().filename().string());
    return out;
  }
  // A 600 dpi page of 800 x 600 pixels.
  static std::unique_ptr<QVPageDocument> NewPage() {
    auto page = std::make_unique<QVPageDocument>();
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(800, 0, 600), UCLength(600, 0, 600));
    page->CreateNewPage(info, 0);
    return page;
  }
};

// Gives a 24-bit image in one solid colour. The tests use greys, black and white, for which one
// channel is enough to judge a pixel.
Image Filled(int width, int height, uint32_t colour) {
  Image image(UCVOffscreen::CreateOffscreen(24));
  image->Create(ucGetVirtualMemory(), width, height, 600);
  image->RectFill(UCRect(0, 0, width, height), 0, colour);
  return image;
}

// The green channel of a pixel of a locked image.
int Grey(UCVOffscreen *image, int x, int y) { return static_cast<int>((Raw(image, x, y) >> 8) & 0xFF); }

// Builds a 40-byte file head: the text, the version byte directly after it with no terminator
// between, then zeros. "QuillvesselWebData" has 18 characters, so its version sits at offset 18
// and 21 zero bytes follow. A text of 40 or more characters would lose its version byte in the
// resize.
std::string DataHead(const char *text, unsigned char version) {
  std::string head(text);
  head += static_cast<char>(version);
  head.resize(40, '\0');
  return head;
}

// Follows the numbering through gaps. With only mt0002 left, the first run is 2 to 2, so the next
// folder is mt0003 and the free number 1 below it is not reused. With mt0001 and mt0003 present,
// the first run ends at 1 and the next folder is mt0002.
TEST(MaterialRegister, FoldersAreNumberedOneAfterTheFirstUnbrokenRunOfNumbers) {
  Registry r;
  r.tree.File("src/Book.qst", "story");
  r.tree.File("src/Book_page1/page.qpg", "p");
  const UCFilePath story = r.tree.Path("src/Book.qst");
  MATERIALFOLDERINFO first, second;
  // With a null name the material takes the file's name without its extension, "Book"; the second
  // call shows that a given name wins over it.
  ASSERT_EQ(first.Register(r.Target(), story, nullptr), MATERIAL_REGISTERED);
  ASSERT_EQ(second.Register(r.Target(), story, "Given"), MATERIAL_REGISTERED);
  EXPECT_EQ(r.Entries(), (std::set<std::string>{"mt0001", "mt0002"}));
  // The story comes with its page folders, and its descriptor reads back.
  EXPECT_EQ(r.Entries("Reg/mt0001"), (std::set<std::string>{"Book.qst", "Book_page1", "info.mfd"}));
  MATERIALFOLDERINFO read;
  ASSERT_EQ(read.ReadFromFolder(r.tree.Path("Reg/mt0002")), 1);
  EXPECT_EQ(read.materialKind, MATERIAL_KIND_STORY);
  EXPECT_STREQ(read.name.GetStr(), "Given");
  EXPECT_STREQ(first.name.GetStr(), "Book");

  std::filesystem::remove_all(r.tree.Native("Reg/mt0001"));
  MATERIALFOLDERINFO third;
  ASSERT_EQ(third.Register(r.Target(), story, nullptr), MATERIAL_REGISTERED);
  EXPECT_EQ(r.Entries(), (std::set<std::string>{"mt0002", "mt0003"}));

  std::filesystem::remove_all(r.tree.Native("Reg/mt0002"));
  // An empty folder made by hand counts as a used number: only the name matters, not whether it
  // holds a material.
  r.tree.Folder("Reg/mt0001");
  MATERIALFOLDERINFO fourth;
  ASSERT_EQ(fourth.Register(r.Target(), story, nullptr), MATERIAL_REGISTERED);
  EXPECT_EQ(r.Entries(), (std::set<std::string>{"mt0001", "mt0002", "mt0003"}));
}

// Changes nothing but the reported category, so the refusal it meets below can be put down to the
// number 2049.
class Category2049 : public QVAdjustmentLayer {
 public:
  uint32_t GetLayerCategory() const override { return 2049; }
};

// Tells three outcomes apart: FAILED for a source that is incomplete or a spread, REFUSED for a
// layer that may not be a material, and NO_FRAMES for a page with nothing to keep. The target is
// checked once at the end, so a folder left by any of the five attempts shows up.
TEST(MaterialRegister, WhatCannotBeAMaterialLeavesNoFolder) {
  Registry r;
  // Declared before the layers that are given a pointer to it, so it is destroyed after them.
  std::unique_ptr<QVPageDocument> page = Registry::NewPage();
  // A page file whose folder holds no "layer" folder.
  r.tree.File("nolayer/p.qpg", "p");
  // A guide layer file.
  std::unique_ptr<QVLayer> guide(QVLayer::CreateLayer(QVKIND_GUIDE, 0, page.get(), 0));
  ASSERT_TRUE(guide);
  r.tree.Folder("guide");
  UCFilePath guidePath = r.tree.Path("guide/g.qgd");
  ASSERT_TRUE(guide->OnSaveDocument(&guidePath));
  // Makes sure the saved file really is recognised as a guide layer; otherwise the refusal below
  // could have some other cause.
  ASSERT_EQ(QVLayer::GetLayerTypeFromFile(guidePath), static_cast<uint32_t>(QVKIND_GUIDE));

  MATERIALFOLDERINFO a, b, c, d, e;
  EXPECT_EQ(a.Register(r.Target(), r.tree.Path("nolayer/p.qpg"), nullptr), MATERIAL_REGISTER_FAILED);
  EXPECT_EQ(b.Register(r.Target(), guidePath, nullptr), MATERIAL_REGISTER_REFUSED);
  // A page without frame folders.
  EXPECT_EQ(c.RegisterPageMaterial(r.Target(), page.get(), nullptr), MATERIAL_REGISTER_NO_FRAMES);
  // An adjustment layer of category 2049.
  Category2049 adjust;
  adjust.SetPageDocument(page.get());
  // The array holds bare pointers and does not delete them, which is what allows an object on the
  // stack to be added here.
  QVLayerPtrArray layers;
  layers.Add(&adjust);
  EXPECT_EQ(d.RegisterLayers(r.Target(), layers), MATERIAL_REGISTER_REFUSED);
  // A spread never becomes a page material.
  page->GetPageInfo()->SetStructure(0, 0);
  // This page still has no frame folders, yet the answer is now FAILED and not NO_FRAMES: the
  // spread is ruled out before frames are looked for.
  EXPECT_EQ(e.RegisterPageMaterial(r.Target(), page.get(), nullptr), MATERIAL_REGISTER_FAILED);
  EXPECT_TRUE(r.Entries().empty());
}

// Fault hook for file operations: a nonzero result makes the operation fail with that code, 0 lets
// it go ahead. Only copies whose path contains "second.dat" fail, so "first.dat" and the "layer"
// folder are still copied normally if their turn comes first.
DWORD FailCopyOfSecond(int operation, const char *path) {
  return operation == UCFILEOP_COPY && std::string(path).find("second.dat") != std::string::npos ? 5 : 0;
}

TEST(MaterialRegister, AnExceptionMidCopyPassesOnAndLeavesNoFolder) {
  Registry r;
  r.tree.File("pg/p.qpg", "p");
  r.tree.Folder("pg/layer");
  r.tree.File("pg/first.dat", "1");
  r.tree.File("pg/second.dat", "2");
  ucSetFileOperationFaultProcForTest(FailCopyOfSecond);
  MATERIALFOLDERINFO info;
  // EXPECT, not ASSERT: the test must go on to the next line even if nothing is thrown, because
  // the hook would otherwise stay set for whatever runs afterwards.
  EXPECT_ANY_THROW(info.Register(r.Target(), r.tree.Path("pg/p.qpg"), nullptr));
  ucSetFileOperationFaultProcForTest(nullptr);
  EXPECT_TRUE(r.Entries().empty());

  // Without the fault the page comes whole, its "page.jpg" giving the icon.
  Image picture = Filled(80, 60, 0x000000);
  qvOffscreenToJPEG(r.tree.Path("pg/page.jpg"), 0, picture.get(), 100);
  MATERIALFOLDERINFO page;
  // The same source as before, now without the fault. It receives number 1, which also shows that
  // the failed attempt used up no number.
  ASSERT_EQ(page.Register(r.Target(), r.tree.Path("pg/p.qpg"), nullptr), MATERIAL_REGISTERED);
  EXPECT_EQ(r.Entries("Reg/mt0001"), (std::set<std::string>{"p.qpg", "layer", "first.dat", "second.dat", "page.jpg",
                                                              "icon.jpg", "info.mfd"}));
  Image icon(qvJPEGToOffscreen(r.tree.Path("Reg/mt0001/icon.jpg"), 0, nullptr));
  ASSERT_TRUE(icon);
  // Pixels are read only while the image is locked. The lock is declared after the image, so it is
  // released before the image is deleted.
  UCVOffscreenAutoLock lock(icon.get(), 0);
  // The 80 x 60 picture scales to 58 wide and about 43 high, so the middle pixel lies well inside
  // it. The limit of 20 instead of exact black allows for JPEG loss; a blank white icon would
  // fail.
  EXPECT_LT(Grey(icon.get(), 29, 29), 20);
}

// Data files ignore the target passed in and go under "User/Material/Data Materials", which is why
// "Reg" stays empty. The cases sit on the version boundary: web data at 199 has the plain type
// text, at 200 the one with a version, while copier data at 200 gets no version text.
TEST(MaterialRegister, DataFilesGoToTheDataFolderWithTheirVersionsTypeText) {
  Registry r;
  struct Case {
    const char *file;
    std::string head;
    const char *type;
  } cases[] = {
      {"web199.qwb", DataHead("QuillvesselWebData", 199), "Web Data"},
      {"web200.qwb", DataHead("QuillvesselWebData", 200), "Web Data Ver2.0.0"},
      {"copy.qwp", DataHead("QuillvesselXeroxData", 200), "Copier Data"},
  };
  for (const Case &c : cases) {
    r.tree.File(std::string("data/") + c.file, c.head);
    MATERIALFOLDERINFO info;
    ASSERT_EQ(info.Register(r.Target(), r.tree.Path(std::string("data/") + c.file), nullptr), MATERIAL_REGISTERED)
        << c.file;
    EXPECT_STREQ(info.typeName.GetStr(), c.type);
    UCFilePath folder;
    info.GetFolderPath(folder);
    EXPECT_TRUE(IsPathInFolder(folder, r.tree.Path("User/Material/Data Materials"))) << folder;
  }
  EXPECT_TRUE(r.Entries().empty());
  // Web data takes the pictures beside it, the last "0001-1" of them for its icon; copier data none.
  Image light = Filled(40, 40, 0xC0C0C0);
  r.tree.Folder("web");
  qvOffscreenToJPEG(r.tree.Path("web/a0001-1.jpg"), 0, light.get(), 100);
  qvOffscreenToJPEG(r.tree.Path("web/other.jpg"), 0, light.get(), 100);
  // The pictures must already lie beside the web file when it is registered, since they are
  // collected from its folder at that moment.
  r.tree.File("web/w.qwb", DataHead("QuillvesselWebData", 200));
  MATERIALFOLDERINFO web;
  ASSERT_EQ(web.Register(r.Target(), r.tree.Path("web/w.qwb"), nullptr), MATERIAL_REGISTERED);
  UCFilePath folder;
  web.GetFolderPath(folder);
  EXPECT_TRUE(folder.IsExistence());
  EXPECT_TRUE(std::filesystem::exists(std::string(static_cast<const char *>(folder)) + "/other.jpg"));
  Image icon(qvJPEGToOffscreen(UCFilePath((std::string(static_cast<const char *>(folder)) + "/icon.jpg").c_str()), 0, nullptr));
  ASSERT_TRUE(icon);
  UCVOffscreenAutoLock lock(icon.get(), 0);
  // Accepts 186 to 198 around 0xC0, which is 192. That leaves room for two rounds of JPEG loss,
  // once in the source picture and once in the icon, while white at 255 would fail.
  EXPECT_NEAR(Grey(icon.get(), 29, 29), 0xC0, 6);
}

// The variant name serves twice, as file name and as material name. When it is empty only the file
// name has a fallback, "color.qls"; the material's name stays empty.
TEST(MaterialRegister, AColourSetObjectIsSavedUnderItsVariantName) {
  Registry r;
  struct Case {
    const char *variant;
    const char *file;
  } cases[] = {{"Skin", "Skin.qls"}, {"", "color.qls"}};
  for (const Case &c : cases) {
    QVColorSet set;
    set.Cleanup();
    set.SetVariantName(c.variant);
    set.AddItem(0xFF0000FFu);
    MATERIALFOLDERINFO info;
    ASSERT_EQ(info.RegisterColorSet(r.Target(), &set, nullptr), MATERIAL_REGISTERED);
    UCFilePath folder;
    info.GetFolderPath(folder);
    UCString main;
    info.mainFilePath.GetFileName(main);
    EXPECT_STREQ(main.GetStr(), c.file);
    EXPECT_STREQ(info.typeName.GetStr(), "Colour Set");
    EXPECT_STREQ(info.name.GetStr(), c.variant);
    EXPECT_TRUE(std::filesystem::exists(std::string(static_cast<const char *>(folder)) + "/icon.jpg"));
  }
  // The scratch folder the sets were saved in is gone.
  EXPECT_EQ(r.Entries(), (std::set<std::string>{"mt0001", "mt0002"}));
}

// The tool's own name becomes the file name, spaces included, with "tool.tos" standing in for an
// empty one. Null settings are answered with FAILED and do not crash.
TEST(MaterialRegister, ToolSettingsAreWrittenAsAToolFileUnderTheirName) {
  Registry r;
  struct Case {
    const char *name;
    const char *file;
  } cases[] = {{"Soft ink", "Soft ink.tos"}, {"", "tool.tos"}};
  for (const Case &c : cases) {
    CToolParam param(FindToolKindInfo(ToolFourCC("PEN ")));
    param.m_name = c.name;
    MATERIALFOLDERINFO info;
    ASSERT_EQ(info.RegisterTool(r.Target(), &param, nullptr), MATERIAL_REGISTERED) << c.file;
    EXPECT_EQ(info.materialKind, MATERIAL_KIND_TOOL);
    UCString main;
    info.mainFilePath.GetFileName(main);
    EXPECT_STREQ(main.GetStr(), c.file);
    EXPECT_TRUE(info.mainFilePath.IsExistence());
  }
  EXPECT_EQ(r.Entries(), (std::set<std::string>{"mt0001", "mt0002"}));
  MATERIALFOLDERINFO none;
  EXPECT_EQ(none.RegisterTool(r.Target(), nullptr, nullptr), MATERIAL_REGISTER_FAILED);
}

TEST(MaterialRegister, IconsAreFiftyEightSquareAndOtherImagesAreFittedOnWhite) {
  Registry r;
  // Already at icon size, with a white left half and a black right half. Any scaling, shift or
  // mirroring would move the step at x = 29, which the samples at x = 20 and x = 40 enclose.
  Image square = Filled(58, 58, 0x000000);
  square->RectFill(UCRect(0, 0, 29, 58), 0, 0xFFFFFF);
  WriteIconJPEG(square.get(), r.tree.Path("square.jpg"));
  Image wide = Filled(100, 50, 0x000000);
  WriteIconJPEG(wide.get(), r.tree.Path("wide.jpg"));

  Image a(qvJPEGToOffscreen(r.tree.Path("square.jpg"), 0, nullptr));
  ASSERT_TRUE(a);
  UCVOffscreenAutoLock lockA(a.get(), 0);
  EXPECT_EQ(a->GetWidth(), 58);
  EXPECT_EQ(a->GetHeight(), 58);
  EXPECT_GT(Grey(a.get(), 20, 29), 235);
  EXPECT_LT(Grey(a.get(), 40, 29), 20);

  Image b(qvJPEGToOffscreen(r.tree.Path("wide.jpg"), 0, nullptr));
  ASSERT_TRUE(b);
  UCVOffscreenAutoLock lockB(b.get(), 0);
  EXPECT_EQ(b->GetWidth(), 58);
  EXPECT_EQ(b->GetHeight(), 58);
  // 58 x 29 from row 14 to row 42, white above and below.
  for (int y : {0, 10, 47, 57}) EXPECT_GT(Grey(b.get(), 29, y), 235) << y;
  // The samples keep at least two rows away from the picture's edges, because JPEG blurs the step
  // between black and white.
  for (int y : {16, 29, 40}) EXPECT_LT(Grey(b.get(), 29, y), 20) << y;
  // Columns 1 and 56 are dark too, so the picture fills the full width and white is added only
  // above and below.
  for (int x : {1, 56}) EXPECT_LT(Grey(b.get(), x, 29), 20) << x;
}

// Page numbers in names are one higher than the indices passed in: 0, 0 gives "page 1" and 0, 1
// gives "pages 1-2". Without a title the name comes from the document's path, which need not exist
// on disk.
TEST(MaterialRegister, PageMaterialNamesFollowTheStoryAndTheSpread) {
  Registry r;
  QVStoryDocument story;
  story.SetTitle("Voyage");
  EXPECT_STREQ(MakePageMaterialName(&story, 0, 0).GetStr(), "Voyage page 1");
  EXPECT_STREQ(MakePageMaterialName(&story, 0, 1).GetStr(), "Voyage pages 1-2");
  story.SetTitle("");
  story.SetDocumentFilePath(UCFilePath("/books/Book.qst.qst"));
  // Only the last ".qst" goes.
  EXPECT_STREQ(MakePageMaterialName(&story, 0, 0).GetStr(), "Book.qst page 1");
}

TEST(MaterialRegister, LayersAndAPageBecomeMaterialsThroughAScratchFolder) {
  Registry r;
  std::unique_ptr<QVPageDocument> page = Registry::NewPage();
  QVLayer *ink = QVLayer::CreateLayer(QVKIND_RASTER_V3, 0, page.get(), 0);
  ASSERT_TRUE(ink);
  ink->Create(80, 60, 8, 600, "Ink");
  page->InsertLayer(ink, -1, 0);
  QVLayerPtrArray layers;
  layers.Add(ink);
  MATERIALFOLDERINFO info;
  ASSERT_EQ(info.RegisterLayers(r.Target(), layers), MATERIAL_REGISTERED);
  // An exact comparison, so a scratch folder left beside the material would fail it as well.
  EXPECT_EQ(r.Entries(), (std::set<std::string>{"mt0001"}));
  MATERIALFOLDERINFO read;
  ASSERT_EQ(read.ReadFromFolder(r.tree.Path("Reg/mt0001")), 1);
  EXPECT_EQ(read.materialKind, MATERIAL_KIND_LAYER_SET);
  EXPECT_EQ(read.layerKind, static_cast<uint32_t>(QVKIND_RASTER_V3));
  EXPECT_STREQ(read.name.GetStr(), "Ink");
  EXPECT_DOUBLE_EQ(read.resolution, 600.0);
  QVLayerPtrArray back;
  EXPECT_EQ(read.ReadLayers(back, page.get(), 1), 1);
  // ReadLayers hands over newly made layers that belong to the caller. They are not in the page,
  // so they are deleted here while the page they were read for still exists.
  for (int i = 0; i < back.GetSize(); ++i) delete back[i];

  // A page with a frame folder: its frames are kept as a page material.
  QVLayer *frame = QVLayer::CreateLayer(QVKIND_FRAME_FOLDER, 0, page.get(), 0);
  ASSERT_TRUE(frame);
  frame->SetName("Panel");
  page->InsertLayer(frame, -1, 0);
  MATERIALFOLDERINFO material;
  ASSERT_EQ(material.RegisterPageMaterial(r.Target(), page.get(), nullptr), MATERIAL_REGISTERED);
  EXPECT_STREQ(material.typeName.GetStr(), "Page Material");
  // This page was built in memory and the name passed is null, so the material is called after the
  // saved page file, extension included, unlike a story, which drops it.
  EXPECT_STREQ(material.name.GetStr(), "page.qpg");
  QVPageDocument frames;
  UCFilePath saved = r.tree.Path("Reg/mt0002/page.qpg");
  ASSERT_TRUE(frames.OnOpenDocument(saved));
  int folders = 0;
  for (int i = 0; i < frames.GetLayerArray()->GetCount(); ++i)
    folders += frames.GetLayerArray()->GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER;
  EXPECT_EQ(folders, 1);
  EXPECT_TRUE(std::filesystem::exists(r.tree.Native("Reg/mt0002/icon.jpg")));
}

// A visible frame-line layer with two closed panels and an open line, and a hidden one with a panel:
// the material holds a frame folder for each closed panel of the visible layer, and the page itself
// keeps its layers as they were.
TEST(MaterialRegister, APagesVisibleFrameLinesBecomeItsFrameFolders) {
  Registry r;
  std::unique_ptr<QVPageDocument> page = Registry::NewPage();
  // Returns nothing because ASSERT_TRUE leaves a function with a plain return, which compiles only
  // where the result is void. Such a failure ends the lambda, not the test.
  const auto addLines = [&](const char *name, int visible, std::vector<QVRulerObject *> rulers) {
    auto *lines = dynamic_cast<QVRulerLayer *>(QVLayer::CreateLayer(QVKIND_FRAME_LINE, static_cast<uint32_t>(-1), page.get(), 0));
    ASSERT_TRUE(lines);
    lines->SetName(name);
    // The same resolution as the page, so a position in the layer equals the position on the page
    // and the numbers below can be compared without scaling.
    lines->SetResolution(600);
    lines->SetVisibility(visible);
    for (QVRulerObject *ruler : rulers) lines->AddRulerObject(ruler);
    page->GetLayerArray()->SimpleInsert(lines, -1);
  };
  // Frame lines lie in their layer's pixels.
  const auto square = [](double x, double y, double side, int closed) {
    // Corners run from top left to top right, bottom right and bottom left. The check further down
    // relies on this order when it takes points 0 and 2 as opposite corners.
    return qvPanel({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, closed, 96);
  };
  addLines("hidden", 0, {square(40, 40, 100, 1)});
  addLines("shown", 1, {square(20, 20, 200, 1), square(300, 20, 200, 1), square(20, 300, 200, 0)});
  QVLayerArray *layers = page->GetLayerArray();
  layers->RefreshLowerStatus();
  std::vector<std::string> before;
  for (int i = 0; i < layers->GetCount(); ++i) before.push_back(layers->GetLayer(i)->GetName().GetStr());

  MATERIALFOLDERINFO material;
  ASSERT_EQ(material.RegisterPageMaterial(r.Target(), page.get(), nullptr), MATERIAL_REGISTERED);
  std::vector<std::string> after;
  for (int i = 0; i < layers->GetCount(); ++i) after.push_back(layers->GetLayer(i)->GetName().GetStr());
  EXPECT_EQ(after, before) << "the registered page keeps its own layers";

  QVPageDocument frames;
  UCFilePath saved = r.tree.Path("Reg/mt0001/page.qpg");
  ASSERT_TRUE(frames.OnOpenDocument(saved));
  // Parallel lists: areas[i] and outlines[i] describe the same folder, so both must be filled
  // together.
  std::vector<UCRect> areas, outlines;
  for (int i = 0; i < frames.GetLayerArray()->GetCount(); ++i) {
    QVLayer *l = frames.GetLayerArray()->GetLayer(i);
    EXPECT_NE(l->GetLayerType(), static_cast<uint32_t>(QVKIND_FRAME_LINE)) << "frame lines are not part of the material";
    if (auto *folder = dynamic_cast<QVFrameFolderLayer *>(l)) {
      EXPECT_EQ(folder->GetRulerCount(), 1);
      EXPECT_EQ(folder->GetPaletteIndent(), 0);
      areas.push_back(folder->LayerToPage(folder->GetFrameArea()));
      // The panel's outline, in page pixels from the folder's 1/9600 inch.
      const UCPointD *a = folder->GetRulerObject(0)->GetPointDirect(0), *b = folder->GetRulerObject(0)->GetPointDirect(2);
      // 9600 units per inch over 600 pixels per inch gives 16 units per pixel: a corner at 3520
      // units is pixel 220.
      outlines.push_back(UCRect(int(a->x / 16), int(a->y / 16), int(b->x / 16), int(b->y / 16)));
    }
  }
  ASSERT_EQ(areas.size(), 2u) << "one frame folder per closed panel of the shown frame lines";
  // Each panel once, its frame area around it.
  const UCRect panels[] = {UCRect(20, 20, 220, 220), UCRect(300, 20, 500, 220)};
  for (const UCRect &panel : panels) {
    int found = 0;
    for (size_t i = 0; i < outlines.size(); ++i)
      if (outlines[i] == panel) {
        ++found;
        // Left and top may coincide with the panel's, but right and bottom must go beyond them:
        // for a panel ending at 220 the frame area has to reach at least 221.
        EXPECT_TRUE(areas[i].left <= panel.left && areas[i].top <= panel.top && areas[i].right > panel.right &&
                    areas[i].bottom > panel.bottom)
            << panel.left;
      }
    EXPECT_EQ(found, 1) << panel.left;
  }

  // Only hidden frame lines: nothing to keep, no folder.
  layers->GetLayer(layers->GetCount() - 1)->SetVisibility(0);
  MATERIALFOLDERINFO none;
  EXPECT_EQ(none.RegisterPageMaterial(r.Target(), page.get(), nullptr), MATERIAL_REGISTER_NO_FRAMES);
  EXPECT_EQ(r.Entries(), (std::set<std::string>{"mt0001"}));
}

}  // namespace materialregister_test

namespace materialregister_test {

// A halftone layer keeps its kind and tone through a layer material; an 8-bit grey tone is read back as
// the raster layer every reader turns it into.
TEST(MaterialRegister, ToneLayersComeBackFromALayerMaterialAsTheyAreRead) {
  Registry r;
  std::unique_ptr<QVPageDocument> page = Registry::NewPage();
  struct Case {
    int bits;
    uint32_t kind;
  } cases[] = {{1, QVKIND_TONE}, {8, QVKIND_RASTER_V3}};
  int number = 0;
  for (const Case &c : cases) {
    QVLayer *made = page->CreateNewLayer(0, 0, c.bits, 600, "dots", QVKIND_TONE, 0);
    ASSERT_TRUE(made);
    page->InsertLayer(made, -1, 0);
    auto *tone = dynamic_cast<QVToneLayer *>(made);
    ASSERT_TRUE(tone);
    // Only the 1-bit layer stays a tone, so only there are settings worth giving and comparing
    // later. The values are set before registering, because the material stores the layer as it is
    // at that moment.
    if (c.bits == 1) {
      ASSERT_EQ(tone->GetToneType(), QVTone::TONE_HALFTONE);
      tone->GetTone().SetLine(42.5);
      tone->GetTone().SetDensity(30);
      tone->GetTone().SetScreeningAngle(15);
    }
    QVLayerPtrArray layers;
    layers.Add(made);
    MATERIALFOLDERINFO info;
    ASSERT_EQ(info.RegisterLayers(r.Target(), layers), MATERIAL_REGISTERED);
    char folder[32];
    // The counter mirrors the folder numbering: a new Registry starts empty and each pass
    // registers one material, so the passes give mt0001 and mt0002.
    std::snprintf(folder, sizeof folder, "Reg/mt%04d", ++number);
    MATERIALFOLDERINFO read;
    ASSERT_EQ(read.ReadFromFolder(r.tree.Path(folder)), 1) << folder;
    // The descriptor already records the kind the layer will have when read: the 8-bit tone is
    // listed as a raster layer before any layer is loaded.
    EXPECT_EQ(read.layerKind, c.kind) << c.bits;
    for (int mode : {0, 1}) {
      // A new array for each mode, since the layers of the previous pass have been deleted and
      // their pointers must not be used again.
      QVLayerPtrArray back;
      ASSERT_EQ(read.ReadLayers(back, page.get(), mode), 1);
      // A raster layer comes with its empty ruler below it.
      ASSERT_EQ(back.GetSize(), c.kind == QVKIND_RASTER_V3 ? 2 : 1);
      if (back.GetSize() == 2) {
        EXPECT_EQ(back[1]->GetLayerType(), uint32_t{QVKIND_RULER}) << mode;
      }
      EXPECT_EQ(back[0]->GetLayerType(), c.kind) << c.bits << " " << mode;
      EXPECT_STREQ(back[0]->GetName().GetStr(), "dots");
      // Null for the raster case, which skips the tone checks; a raster layer has no line, density
      // or angle to compare.
      if (auto *kept = c.kind == QVKIND_TONE ? dynamic_cast<QVToneLayer *>(back[0]) : nullptr) {
        EXPECT_EQ(kept->GetToneType(), QVTone::TONE_HALFTONE);
        EXPECT_DOUBLE_EQ(kept->GetTone().GetLine(), 42.5);
        EXPECT_EQ(kept->GetTone().GetDensity(), 30);
        EXPECT_EQ(kept->GetTone().GetScreeningAngle(), 15);
      }
      for (int i = 0; i < back.GetSize(); ++i) delete back[i];
    }
  }
}

}  // namespace materialregister_test
