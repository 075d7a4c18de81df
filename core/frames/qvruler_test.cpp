/*
 * Checks a ruler's object database, its drawing entry point, its unit conversions and its archive
 * format through small self-contained cases. The database cases register two free functions as
 * callbacks, which append to file-level vectors the assertions then read. The archive cases store
 * into a byte buffer and load it into a fresh object, some of them in both byte orders. One
 * drawing case passes a recording subclass, so what reaches an object can be examined without a
 * page or a bitmap.
 */
#include "core/frames/qvruler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/frames/qvrulercubicbezier.h"

namespace qvruler_test {

// The callbacks are plain function pointers without a context argument, so what they record has to
// live at namespace scope.
std::vector<QVRulerObject *> g_added, g_deleted;
void OnAdd(QVRulerObject *o) { g_added.push_back(o); }
void OnDel(QVRulerObject *o) { g_deleted.push_back(o); }

// Constructing one empties both vectors, so a second Watched in the same test also wipes what the
// first one recorded. Construct it before the calls whose callbacks are to be counted.
struct Watched {
  QVRulerDataBase db;
  Watched() {
    g_added.clear();
    g_deleted.clear();
    db.SetAddCallback(OnAdd);
    db.SetDelCallback(OnDel);
  }
};

// The object comes back as a raw pointer and the tests hand it to a database. Its two vertices for
// x = 20 are (20, 0) and (120, 50).
QVRulerObject *Line(double x) {
  auto *o = new QVRulerObject(0);
  o->AddVertex(UCPointD(x, 0));
  o->AddVertex(UCPointD(x + 100, 50));
  return o;
}

// An object record of any kind word, with a few bytes of its own.
void WriteRecord(UCArchive &ar, uint32_t kind, const QVRulerObject *object) {
  ar.BeginSection();
  if (object) {
    QVRulerDataBase::WriteRulerObject(ar, *object);
  } else {
    // The nesting imitates a stored object: an inner section opens with the kind word, and three
    // integers follow it. A reader that rejects the kind must leave by the section ends, not by
    // knowing the size of the body.
    ar.BeginSection();
    ar.BeginSection();
    ar << kind << int32_t{7};
    ar.EndSection();
    ar << int32_t{1} << int32_t{2} << int32_t{3};
    ar.EndSection();
  }
  ar.EndSection();
}

TEST(RulerDataBase, AnEmptyDatabaseRoundTripsWithoutCallbacks) {
  for (uint32_t order : {4u, 8u}) {
    Watched w;
    auto ar = qvStoringArchive(order);
    w.db.WriteRulerDB(*ar);
    // This second construction clears the vectors, so the assertions below concern the loading
    // alone.
    Watched back;
    back.db.ReadRulerDB(*qvLoadingArchive(qvStoredBytes(*ar), order));
    EXPECT_EQ(back.db.GetObjectCount(), 0);
    EXPECT_TRUE(g_added.empty());
    EXPECT_TRUE(g_deleted.empty());
  }
}

TEST(RulerDataBase, UnknownKindsAreSkippedAndGroupIdsRenumbered) {
  QVRulerObject first(0);
  first.AddVertex(UCPointD(5, 6));
  // 40 and 41 are far from the positions 0 and 1, so the group ids expected after loading cannot
  // be the stored ones.
  first.SetGroupID(40);
  QVRulerCubicBezier third;
  third.SetGroupID(41);
  auto ar = qvStoringArchive(4);
  ar->BeginSection();
  ar->BeginSection();
  *ar << int32_t{3};
  ar->EndSection();
  WriteRecord(*ar, 0, &first);
  // The unknown record stands between two known ones: the third is read correctly only if the skip
  // ends exactly at the record's end.
  WriteRecord(*ar, 11, nullptr);
  WriteRecord(*ar, 10, &third);
  ar->EndSection();
  Watched w;
  w.db.ReadRulerDB(*qvLoadingArchive(qvStoredBytes(*ar), 4));
  ASSERT_EQ(w.db.GetObjectCount(), 2);
  EXPECT_EQ(w.db.GetObjectA(0)->GetType(), 0);
  EXPECT_EQ(w.db.GetObjectA(0)->GetPoint(0).y, 6);
  EXPECT_EQ(w.db.GetObjectA(1)->GetType(), 10);
  EXPECT_EQ(w.db.GetObjectA(0)->GetGroupID(), 0);
  EXPECT_EQ(w.db.GetObjectA(1)->GetGroupID(), 1);
  EXPECT_EQ(w.db.GetObjectA(1)->GetOwner(), &w.db);
  EXPECT_EQ(g_added.size(), 2u);
}

TEST(RulerDataBase, AddingRemovingAndClearingCallBackOnce) {
  Watched w;
  QVRulerObject *a = Line(0);
  w.db.AddObject(a);
  // Adding the same pointer again must neither store it twice nor call back, otherwise the count
  // would be 2 and g_added would hold a twice.
  w.db.AddObject(a);
  EXPECT_EQ(w.db.GetObjectCount(), 1);
  EXPECT_EQ(g_added, std::vector<QVRulerObject *>{a});
  QVRulerObject *b = Line(10);
  // A negative group id asks the database to assign one; with one object already present, b
  // receives 1.
  b->SetGroupID(-5);
  w.db.AddObject(b);
  EXPECT_EQ(b->GetGroupID(), 1);

  w.db.RemoveObject(0);
  EXPECT_EQ(g_deleted, std::vector<QVRulerObject *>{a});
  // RemoveObject reports the object but does not delete it, so from here the test owns a and frees
  // it at the end of the scope.
  std::unique_ptr<QVRulerObject> owned(a);
  EXPECT_EQ(w.db.GetObjectA(0), b);

  g_deleted.clear();
  w.db.AddObject(Line(20));
  w.db.ClearAllObjects();
  // Clearing reports once with a null pointer instead of once for each of the two objects, so a
  // delete callback has to accept null.
  EXPECT_EQ(g_deleted, std::vector<QVRulerObject *>{nullptr});
  w.db.ClearAllObjects();
  EXPECT_EQ(g_deleted.size(), 1u) << "an empty database calls nobody";
}

TEST(RulerDataBase, SelectModesNumberObjectsTogetherOrApart) {
  // Mode 0 gives the three objects one shared number and moves the counter to 2 when the selection
  // ends; mode 1 numbers them 1, 2, 3 and leaves it at 4.
  struct Case {
    int mode;
    std::vector<int> numbers;
    int next;
  } cases[] = {{0, {1, 1, 1}, 2}, {1, {1, 2, 3}, 4}};
  for (const Case &c : cases) {
    QVRulerDataBase db;
    for (int i = 0; i < 3; ++i) db.AddObject(Line(i));
    db.BeginSelect(c.mode);
    for (int i = 0; i < 3; ++i) db.SelectObject(db.GetObjectA(i), 1);
    db.EndSelect();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(db.GetObjectA(i)->GetSelectID(), c.numbers[i]) << c.mode;
    EXPECT_EQ(db.GetSelectCounter(), c.next) << c.mode;
    std::vector<QVRulerObject *> picked;
    // Raising the first object's number to 9 shows that the enumeration follows select ids, not
    // storage order: the object at index 0 must now come last.
    db.GetObjectA(0)->SetSelectID(9);
    db.EnumSelectedObjects(picked, 1);
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked.back(), db.GetObjectA(0));
    db.ClearSelect();
    // The vector still holds three pointers here, so it ends empty only if the enumeration clears
    // its output first.
    db.EnumSelectedObjects(picked, 0);
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(db.GetSelectCounter(), 1);
  }
}

TEST(RulerDataBase, ABezierLineSelectsTheControlsOnBothSides) {
  QVRulerDataBase db;
  auto *path = new QVRulerCubicBezier;
  for (int i = 0; i < 3; ++i) path->InsertVertex(UCPointD(i * 100, 0), -1);
  db.AddObject(path);
  // Vertices 0 to 2 make two lines, 0 and 1. Index 2 would be the closing line, which an open path
  // lacks, so no flag may change.
  db.SelectLine(path, 2, 1);
  EXPECT_EQ(path->GetVertex(2).flags, 0u) << "an open path has no line after its last vertex";
  db.SelectLine(path, 1, 1);
  EXPECT_EQ(path->GetVertex(1).flags, 4u);
  EXPECT_EQ(path->GetVertex(2).flags, 2u);
  EXPECT_TRUE(path->IsLineSelected(1));
}

// Stands in for a drawable object and keeps a copy of the render info, so the values can be
// checked after DrawObject has returned.
class Recorder : public QVRulerObject {
 public:
  void DrawThisObject(QVPageView *, QVRuler *, QVBitmap *, const _RULERRENDERINFO &info) override {
    ++calls;
    seen = info;
  }
  int calls = 0;
  _RULERRENDERINFO seen;
};

TEST(Ruler, DrawObjectHoldsTheOpacityAndSkipsHiddenObjects) {
  QVRuler ruler;
  ruler.SetColor(1);
  ruler.SetSelectColor(2);
  ruler.SetSelectLineColor(3);
  ruler.SetLockedColor(4);
  Recorder r;
  // An opacity of 300 is above the byte range and must arrive as 255. The last two arguments must
  // arrive as flags and mode.
  ruler.DrawObject(nullptr, nullptr, &r, 300, 0x55, 7);
  ASSERT_EQ(r.calls, 1);
  EXPECT_EQ(r.seen.alpha, 255u);
  EXPECT_EQ(r.seen.normalColor, 1u);
  EXPECT_EQ(r.seen.selectedColor, 2u);
  EXPECT_EQ(r.seen.selectedLineColor, 3u);
  EXPECT_EQ(r.seen.lockedColor, 4u);
  EXPECT_EQ(r.seen.mode, 7u);
  EXPECT_EQ(r.seen.flags, 0x55u);
  r.SetVisible(0);
  ruler.DrawObject(nullptr, nullptr, &r, 100, 0, 0);
  EXPECT_EQ(r.calls, 1);
}

TEST(Ruler, SettingsRoundTripAndOlderFilesFillWhite) {
  for (uint32_t order : {4u, 8u}) {
    QVRuler ruler;
    ruler.SetColor(0x112233);
    ruler.SetSelectColor(0x445566);
    ruler.SetSelectLineColor(0x778899);
    ruler.SetLockedColor(0xAABBCC);
    ruler.SetRulerMode(3);
    // Stored as 0 because a fresh ruler has 1, so the value read back proves that the switch was
    // in the archive.
    ruler.SetFillWhite(0);
    ruler.GetDataBase()->AddObject(Line(1));
    auto ar = qvStoringArchive(order);
    ruler.Serialize(*ar);
    QVRuler back;
    back.Serialize(*qvLoadingArchive(qvStoredBytes(*ar), order));
    EXPECT_EQ(back.GetColor(), 0x112233u);
    EXPECT_EQ(back.GetSelectColor(), 0x445566u);
    EXPECT_EQ(back.GetSelectLineColor(), 0x778899u);
    EXPECT_EQ(back.GetLockedColor(), 0xAABBCCu);
    EXPECT_EQ(back.GetRulerMode(), 3);
    EXPECT_EQ(back.GetFillWhite(), 0);
    ASSERT_EQ(back.GetDataBase()->GetObjectCount(), 1);
    // Line(1) has its second vertex at 1 + 100 = 101, which shows that the object's geometry was
    // restored as well.
    EXPECT_EQ(back.GetDataBase()->GetObjectA(0)->GetPoint(1).x, 101);
  }
  // Written before the switch existed: the settings end after the extra word.
  auto ar = qvStoringArchive(4);
  ar->BeginSection();
  ar->BeginSection();
  *ar << uint32_t{1} << uint32_t{2} << uint32_t{3} << uint32_t{4} << int32_t{5} << int32_t{6};
  ar->EndSection();
  QVRulerDataBase().WriteRulerDB(*ar);
  ar->EndSection();
  QVRuler old;
  // Set to 0 first, so the 1 expected below can only come from loading settings that lack the
  // switch.
  old.SetFillWhite(0);
  old.Serialize(*qvLoadingArchive(qvStoredBytes(*ar), 4));
  EXPECT_EQ(old.GetFillWhite(), 1);
  EXPECT_EQ(old.GetRulerMode(), 5);
}

TEST(Ruler, ConversionsFollowThePageResolution) {
  struct Case {
    double resolution;
    UCPointD ruler;
    UCPoint page;
  } cases[] = {
      {600, UCPointD(9600, 4800), UCPoint(600, 300)},
      {350, UCPointD(9600, 4800), UCPoint(350, 175)},
      {350, UCPointD(100, 100), UCPoint(4, 4)},  // 3.65 rounds up
  };
  for (const Case &c : cases) {
    QVRuler ruler;
    // 9600 ruler units correspond to the page resolution in pixels: at 350, 4800 units become 4800
    // * 350 / 9600 = 175 pixels.
    ruler.SetPageResolution(c.resolution);
    EXPECT_EQ(ruler.RulerToPage(c.ruler), c.page) << c.resolution;
    const UCPointD d = ruler.RulerToPageD(c.ruler);
    EXPECT_DOUBLE_EQ(d.x, c.ruler.x * c.resolution / 9600);
    const UCPointD back = ruler.PageToRuler(d);
    EXPECT_NEAR(back.x, c.ruler.x, 1e-9);
    EXPECT_NEAR(back.y, c.ruler.y, 1e-9);
  }
  QVRuler ruler;
  ruler.SetPageResolution(350);
  // The way back multiplies by 9600 / 350, so left 35 gives 960 and bottom 700 gives 19200.
  const UCRectD r = ruler.PageToRuler(UCRectD(35, 70, 350, 700));
  EXPECT_DOUBLE_EQ(r.left, 960);
  EXPECT_DOUBLE_EQ(r.bottom, 19200);
}

TEST(Ruler, CopyMembersLeavesTheFillWhiteSwitch) {
  QVRuler a, b;
  a.SetPageResolution(350);
  a.SetColor(9);
  a.SetFillWhite(0);
  a.GetDataBase()->AddObject(Line(3));
  b.CopyMembers(a);
  EXPECT_EQ(b.GetPageResolution(), 350);
  EXPECT_EQ(b.GetColor(), 9u);
  EXPECT_EQ(b.GetFillWhite(), 1);
  ASSERT_EQ(b.GetDataBase()->GetObjectCount(), 1);
  // The copied database must hold its own clone; with a shared pointer, editing one ruler would
  // change the other.
  EXPECT_NE(b.GetDataBase()->GetObjectA(0), a.GetDataBase()->GetObjectA(0));
}

TEST(Ruler, TheFactoryKnowsKindsZeroToTen) {
  // The range runs past both ends, so that -1, 11 and 12 check the null result while 0 to 10 check
  // the type.
  for (int kind = -1; kind <= 12; ++kind) {
    std::unique_ptr<QVRulerObject> o(QVRuler::CreateRulerObject(kind));
    if (kind < 0 || kind > 10) {
      EXPECT_EQ(o, nullptr) << kind;
    } else {
      ASSERT_NE(o, nullptr) << kind;
      EXPECT_EQ(o->GetType(), kind);
    }
  }
}

}  // namespace qvruler_test
