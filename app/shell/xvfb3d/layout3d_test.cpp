// The 3D layout driven from outside on a virtual X server, without a window manager and under openbox:
// a page holds a 3D layout folder over its rendered preview layer and a layer of one free ruler; the
// ruler layer's row is dragged onto the folder's row in the layer palette, the step undone and redone
// from the Edit menu and the page saved from the File menu. The saved page holds the ruler's new 3D
// object in the layout's data, and its preview layer is what the scene renders to. Then the factory box
// comes in through File, Import, its dialog starting in the factory 3D data folder; the box is dragged
// to the right and the camera turned by the mouse, the page as the turn shows it at the zoom it opened
// with compared with the view redrawn there, the turn undone and the page saved again: the box
// stays moved, the camera is as it came; two more boxes come in, each layout's preview layer named apart.
// A story page with panels, ink and a tone gets a box through File, Import and is saved; the program,
// started again with a story of spreads remembered from that page as the new story's template, makes
// the spread at its start: the box's layout is on both pages, each box follows a drag on its own page,
// and both stay so when the page is saved and opened again.
// Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/3d/c3dltcontrol.h"
#include "app/3d/lock3d.h"
#include "app/3d/testsupport/z3dscenefixture.h"
#include "app/3d/z3drender.h"
#include "app/3d/z3dscene.h"
#include "app/shell/testsupport/storypage.h"
#include "app/shell/testsupport/usertemplate.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/storyrecords.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include <X11/keysym.h>

namespace layout3d_test {

// A page in a page view with its 3D layout control, as the program holds one, outside the program.
struct LayoutSession {
  LayoutSession() {
    _CREATEVMPARAM memory{64, nullptr, 0, 0};
    ucCreateVirtualMemory(&memory);
    QV3DLTLayerInfo::SetCallBack(Get3DLTExpandCallBack(), Get3DLTFreeCallBack(), Get3DLTThirdCallBack());
    Init3DPreviewLock();
    page = new QVPageDocument;
    page->ShowProgress(0);
  }
  ~LayoutSession() {
    view.DetachDocHandler();
    QV3DLTLayerInfo::SetCallBack(nullptr, nullptr, nullptr);
  }
  void Show() {
    handler.SetDocument(page);
    view.AttachDocHandler(&handler);
    control = Find3DLTControl(&view);
  }
  // The first, or the one of the name.
  QVFolderLayer *Layout(const char *name = nullptr) {
    for (int i = 0; i < page->GetLayerCount(); ++i)
      if (QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(page->GetLayer(i)))
        if (!name || f->GetName() == name) return f;
    return nullptr;
  }
  // The linked layout's frame rendered straight into a fresh image of the preview layer's size.
  std::vector<uint32_t> DirectRender() {
    QVLayer *preview = control->link.GetPreviewLayer();
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(32),
                                                                   UCVOffscreen::DeleteOffscreen);
    image->Create(ucGetVirtualMemory(), preview->GetWidth(), preview->GetHeight(), preview->GetResolution());
    UCRect frame;
    control->link.GetFrameRect(frame, preview);
    control->UpdateProjection();
    RenderPreviewRect(*control->link.GetScene(), *control->link.GetPreviewSettings(), frame,
                      control->GetOutlineWidth(), control->showGrids, *image);
    return Z3DImagePixels(image.get());
  }

  QVTestMain core;
  CPageDocHandler handler;
  QVPageDocument *page = nullptr;
  CPageView view;
  C3DLTControl *control = nullptr;
};

// Bottom first: Base; the layout folder (open) over its 32-bit preview layer, rendered, its scene two
// cubes; a ruler layer in the drawing section with one free ruler, current.
void saveLayoutPage(const std::string &path) {
  LayoutSession s;
  qvTestGeometry(*s.page, 800, 1100);
  qvAddLayer(*s.page, QVKIND_RASTER_V3, 8, "Base");
  QVLayer *preview = qvAddLayer(*s.page, QVKIND_RASTER_V3, 32, "Preview", 1);
  preview->CreateAliasID();
  auto *folder = static_cast<QVFolderLayer *>(qvAddLayer(*s.page, QVKIND_FOLDER, 8, "Layout"));
  folder->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
  folder->Set3DLTFrameRect(UCRect(0, 0, 800, 1100));
  folder->Get3DLTLayerInfo().SetPreviewLayerID(preview->GetAliasID());
  folder->SetOpen(1);
  QVLayer *rulers = qvAddLayer(*s.page, QVKIND_RULER, 8, "Rulers");
  rulers->SetLayerCategory(folder->GetLayerCategory());
  auto *function = dynamic_cast<QVRulerFunction *>(rulers);
  ASSERT_NE(function, nullptr);
  auto *free = new QVRulerCubicBezier;
  // Ruler space is sixteen to a page pixel.
  free->AddVertex(UCPointD(200 * 16, 300 * 16), UCPointD(200 * 16, 300 * 16), UCPointD(300 * 16, 250 * 16), 0);
  free->AddVertex(UCPointD(600 * 16, 400 * 16), UCPointD(500 * 16, 450 * 16), UCPointD(600 * 16, 400 * 16), 0);
  function->AddRulerObject(free);
  s.page->GetLayerArray()->SetCurrentLayer(rulers, 0, 1);
  s.Show();

  s.control->SelectLayer(folder, 0, nullptr, 0, 0);
  TZ3DScene *scene = s.control->link.GetScene();
  ASSERT_NE(scene, nullptr);
  AddCubeMesh(*scene->AddObject(), -6, 6);
  TZ3DObject *second = scene->AddObject();
  AddCubeMesh(*second, -3, 3);
  second->SetTranslation({10, 4, 0});
  s.control->link.SetModified(1);
  s.control->UpdateRendering(0, 0);
  ASSERT_FALSE(preview->GetOffscreenImage()->IsExtentEmpty());
  s.control->SelectLayer(rulers, 0, nullptr, 0, 0);  // writes the scene into the folder's block
  UCFilePath target(path.c_str());
  ASSERT_TRUE(s.page->OnSaveDocument(&target));
}

struct SavedLayout {
  int opened = 0;
  int objects = 0;
  int rulerObjects = 0;
  bool previewAsRendered = false;
};

SavedLayout readLayout(const std::string &path) {
  SavedLayout out;
  LayoutSession s;
  UCFilePath file(path.c_str());
  if (!s.page->OnOpenDocument(file)) return out;
  out.opened = 1;
  s.Show();
  QVFolderLayer *folder = s.Layout();
  if (!folder) return out;
  s.control->SelectLayer(folder, 0, nullptr, 0, 0);
  TZ3DScene *scene = s.control->link.GetScene();
  QVLayer *preview = s.control->link.GetPreviewLayer();
  if (!scene || !preview) return out;
  out.objects = static_cast<int>(scene->objects.size());
  for (TZ3DObject *o : scene->objects) out.rulerObjects += o->fromRuler;
  const std::vector<uint32_t> shown = Z3DImagePixels(preview->GetOffscreenImage());
  out.previewAsRendered = !shown.empty() && shown == s.DirectRender();
  return out;
}

struct SavedBox {
  int found = 0;
  double translationX = 0;
  TZ3DVector cameraAngles;
  bool previewAsRendered = false;
};

// The imported box's layout as the saved page holds it.
SavedBox readBox(const std::string &path) {
  SavedBox out;
  LayoutSession s;
  UCFilePath file(path.c_str());
  if (!s.page->OnOpenDocument(file)) return out;
  s.Show();
  QVFolderLayer *folder = s.Layout("Box");
  if (!folder) return out;
  s.control->SelectLayer(folder, 0, nullptr, 0, 0);
  TZ3DScene *scene = s.control->link.GetScene();
  QVLayer *preview = s.control->link.GetPreviewLayer();
  if (!scene || !preview || scene->objects.size() != 1) return out;
  out.found = 1;
  out.translationX = scene->objects[0]->translation.x;
  out.cameraAngles = scene->cameraAngles;
  const std::vector<uint32_t> shown = Z3DImagePixels(preview->GetOffscreenImage());
  out.previewAsRendered = !shown.empty() && shown == s.DirectRender();
  return out;
}

// The story page a person uses as the template of their stories, its panel folders closed, with the
// balloon on top current.
constexpr int kTemplateWidth = 1200, kTemplateHeight = 1700;

// One layout of a spread as the page file holds it, left to right.
struct SpreadLayout {
  UCRect frame;  // page pixels
  int objects = 0;
  double translationX = 0;
  bool previewOwn = false;  // a preview layer right under the layout, no other layout's
  int paletteRow = -1;      // its row in its section of the layer palette
};

std::vector<SpreadLayout> readSpreadLayouts(const std::string &path) {
  std::vector<SpreadLayout> out;
  LayoutSession s;
  UCFilePath file(path.c_str());
  if (!s.page->OnOpenDocument(file)) return out;
  s.Show();
  std::vector<QVFolderLayer *> folders;
  for (int i = 0; i < s.page->GetLayerCount(); ++i)
    if (QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(s.page->GetLayer(i))) folders.push_back(f);
  std::set<QVLayer *> previews;
  for (QVFolderLayer *folder : folders) {
    SpreadLayout l;
    folder->Get3DLTFrameRect(l.frame, nullptr);
    // The palette lists a section's shown layers from the top down.
    QVLayerArray *list = s.page->GetLayerArray();
    l.paletteRow = 0;
    for (int i = list->GetCount() - 1; i > list->GetIndex(folder); --i)
      l.paletteRow += list->IsDisplayLayer(list->GetLayer(i)) &&
                      list->GetLayer(i)->GetLayerCategory() == folder->GetLayerCategory();
    QVLayer *preview = folder->Find3DPreviewLayer();
    l.previewOwn = preview && s.page->GetLayerArray()->GetUpperIndentLayer(preview) == folder &&
                   previews.insert(preview).second;
    s.control->SelectLayer(folder, 0, nullptr, 0, 0);
    TZ3DScene *scene = s.control->link.GetScene();
    if (scene && preview) {
      l.objects = static_cast<int>(scene->objects.size());
      if (l.objects > 0) l.translationX = scene->objects[0]->translation.x;
    }
    out.push_back(l);
  }
  std::sort(out.begin(), out.end(), [](const SpreadLayout &a, const SpreadLayout &b) { return a.frame.left < b.frame.left; });
  return out;
}

// The spread page file written below the folder.
std::string spreadPageBelow(const std::string &folder) {
  for (const auto &e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == ".qpg" && QvSavedPageInfo(e.path().string()).GetStructure() == 0)
      return e.path().string();
  return {};
}

// The left page of a spread shown in the page window, found by its top margin: the first row of the
// window with a white run as wide as a sixth of the window, which the layout frame's red lines end at
// the page's sides; its top is where the white above it ends.
QvPaperMap LeftPageOfSpread(const QImage &shot, const QvXWindow &frame) {
  for (int y = frame.y + 40; y < frame.y + frame.height / 2; ++y)
    for (int x = frame.x + 10; x < frame.x + frame.width / 2; ++x) {
      const QvBox run = QvPaperAround(shot, x, y);
      if (run.Width() > frame.width / 6) return QvPaperMap(run, kTemplateWidth);
      if (run.Width() > 0) x = run.right;
    }
  return QvPaperMap(QvBox{}, kTemplateWidth);
}

class Layout3DJourney : public QvProgramJourney {
 protected:
  Layout3DJourney() : QvProgramJourney("layout3d") {}

  // Edit, Redo: the Edit menu's second item.
  void Redo(const QvXWindow &frame) {
    QvPageScreen &s = Screen();
    s.OpenMenu(frame, QvPageScreen::kEditTitleX, "edit_menu");
    X().Key(XK_Down);
    X().Key(XK_Down);
    X().Key(XK_Return);
    s.Shot("redone");
  }
  // File, Save: the fifth row of the File menu, past its separators.
  void Save(const QvXWindow &frame) {
    QvPageScreen &s = Screen();
    s.OpenMenu(frame, QvPageScreen::kFileTitleX, "file_menu");
    for (int i = 0; i < 5; ++i) X().Key(XK_Down);
    s.Shot("save_item");
    X().Key(XK_Return);
    s.Shot("saved");
  }
  // File, Save, and whether the page was written within ten seconds.
  bool SaveWrites(const QvXWindow &frame, const std::string &path) {
    const auto before = std::filesystem::last_write_time(path);
    Save(frame);
    return QvXWait::Poll([&] { return std::filesystem::last_write_time(path) != before; }, 10000);
  }
  // View, Rotation and the row of its submenu (1: 0 degrees, 2: 90 degrees), the screen after it.
  const QImage &RotateView(const QvXWindow &frame, int row, const std::string &step) {
    constexpr int kViewTitleX = 130;
    Screen().OpenMenu(frame, kViewTitleX, step + "_menu");
    X().Key(XK_Down);
    X().Key(XK_Right);
    QvSettle(X());
    for (int i = 0; i < row; ++i) X().Key(XK_Down);
    X().Key(XK_Return);
    Screen().Settle();
    return Screen().Shot(step);
  }
  // The program started on the files given, its layer palette shown, and the page zoomed out by one step
  // from the fitted zoom, to a step that a zoom in and out again comes back to, about the point of the page
  // window this part of its width in; a zero width, with the failure recorded, when either did not show.
  QvXWindow StartZoomedOut(QvProgram &program, const std::vector<std::string> &files, int widthPart) {
    QvXInput &x = X();
    const QvXWindow f = StartProgram(program, files, 40000);
    if (f.width == 0) return f;
    if (!x.AwaitByName("Layers")) {
      ADD_FAILURE() << "no layer palette";
      return {};
    }
    Screen().Settle();
    x.Move(f.x + f.width / widthPart, f.y + f.height / 2);
    x.Key(XK_KP_Subtract, {XK_Control_L});
    Screen().Settle();
    return f;
  }
  // A drag in twelve steps from a point by the distance given, and the screen after it.
  const QImage &DragBy(int x0, int y0, int dx, int dy, const char *step) {
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i <= 12; ++i) points.emplace_back(x0 + dx * i / 12, y0 + dy * i / 12);
    X().Drag(points, 30);
    return Screen().Shot(step);
  }
};

TEST_P(Layout3DJourney, ARulerLayerBecomesA3DObjectAndAnImportedBoxIsMovedAndItsCameraTurnUndone) {
  const std::string path = Home().Tmp() + "/layout3d.qpg";
  saveLayoutPage(path);
  if (HasFailure()) return;
  const SavedLayout made = readLayout(path);
  ASSERT_EQ(made.objects, 2) << "the fixture page";
  ASSERT_TRUE(made.previewAsRendered) << "the fixture page's preview";
  const auto written = std::filesystem::last_write_time(path);

  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {path}, 40000);
    ASSERT_GT(f.width, 0);
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    s.Settle();
    const QvXWindow p = x.Geometry(palette);
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("layout_page"), p, cx, cy)) << "no opacity edit in the palette";
    const QvLayerRows rows(cx, cy);
    const QImage &before = s.Shot("before_drop");
    before.copy(p.x, p.y, p.width, p.height)
        .save(QString::fromStdString(std::string("layout3d_") + QvTestWmName(GetParam()) + "_before_drop.png"));

    // Rulers, the top row, dragged onto the middle of the layout folder's row below it.
    std::vector<std::pair<int, int>> drag;
    for (int i = 0; i <= 12; ++i) drag.emplace_back(rows.NameX(), rows.Y(0) + (rows.Y(1) - rows.Y(0)) * i / 12);
    x.Drag(drag, 40);
    const QImage &after = s.Shot("after_drop");
    after.copy(p.x, p.y, p.width, p.height)
        .save(QString::fromStdString(std::string("layout3d_") + QvTestWmName(GetParam()) + "_after_drop.png"));

    s.Undo(f);
    Redo(f);
    Save(f);
    ASSERT_TRUE(QvXWait::Poll([&] { return std::filesystem::last_write_time(path) != written; }, 10000))
        << "File, Save did not write the page";
    const SavedLayout dropped = readLayout(path);
    EXPECT_EQ(dropped.objects, 3) << "the ruler's 3D object is not in the layout";

    // The box by its bare name: the dialog starts in the factory 3D data folder.
    // The layout's cubes fill the page's middle: the paper is found by its white top, and is as high as
    // the page's 1100 by 800 pixels make it.
    const QvBox top = QvPaperAround(s.Shot("page_top"), f.x + f.width * 3 / 8, f.y + f.height / 8);
    ASSERT_GT(top.Width(), 100) << "no paper at the top of the page window";
    const QvBox paper{top.left, top.top, top.right, top.top + top.Width() * 1100 / 800};
    ASSERT_TRUE(ImportImage(f, "Box.z3d", 3));
    const QImage imported = s.Shot("box_imported");
    const int px = (paper.left + paper.right) / 2, py = (paper.top + paper.bottom) / 2;
    const QImage moved = DragBy(px, py, 60, 0, "box_moved");
    EXPECT_NE(moved.copy(paper.left, paper.top, paper.Width(), paper.Height()),
              imported.copy(paper.left, paper.top, paper.Width(), paper.Height()))
        << "the box did not move on the page";
    const QImage turned = DragBy(paper.left + 15, paper.top + 15, 40, 20, "camera_turned");
    EXPECT_NE(turned.copy(paper.left, paper.top, paper.Width(), paper.Height()),
              moved.copy(paper.left, paper.top, paper.Width(), paper.Height()))
        << "the camera did not turn";
    // At the zoom the page opened with, which no zoom step comes back to, the view as the turn left it
    // is the page redrawn whole: the view turned a quarter and back.
    s.Settle();
    const QImage shown = s.Shot("camera_turn_shown");
    RotateView(f, 2, "view_quarter_turned");
    const QImage redrawn = RotateView(f, 1, "view_turned_back");
    EXPECT_EQ(redrawn.copy(paper.left, paper.top, paper.Width(), paper.Height()),
              shown.copy(paper.left, paper.top, paper.Width(), paper.Height()))
        << "the turn showed only once the view was redrawn";
    const QImage undone = s.Undo(f);
    EXPECT_EQ(undone.copy(paper.left, paper.top, paper.Width(), paper.Height()),
              moved.copy(paper.left, paper.top, paper.Width(), paper.Height()))
        << "undoing the turn did not bring back the moved box's view";
    // Two more boxes: each layout's preview layer has a name of its own.
    ASSERT_TRUE(ImportImage(f, "Box.z3d", 3));
    ASSERT_TRUE(ImportImage(f, "Box.z3d", 3));
    s.Shot("boxes_imported");
    ASSERT_TRUE(SaveWrites(f, path)) << "File, Save did not write the page";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
  }

  {
    LayoutSession session;
    UCFilePath file(path.c_str());
    ASSERT_TRUE(session.page->OnOpenDocument(file));
    std::vector<std::string> previews;
    for (int i = 0; i < session.page->GetLayerCount(); ++i)
      if (QVFolderLayer *folder = QVFolderLayer::LayerTo3DLTLayer(session.page->GetLayer(i)))
        if (QVLayer *preview = folder->Find3DPreviewLayer()) previews.emplace_back(preview->GetName().GetStr());
    EXPECT_EQ(previews.size(), 4u) << "four layouts, each with its preview layer";
    EXPECT_EQ(std::set<std::string>(previews.begin(), previews.end()).size(), previews.size())
        << "two preview layers share a name";
  }
  const SavedBox box = readBox(path);
  ASSERT_EQ(box.found, 1) << "the imported box is not in the saved page";
  EXPECT_GT(box.translationX, 0.5) << "the box's move is not kept";
  EXPECT_EQ(box.cameraAngles.x, 0) << "the camera's turn was not undone";
  EXPECT_EQ(box.cameraAngles.y, 15);
  EXPECT_TRUE(box.previewAsRendered) << "the box's preview layer is not what its scene renders to";

  const SavedLayout saved = readLayout(path);
  ASSERT_EQ(saved.opened, 1) << "the saved page";
  EXPECT_EQ(saved.objects, 3) << "the ruler's 3D object is not in the layout";
  EXPECT_EQ(saved.rulerObjects, 1);
  EXPECT_TRUE(saved.previewAsRendered) << "the preview layer is not what the scene renders to";
}

// A box imported and saved, the program quit and started again on the page: the box follows the very
// first drag, and a camera turn shows on the page as it is, the same picture a zoom there and back
// redraws.
TEST_P(Layout3DJourney, AReopenedLayoutFollowsTheFirstDragAndShowsTheCameraTurnAtOnce) {
  const std::string path = Home().Tmp() + "/reopened3d.qpg";
  saveLayoutPage(path);
  if (HasFailure()) return;
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  auto paperOf = [&](const QvXWindow &f) {
    const QvBox top = QvPaperAround(s.Shot("page_top"), f.x + f.width * 3 / 8, f.y + f.height / 4);
    return QvBox{top.left, top.top, top.right, top.top + top.Width() * 1100 / 800};
  };
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {path}, 40000);
    ASSERT_GT(f.width, 0);
    s.Settle();
    ASSERT_TRUE(ImportImage(f, "Box.z3d", 3));
    s.Shot("box_imported");
    ASSERT_TRUE(SaveWrites(f, path)) << "File, Save did not write the page";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
  }
  const SavedBox imported = readBox(path);
  ASSERT_EQ(imported.found, 1) << "the imported box is not in the saved page";
  {
    QvProgram program;
    const QvXWindow f = StartZoomedOut(program, {path}, 3);
    ASSERT_GT(f.width, 0);
    const QvBox paper = paperOf(f);
    ASSERT_GT(paper.Width(), 100) << "no paper at the top of the page window";
    auto onPaper = [&](const QImage &shot) { return shot.copy(paper.left, paper.top, paper.Width(), paper.Height()); };
    const QImage reopened = s.Shot("reopened");
    const int px = (paper.left + paper.right) / 2, py = (paper.top + paper.bottom) / 2;
    const QImage moved = DragBy(px, py, 60, 0, "box_moved");
    EXPECT_NE(onPaper(moved), onPaper(reopened)) << "the first drag after reopening did not move the box";
    const QImage turned = DragBy(paper.left + 15, paper.top + 15, 40, 20, "camera_turned");
    EXPECT_NE(onPaper(turned), onPaper(moved)) << "the camera did not turn";
    // Ctrl and the keypad's plus and minus: in and out again about the same point, every block redrawn.
    x.Move(f.x + f.width / 3, f.y + f.height / 2);
    x.Key(XK_KP_Add, {XK_Control_L});
    s.Settle();
    x.Key(XK_KP_Subtract, {XK_Control_L});
    s.Settle();
    const QImage redrawn = s.Shot("zoomed_back");
    EXPECT_EQ(onPaper(turned), onPaper(redrawn)) << "the turn showed only once the view was redrawn";
    ASSERT_TRUE(SaveWrites(f, path)) << "File, Save did not write the page";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
  }
  const SavedBox box = readBox(path);
  ASSERT_EQ(box.found, 1);
  EXPECT_GT(box.translationX, imported.translationX + 0.5) << "the box's move after reopening is not kept";
  EXPECT_NE(box.cameraAngles.x, imported.cameraAngles.x) << "the camera's turn is not kept";
}


TEST_P(Layout3DJourney, ASpreadMadeFromATemplateWithABoxHasABoxOnEachPageThatMovesAlsoAfterReopening) {
  namespace fs = std::filesystem;
  const std::string templatePage = Home().Tmp() + "/template/page.qpg";
  ASSERT_TRUE(QvWriteStoryPage(templatePage, QvStoryLayout(kTemplateWidth, kTemplateHeight), [](QvStoryPageLayers &l) {
    for (QVFrameFolderLayer *f : l.folders) f->SetOpen(0);
    return static_cast<QVLayer *>(l.balloons.back());
  }));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {templatePage}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_TRUE(x.AwaitByName("Layers")) << "no layer palette";
    s.Settle();
    s.Shot("template");
    ASSERT_TRUE(ImportImage(f, "Box.z3d", 3));
    s.Shot("template_box");
    ASSERT_TRUE(SaveWrites(f, templatePage)) << "File, Save did not write the template page";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
  }
  ASSERT_EQ(readBox(templatePage).found, 1) << "the template holds no box";

  // The new story remembered: two pages a spread, from the template's folder.
  {
    CUserEnvironment env;
    env.Init(7);
    CStoryDlgData story;
    story.Load(env.GetPreferenceFolder());
    story.create.pageInfo = QvSavedPageInfo(templatePage);
    UCFilePath folder;
    UCFilePath(templatePage.c_str()).GetFolderPath(folder);
    story.create.templateFolder = folder;
    story.create.pageStructure = 0;
    story.create.pageCount = 2;
    story.create.pageEnding = 0;
    story.create.pageStart = 0;
    story.Save(env.GetPreferenceFolder());
  }

  std::string savedSpread;
  {
    // Out by a step about the left page, so that the right one shows left of the palettes.
    QvProgram program;
    const QvXWindow f = StartZoomedOut(program, {}, 4);
    ASSERT_GT(f.width, 0);
    const Window palette = x.AwaitByName("Layers");
    const std::string spread = spreadPageBelow(Home().Documents());
    ASSERT_FALSE(spread.empty()) << "the program made no spread page";
    const std::vector<SpreadLayout> made = readSpreadLayouts(spread);
    ASSERT_EQ(made.size(), 2u) << "a layout on each page of the spread";
    for (const SpreadLayout &l : made) {
      EXPECT_TRUE(l.previewOwn) << "a layout without a preview layer of its own";
      EXPECT_EQ(l.objects, 1);
    }
    EXPECT_EQ(made[1].frame.left - made[0].frame.left, kTemplateWidth) << "the right page's layout is not on the right page";

    const QvPaperMap map = LeftPageOfSpread(s.Shot("spread"), f);
    ASSERT_GT(map.paper.Width(), 100) << "no left page in the page window";
    const auto page = [&](int fromX, int toX) {
      const auto [l, t] = map(fromX, 150);
      const auto [r, b] = map(toX, kTemplateHeight - 150);
      return QvBox{l, t, r, b};
    };
    const QvBox leftPage = page(100, kTemplateWidth - 100), rightPage = page(kTemplateWidth + 100, 2 * kTemplateWidth - 100);
    // The current layout is the left page's: its box follows a drag there, the right one stays.
    const QImage before = s.Last();
    const auto [lx, ly] = map(kTemplateWidth / 2, kTemplateHeight / 2);
    const QImage leftMoved = DragBy(lx, ly, 40, 0, "left_box_moved");
    EXPECT_GT(QvChanged(before, leftMoved, leftPage), 100) << "the left page's box did not move";
    EXPECT_EQ(QvChanged(before, leftMoved, rightPage), 0) << "the right page's box moved with the left one";

    // The right page's layout chosen in the layer palette, below the left page's layers: its box moves.
    EXPECT_EQ(made[0].paletteRow, 0) << "the left page's layout is not the palette's top row";
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(leftMoved, x.Geometry(palette), cx, cy)) << "no opacity edit in the palette";
    const QvLayerRows rows(cx, cy);
    x.Click(rows.NameX(), rows.Y(made[1].paletteRow));
    s.Settle();
    const QImage chosen = s.Shot("right_layout_chosen");
    const auto [rx, ry] = map(kTemplateWidth * 3 / 2, kTemplateHeight / 2);
    const QImage rightMoved = DragBy(rx, ry, -40, 0, "right_box_moved");
    EXPECT_GT(QvChanged(chosen, rightMoved, rightPage), 100) << "the right page's box did not move";
    EXPECT_EQ(QvChanged(chosen, rightMoved, leftPage), 0) << "the left page's box moved with the right one";
    // The story may give the page's folder its new name as it saves.
    const auto written = fs::last_write_time(spread);
    Save(f);
    ASSERT_TRUE(QvXWait::Poll([&] {
      savedSpread = spreadPageBelow(Home().Documents());
      return !savedSpread.empty() && fs::last_write_time(savedSpread) != written;
    }, 10000)) << "File, Save did not write the spread";
    const std::vector<SpreadLayout> saved = readSpreadLayouts(savedSpread);
    ASSERT_EQ(saved.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(saved[i].previewOwn) << i;
      EXPECT_GT(std::abs(saved[i].translationX - made[i].translationX), 0.5) << "the move of box " << i << " is not kept";
    }
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStory);
  }
  ASSERT_TRUE(fs::exists(savedSpread)) << "the story's spread is gone";
  const std::vector<SpreadLayout> saved = readSpreadLayouts(savedSpread);
  ASSERT_EQ(saved.size(), 2u);

  // Opened again, the right page's layout current as it was saved: its box follows the first drag.
  {
    QvProgram program;
    const QvXWindow f = StartZoomedOut(program, {savedSpread}, 4);
    ASSERT_GT(f.width, 0);
    const QvPaperMap map = LeftPageOfSpread(s.Shot("reopened"), f);
    ASSERT_GT(map.paper.Width(), 100) << "no left page in the page window";
    const QImage reopened = s.Last();
    const auto [l, t] = map(kTemplateWidth + 100, 150);
    const auto [r, b] = map(2 * kTemplateWidth - 100, kTemplateHeight - 150);
    const auto [rx, ry] = map(kTemplateWidth * 3 / 2, kTemplateHeight / 2);
    const QImage moved = DragBy(rx, ry, -40, 0, "reopened_right_box_moved");
    EXPECT_GT(QvChanged(reopened, moved, QvBox{l, t, r, b}), 100) << "the reopened right page's box did not move";
    ASSERT_TRUE(SaveWrites(f, savedSpread)) << "File, Save did not write the reopened spread";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
  }
  const std::vector<SpreadLayout> again = readSpreadLayouts(savedSpread);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].translationX, saved[0].translationX) << "the left page's box moved with the right one";
  EXPECT_GT(std::abs(again[1].translationX - saved[1].translationX), 0.5) << "the reopened right box's move is not kept";
  for (const SpreadLayout &layout : again) EXPECT_TRUE(layout.previewOwn);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Layout3DJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace layout3d_test
