/*
 * Checks the mesh without a window where possible: MeshFixture builds a transform with no view,
 * lays a grid and renders at once, so results can be compared pixel by pixel with computed values.
 * The tests cover the even grid, the extended grid and its surface, hit testing, history, merging,
 * folded cells, distortion maps and command data. Two further tests use a page with a view, for
 * the selection and for the coarse pass. The images need the virtual memory that a global test
 * environment creates before the first test runs.
 */
#include "app/commands/transformdata.h"
#include "app/view/transformmesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/view/selectarea.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/view/testsupport/testimage.h"
#include "app/view/transform.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/tones/qvdistortionoffscreen.h"

namespace transformmesh_test {

namespace {

// Creates the shared virtual memory only when it does not exist yet, so another environment in the
// same test program may have done so before.
class ImageMemory : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};
// The initializer registers the environment before main runs; the test framework takes ownership
// of the object, so nothing here deletes it.
const auto *const kMemory = ::testing::AddGlobalTestEnvironment(new ImageMemory);

using Image = TestImage;
constexpr auto &NewImage = NewTestImage;
constexpr auto &Get = TestImageGet;
constexpr auto &Put = TestImagePut;

// Never yields a value that rendering takes for empty: the 8 bit result lies in 1 to 251 and the
// 32 bit one has full alpha. Pixel (1, 1) gives 7 + 13 + 1 = 21, or 0xFF040305 in 32 bits.
uint32_t PatternValue(int bits, int x, int y) {
  return bits == 8 ? uint32_t((x * 7 + y * 13) % 251 + 1)
                   : 0xFF000000u | uint32_t((x * 5) & 255) | uint32_t((y * 3) & 255) << 8 | uint32_t(((x + y) * 2) & 255) << 16;
}

void FillPattern(UCVOffscreen *image) {
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) Put(image, x, y, PatternValue(image->GetBitCount(), x, y));
}

// A transform without a view whose begin rectangle is rect, with a mesh of the given grid.
struct MeshFixture {
  CTransform transform{nullptr};
  CTransformMesh *mesh;
  MeshFixture(const UCRect &rect, int columns, int rows) {
    // The order matters: the mesh has to exist before GetMesh, and the begin rectangle has to be
    // set before SetGrid, which lays the points over it.
    transform.SetMode(TRANSFORM_MODE_MESH);
    transform.CreateMesh();
    transform.SetFrameFromRect(rect);
    mesh = transform.GetMesh();
    mesh->SetGrid(columns, rows);
  }
  void Render(UCVOffscreen *dst, UCVOffscreen *src, int merge = 0, int distortion = 0, UCRect *changed = nullptr) {
    TRANSFORM_MESH_RENDER_REQUEST r;
    r.destination = dst;
    r.source = src;
    r.columns = mesh->GetColumns();
    r.rows = mesh->GetRows();
    r.points = mesh->GetPoints().GetData();
    r.begin = transform.GetBeginRect();
    r.merge = merge;
    r.distortion = distortion;
    r.changed = changed;
    // With -1 the render is not timed and has no coarse pass, so one call paints everything.
    // Render writes to the index, so it needs a variable of its own.
    int32_t immediate = -1;
    r.blockIndex = &immediate;
    mesh->Render(r);
  }
};

TEST(TransformMesh, EvenGridLaysPointsAndRecordsTheFirstItem) {
  MeshFixture f(UCRect(10, 20, 40, 80), 4, 3);
  const UCTArray<UCPoint> &p = f.mesh->GetPoints();
  ASSERT_EQ(12, p.GetSize());
  EXPECT_EQ(UCPoint(10, 20), p[0]);
  EXPECT_EQ(UCPoint(20, 20), p[1]);
  // Index 7 is row 1, column 3: x = 10 + 3 * 30 / 3 = 40 and y = 20 + 1 * 60 / 2 = 50.
  EXPECT_EQ(UCPoint(40, 50), p[7]);
  EXPECT_EQ(UCPoint(40, 80), p[11]);
  EXPECT_TRUE(f.mesh->IsActive());
  EXPECT_EQ(1, f.mesh->GetUndoCount());
  // Laying a grid over unmoved content records history directly and asks for no preview.
  EXPECT_EQ(0, f.transform.GetPreviewCount());
}

TEST(TransformMesh, EvenGridReproducesTheSource) {
  for (int bits : {8, 32}) {
    SCOPED_TRACE(bits);
    MeshFixture f(UCRect(0, 0, 30, 30), 4, 4);
    Image src = NewImage(bits, 40, 40), dst = NewImage(bits, 40, 40);
    FillPattern(src.get());
    UCRect changed(0, 0, 0, 0);
    f.Render(dst.get(), src.get(), 0, 0, &changed);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const uint32_t want = x < 30 && y < 30 ? PatternValue(bits, x, y) : 0;
        const uint32_t got = Get(dst.get(), x, y);
        // Where nothing is expected, a 32 bit pixel only needs alpha 0; its colour bytes are not
        // compared.
        if (bits == 32 ? (want >> 24 ? want != got : (got >> 24) != 0) : want != got) ++wrong;
      }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(UCRect(0, 0, 30, 30), changed);
  }
}

TEST(TransformMesh, TwoByTwoMeshDoublesTheRectangle) {
  MeshFixture f(UCRect(0, 0, 8, 8), 2, 2);
  // The whole rectangle goes through one cell; pulling the far corners out scales it by 2.
  f.mesh->MovePoint(1, 8, 0);
  f.mesh->MovePoint(2, 0, 8);
  f.mesh->MovePoint(3, 8, 8);
  Image src = NewImage(8, 16, 16), dst = NewImage(8, 20, 20);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) Put(src.get(), x, y, PatternValue(8, x, y));
  f.Render(dst.get(), src.get());
  int wrong = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (Get(dst.get(), x, y) != (x < 16 && y < 16 ? PatternValue(8, x / 2, y / 2) : 0)) ++wrong;
  EXPECT_EQ(0, wrong);
}

TEST(TransformMesh, ExtendedGridReflectsAcrossNeighbours) {
  const UCPoint p[4] = {UCPoint(0, 0), UCPoint(10, 1), UCPoint(2, 10), UCPoint(13, 12)};
  UCTArray<UCPoint> e;
  CTransformMesh::ExtendMeshGrid(p, 2, 2, e);
  ASSERT_EQ(16, e.GetSize());
  EXPECT_EQ(UCPoint(-13, -12), e[0]);       // corner across its diagonal neighbour
  EXPECT_EQ(UCPoint(18, -8), e[3]);         // 2 * (10, 1) - (2, 10)
  EXPECT_EQ(UCPoint(0, 0), e[5]);           // the mesh itself
  EXPECT_EQ(UCPoint(-2, -10), e[1]);        // top border: 2 * P[0][0] - P[1][0]
  // The opposite corner: 2 * (13, 12) - (0, 0).
  EXPECT_EQ(UCPoint(26, 24), e[15]);
}

TEST(TransformMesh, SurfaceIsClampedToTheGrid) {
  // A coarse cell's far corner lies past the last grid line; the surface stays at the grid's edge.
  const UCPoint p[4] = {UCPoint(0, 0), UCPoint(20, 0), UCPoint(0, 20), UCPoint(25, 20)};
  UCTArray<UCPoint> e;
  CTransformMesh::ExtendMeshGrid(p, 2, 2, e);
  const UCPointD edge = CTransformMesh::EvalMeshSpline(e, 2, 2, 1, 1);
  // With two columns the last grid line is 1, so these values must all give the point at (1, 1).
  for (double over : {1.4, 3.0, 8.0}) {
    const UCPointD q = CTransformMesh::EvalMeshSpline(e, 2, 2, over, over);
    EXPECT_DOUBLE_EQ(edge.x, q.x);
    EXPECT_DOUBLE_EQ(edge.y, q.y);
  }
  const UCPointD low = CTransformMesh::EvalMeshSpline(e, 2, 2, -2, -2), zero = CTransformMesh::EvalMeshSpline(e, 2, 2, 0, 0);
  EXPECT_DOUBLE_EQ(zero.x, low.x);
}

TEST(TransformMesh, HitTest) {
  MeshFixture f(UCRect(0, 0, 100, 100), 3, 3);  // points every 50
  // Point 4 is an inner point, so moving it leaves the outline the plain square from 0 to 100.
  f.mesh->MovePoint(4, 50, 0);                  // the centre onto point 5 at (100, 50)
  struct Case {
    UCPoint at;
    int tolerance, want;
  } cases[] = {
      {UCPoint(100, 50), 4, TRANSFORM_HANDLE_MESH + 4},  // the lower index of two points wins
      {UCPoint(47, 0), 4, TRANSFORM_HANDLE_MESH + 1},
      {UCPoint(46, -4), 4, TRANSFORM_HANDLE_MESH + 1},
      {UCPoint(50, -5), 4, TRANSFORM_HANDLE_NONE},       // above the square and the outline
      {UCPoint(54, 1), 4, TRANSFORM_HANDLE_INSIDE},      // right edge of the square excluded
      {UCPoint(30, 30), 4, TRANSFORM_HANDLE_INSIDE},
      {UCPoint(130, 30), 4, TRANSFORM_HANDLE_NONE},
      {UCPoint(-5, 30), 4, TRANSFORM_HANDLE_NONE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    EXPECT_EQ(c.want, f.mesh->HitTestPage(c.at, c.tolerance));
  }
  f.transform.ToggleHandles();
  // With the handles off, the same place near point 1 no longer finds the point and falls through
  // to the outline.
  EXPECT_EQ(TRANSFORM_HANDLE_INSIDE, f.mesh->HitTestPage(UCPoint(50, 1), 4));
}

TEST(TransformMesh, SetGridRecordsAndRendersOnlyAfterMoves) {
  MeshFixture f(UCRect(0, 0, 90, 90), 4, 4);
  // No point has moved since the first grid, so this adds a second history item without a preview.
  f.mesh->SetGrid(5, 5);
  EXPECT_EQ(0, f.transform.GetPreviewCount());
  EXPECT_EQ(2, f.mesh->GetUndoCount());
  f.mesh->MoveAll(3, 4);
  EXPECT_TRUE(f.mesh->IsModified());
  f.mesh->SetGrid(3, 3);
  EXPECT_EQ(1, f.transform.GetPreviewCount());
  // The preview that SetGrid asks for after a move adds the history item, and only one, so the
  // count goes from 2 to 3.
  EXPECT_EQ(3, f.mesh->GetUndoCount());
  EXPECT_FALSE(f.mesh->IsModified());
  EXPECT_EQ(UCPoint(45, 0), f.mesh->GetPoints()[1]);
}

TEST(TransformMesh, UndoAndRedoRestoreWholeGrids) {
  MeshFixture f(UCRect(0, 0, 90, 90), 4, 4);
  f.mesh->Undo();  // only the first item: nothing to go back to
  EXPECT_EQ(1, f.mesh->GetUndoCount());
  f.mesh->MovePoint(5, 7, 7);
  // MovePoint records nothing by itself; this preview stores the moved grid as the second item.
  // The SetGrid below then adds the third through its own preview.
  f.transform.UpdatePreview(0, 9, 1, 0);
  const UCPoint moved = f.mesh->GetPoints()[5];
  f.mesh->SetGrid(3, 2);
  ASSERT_EQ(6, f.mesh->GetPoints().GetSize());

  f.transform.Undo();
  EXPECT_EQ(4, f.mesh->GetColumns());
  EXPECT_EQ(4, f.mesh->GetRows());
  EXPECT_EQ(16, f.mesh->GetPoints().GetSize());
  EXPECT_EQ(moved, f.mesh->GetPoints()[5]);
  // The flag belongs to the stored item, so undo brings back the moved state together with its
  // points.
  EXPECT_TRUE(f.mesh->IsModified());
  f.transform.Undo();
  // Back at the first item: index 5 is row 1, column 1, and 90 / 3 = 30.
  EXPECT_EQ(UCPoint(30, 30), f.mesh->GetPoints()[5]);
  f.transform.Redo();
  f.transform.Redo();
  EXPECT_EQ(3, f.mesh->GetColumns());
  EXPECT_EQ(2, f.mesh->GetRows());
  EXPECT_EQ(0, f.mesh->GetRedoCount());
  // A new step discards what could be redone.
  f.transform.Undo();
  // One undo leaves an item in the redo list, which the preview below has to clear.
  f.mesh->MoveAll(1, 1);
  f.transform.UpdatePreview(0, 9, 1, 0);
  EXPECT_EQ(0, f.mesh->GetRedoCount());
}

TEST(TransformMesh, EightBitMergeDividesBy256) {
  // The grid stays even, so a pixel lands on itself and only the merge formula shows in the
  // result.
  MeshFixture f(UCRect(0, 0, 4, 4), 2, 2);
  Image src = NewImage(8, 4, 4), dst = NewImage(8, 4, 4);
  Put(src.get(), 1, 1, 1);
  Put(dst.get(), 1, 1, 1);
  Put(src.get(), 2, 2, 200);
  f.Render(dst.get(), src.get(), 1);
  EXPECT_EQ(3u, Get(dst.get(), 1, 1));  // 255 - 254 * 254 / 256
  EXPECT_EQ(201u, Get(dst.get(), 2, 2));  // 255 - 55 * 255 / 256 over an empty pixel
  EXPECT_EQ(0u, Get(dst.get(), 0, 0));  // transparent source pixels move nothing
}

TEST(TransformMesh, FoldedCellsAreFilled) {
  MeshFixture f(UCRect(0, 0, 16, 16), 2, 2);
  // The bottom corners cross over: the cell folds into a bow tie.
  f.mesh->MovePoint(2, 16, 0);
  f.mesh->MovePoint(3, -16, 0);
  Image src = NewImage(8, 16, 16), dst = NewImage(8, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) Put(src.get(), x, y, 9);
  f.Render(dst.get(), src.get());
  int painted = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) painted += Get(dst.get(), x, y) == 9;
  // The two halves of the bow tie meet near the middle and cover roughly 128 of the 256 pixels;
  // the bound of 96 leaves room for the edges. The checks in rows 1 and 14 make sure that both
  // halves are filled.
  EXPECT_GT(painted, 16 * 6);
  EXPECT_EQ(9u, Get(dst.get(), 8, 1));
  EXPECT_EQ(9u, Get(dst.get(), 8, 14));
}

TEST(TransformMesh, DistortionPairsAddUp) {
  MeshFixture f(UCRect(0, 0, 4, 4), 2, 2);
  Image src(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), 4, 4, 600));
  Image dst(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), 4, 4, 600));
  {
    // The locks end with this scope, before Render takes its own.
    UCVOffscreenAutoLock a(src.get(), 1), b(dst.get(), 1);
    src->MoveCursor(2, 1);
    static_cast<QVDistortionOffscreen *>(src.get())->SetDistortPixelRangeCheck(3, -2);
    dst->MoveCursor(2, 1);
    static_cast<QVDistortionOffscreen *>(dst.get())->SetDistortPixelRangeCheck(1, 1);
  }
  f.Render(dst.get(), src.get(), 0, 1);
  UCVOffscreenAutoLock lock(dst.get(), 0);
  dst->MoveCursor(2, 1);
  int16_t dx, dy;
  static_cast<QVDistortionOffscreen *>(dst.get())->GetDistortPixel(dx, dy);
  // The offsets are summed: 3 + 1 = 4 and -2 + 1 = -1. The empty pair at (0, 0) leaves its target
  // as it was.
  EXPECT_EQ(4, dx);
  EXPECT_EQ(-1, dy);
  dst->MoveCursor(0, 0);
  static_cast<QVDistortionOffscreen *>(dst.get())->GetDistortPixel(dx, dy);
  EXPECT_EQ(0, dx);
}

TEST(TransformMesh, CommandDataHoldsShares) {
  MeshFixture f(UCRect(0, 0, 100, 50), 2, 2);
  f.mesh->MovePoint(3, 10, -5);
  CCommandTransformMeshData data;
  f.mesh->FillCommandData(data);
  EXPECT_EQ(2, data.columns);
  ASSERT_EQ(4, data.points.GetSize());
  // A move of 10 in a width of 100, and of -5 in a height of 50. The unmoved first point gives 0.
  EXPECT_DOUBLE_EQ(0.1, data.points[3].x);
  EXPECT_DOUBLE_EQ(-0.1, data.points[3].y);
  EXPECT_DOUBLE_EQ(0, data.points[0].x);
}

}  // namespace

namespace {

TEST(TransformMesh, TheSelectionFollowsTheMesh) {
  TestPage page(200, 200);
  CSelectArea *area = page.handler->GetSelectArea();
  ASSERT_TRUE(area->CreateMaskLayers(1));
  area->SelectRect(&page.view, UCRect(20, 20, 80, 80), SELECT_NEW, 0, 0);
  area->MatchSecondMask();
  CTransform t(&page.view);
  t.SetMode(TRANSFORM_MODE_MESH);
  t.CreateMesh();
  t.SetFrameFromRect(UCRect(20, 20, 80, 80));
  t.GetMesh()->SetGrid(2, 2);
  // Shifts the even grid as a whole, so the selection from 20 to 80 must end at 70 to 130 across
  // and 50 to 110 down.
  t.GetMesh()->MoveAll(50, 30);
  t.TransformSelection();
  UCRect bounds;
  area->GetRect(bounds, 1);
  EXPECT_EQ(UCRect(70, 50, 130, 110), bounds);
}

}  // namespace

namespace {

// No time passes on this clock, so the slice is never used up and a timed render completes both
// passes in one call.
uint32_t StillClock() { return 0; }

TEST(TransformMesh, CoarsePassOnASmallRectangleEndsInTheFineImage) {
  TestPage page(100, 100);
  page.view.SetScaleValue(400);  // under 12.5 %: steps of 8
  CTransform t(&page.view);
  t.SetClock(StillClock);
  t.SetMode(TRANSFORM_MODE_MESH);
  t.CreateMesh();
  // At steps of 8 the cells of a 20 pixel side start at 0, 8 and 16, and the last one reaches to
  // 24. Without the clamp in EvalMeshSpline it would paint past the mesh, where the fine pass
  // never paints over it.
  t.SetFrameFromRect(UCRect(0, 0, 20, 20));
  CTransformMesh *mesh = t.GetMesh();
  mesh->SetGrid(4, 4);
  mesh->MovePoint(5, 3, 2);
  Image src = NewImage(8, 24, 24), coarse = NewImage(8, 24, 24), fine = NewImage(8, 24, 24);
  FillPattern(src.get());
  TRANSFORM_MESH_RENDER_REQUEST r;
  r.source = src.get();
  r.columns = r.rows = 4;
  r.points = mesh->GetPoints().GetData();
  r.begin = t.GetBeginRect();
  // Block 0 with the pass flag at 1 asks for the coarse pass first; -1 afterwards shows that the
  // fine pass has finished too.
  int32_t block = 0, pass = 1;
  r.destination = coarse.get();
  r.blockIndex = &block;
  r.passFlag = &pass;
  mesh->Render(r);
  EXPECT_EQ(-1, block);
  int32_t immediate = -1;
  r.destination = fine.get();
  r.blockIndex = &immediate;
  r.passFlag = nullptr;
  mesh->Render(r);
  int differ = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) differ += Get(coarse.get(), x, y) != Get(fine.get(), x, y);
  EXPECT_EQ(0, differ);
}

}  // namespace

}  // namespace transformmesh_test
