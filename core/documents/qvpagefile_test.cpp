/*
 * Exercises saving and opening of page documents, and of layer link documents at the end, with
 * real files in a scratch folder. Most tests build a page in memory or take the layer files of a
 * saved one, then read the result back through a second document object, so nothing carries over
 * except what reached the disk. Where a saved file cannot show a case, the page file is written by
 * hand or its bytes are altered before it is opened. Checks look at the reopened layers, at the
 * stored list read straight from the page file, and at the bytes left in the layer folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvlayerlinkdocument.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace {

namespace fs = std::filesystem;

// The six layers: grid, crop marks, a folder holding a raster layer, a ruler and a raster on top.
void MakeSixLayers(QVPageDocument &page) {
  qvTestGeometry(page, 300, 300);
  qvAddLayer(page, QVKIND_GRID, 2, "grid");
  qvAddLayer(page, QVKIND_TOMBOW, 2, "marks");
  // Plain gray, so that 0x200 keeps them raster layers rather than tones.
  qvAddLayer(page, QVKIND_RASTER_V3, 8, "inside", 1)->SetMonoTraceType(0, -1);
  qvAddLayer(page, QVKIND_FOLDER, 8, "folder");
  auto *ruler = static_cast<QVRulerLayer *>(qvAddLayer(page, QVKIND_RULER, 8, "ruler"));
  ruler->AddRulerObject(new QVRulerObject(1));
  qvAddLayer(page, QVKIND_RASTER_V3, 8, "top")->SetMonoTraceType(0, -1);
  // Index 2 is "inside", counting from grid at 0, so the current layer is neither the first nor
  // the topmost and a lost index would show.
  page.GetLayerArray()->SetCurrentIndex(2, 0, 1);
}

// Lists the layer names from index 0 upwards, so one comparison covers the count, the order and
// the names.
std::vector<std::string> Names(const QVPageDocument &page) {
  std::vector<std::string> out;
  for (int i = 0; i < page.GetLayerCount(); ++i) out.push_back(page.GetLayer(i)->GetName().GetStr());
  return out;
}

// Each case runs through two views of the same file: the raw stored list, which shows what was
// written, and a second document, which shows what opening makes of it. In the 0x500 form the
// stored current entry counts from 1, so index 2 is stored as 3 and opens as 2 again. The 0x400
// case stores 1 and opens at 0, although index 2 was current when saving.
TEST(QVPageFile, SixLayersAtEachVersionInBothByteOrders) {
  struct Case {
    uint16_t version;
    std::vector<std::string> names;
    int32_t storedCurrent;
    // Zero-based index after opening. In the 0x200 case it counts the added rulers too: seven
    // layers come back, so the top one is 6.
    int openCurrent;
    std::vector<std::string> opened;  // as read back, when not as stored
  };
  const std::vector<std::string> all = {"grid", "marks", "inside", "folder", "ruler", "top"};
  const Case cases[] = {
      {0x500, all, 3, 2, {}},
      {0x400, all, 1, 0, {}},
      // A plain folder has no 0x200 form; the rasters come back converted, each with an empty ruler
      // below it, so the top one is current.
      {0x200, {"grid", "marks", "inside", "ruler", "top"}, 1, 6,
       {"grid", "marks", "Ruler", "inside", "ruler", "Ruler", "top"}},
  };
  for (uint32_t order : {4u, 8u}) {
    for (const Case &c : cases) {
      // A new main for each case starts from its own byte order setting rather than the one left
      // by the case before.
      QVTestMain main;
      main->SetEndianMode(order, 0);
      main->SetEndianMode(order, 1);
      UCTestFolder folder;
      QVPageDocument page;
      MakeSixLayers(page);
      page.SetSerializeVersion(c.version);
      UCFilePath path = folder.PathOf("page.qpg");
      ASSERT_TRUE(page.OnSaveDocument(&path));
      // The raw reader is given the same order the file was written in; the document below gets no
      // such argument.
      const QVStoredList stored = qvReadStoredList(folder.Native("page.qpg"), order);
      EXPECT_EQ(stored.count, static_cast<int32_t>(c.names.size())) << c.version << " " << order;
      EXPECT_EQ(stored.current, c.storedCurrent) << c.version << " " << order;

      QVPageDocument read;
      ASSERT_TRUE(read.OnOpenDocument(path));
      // An empty opened list stands for "the same names as stored", which holds for the cases that
      // need no conversion.
      EXPECT_EQ(Names(read), c.opened.empty() ? c.names : c.opened) << c.version << " " << order;
      EXPECT_EQ(read.GetLayerArray()->GetCurrentIndex(), c.openCurrent) << c.version << " " << order;
      EXPECT_EQ(read.GetSerializeVersion(), c.version);
    }
  }
}

// Opening an older file leaves its version on the document, here 0x400, yet the next save writes
// 0x500 without the test setting it.
TEST(QVPageFile, AnOlderPageSavedAgainIsACurrentPage) {
  QVTestMain main;
  UCTestFolder folder;
  UCFilePath path = folder.PathOf("page.qpg");
  {
    QVPageDocument page;
    MakeSixLayers(page);
    page.SetSerializeVersion(0x400);
    ASSERT_TRUE(page.OnSaveDocument(&path));
  }
  QVPageDocument older;
  ASSERT_TRUE(older.OnOpenDocument(path));
  ASSERT_EQ(older.GetSerializeVersion(), 0x400);
  // The 0x400 file opened at index 0, so moving to 3 makes a stored 4 proof that the new choice
  // was written and not the old one.
  older.GetLayerArray()->SetCurrentIndex(3, 0, 1);
  UCFilePath again = folder.PathOf("again.qpg");
  ASSERT_TRUE(older.OnSaveDocument(&again));
  // The current form throughout: the head's version and the current layer's entry.
  EXPECT_EQ(qvReadStoredList(folder.Native("again.qpg")).current, 4);
  QVPageDocument read;
  ASSERT_TRUE(read.OnOpenDocument(again));
  EXPECT_EQ(read.GetSerializeVersion(), 0x500);
  EXPECT_EQ(read.GetLayerArray()->GetCurrentIndex(), 3);
}

// The raster layer exists in the file alone: the stored list has three entries while the page that
// was saved still has two layers. Saving in an older form must not change the document in memory.
TEST(QVPageFile, OlderVersionGainsARasterLayerWhenItHasNone) {
  QVTestMain main;
  UCTestFolder folder;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  qvAddLayer(page, QVKIND_GRID, 2, "grid");
  qvAddLayer(page, QVKIND_TOMBOW, 2, "marks");
  page.SetSerializeVersion(0x200);
  UCFilePath path = folder.PathOf("page.qpg");
  ASSERT_TRUE(page.OnSaveDocument(&path));
  EXPECT_EQ(qvReadStoredList(folder.Native("page.qpg")).count, 3);
  EXPECT_EQ(page.GetLayerCount(), 2);

  QVPageDocument read;
  ASSERT_TRUE(read.OnOpenDocument(path));
  ASSERT_EQ(qvKinds(read), (std::vector<uint32_t>{QVKIND_GRID, QVKIND_TOMBOW, QVKIND_RASTER_V3}));
  EXPECT_EQ(read.GetLayer(2)->GetBitCount(), 2);
}

// Writes a page file by hand: the given version, entries and folder name, optionally without the
// trailing words and the print settings.
struct Entry {
  uint32_t kind;
  // The name of the layer's file inside the layer folder, not the name the layer shows; the latter
  // is read from the layer file itself.
  std::string name;
};

// The parts go out in the order the reader expects: head, geometry, the section with the list,
// then the print settings. The version goes into the head only and changes nothing else here, so
// the caller has to choose the two flags to suit it. The current entry is written as given,
// counted from 1, which lets a test store one that is out of range.
void Craft(const std::string &path, uint16_t version, const std::vector<Entry> &entries, int32_t current,
           bool trailing, bool printSettings, const char *folderName = "layer") {
  UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileCreate(UCFilePath(path.c_str()), 0, QVPAGE_FILE_TYPE, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE,
                CREATE_ALWAYS, 0);
  ar << QVPAGE_FILE_TYPE << version << uint32_t(QVMAIN_EDITION_DEFAULT);
  QVPageInfo info;
  info.SetUnit(0);
  info.SetPageSize(UCLength(64, 0, 600), UCLength(64, 0, 600));
  info.Serialize(ar);
  // The list is one section with a section inside it for each entry. Each begin needs its end, and
  // the trailing words belong inside the outer section, so leaving them out gives a shorter list
  // and not a broken file.
  ar.BeginSection();
  ar << int32_t(entries.size()) << current << UCString(folderName);
  for (const Entry &e : entries) {
    ar.BeginSection();
    ar << e.kind << UCString(e.name.c_str());
    ar.EndSection();
  }
  // The 5 and 6 in the middle are the reserved pair, which the tests look for as GetReserved(0)
  // and GetReserved(1).
  if (trailing) ar << int32_t(0) << int32_t(5) << int32_t(6) << int32_t(0);
  ar.EndSection();
  if (printSettings) {
    QVPrintSettings settings;
    int32_t registered = 1;
    settings.WriteForDocument(ar, registered);
  }
  ar.DoFlush();
  ar.FileClose();
}

// A page of three raster layers named a, b, c saved in the folder; returns the layer file names.
std::vector<std::string> SaveThree(const UCTestFolder &folder, const char *name = "page.qpg",
                                   uint16_t version = 0x500) {
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  for (const char *n : {"a", "b", "c"}) qvAddLayer(page, QVKIND_RASTER_V3, 8, n);
  page.SetSerializeVersion(version);
  UCFilePath path = folder.PathOf(name);
  EXPECT_TRUE(page.OnSaveDocument(&path));
  std::vector<std::string> files;
  // The names are taken from the layers after the save, so that callers can write them into lists
  // of their own without knowing how they are chosen.
  for (int i = 0; i < 3; ++i) {
    UCFilePath p;
    UCString n;
    page.GetLayer(i)->GetDocumentFilePath(p);
    p.GetFileName(n);
    files.push_back(n.GetStr());
  }
  return files;
}

// The hand-written page files lie beside a properly saved one and list its layer files, so the
// layers can be read and only the form of the page file differs.
TEST(QVPageFile, OptionalTailsAndOlderVersions) {
  QVTestMain main;
  UCTestFolder folder;
  const std::vector<std::string> files = SaveThree(folder, "saved.qpg");
  const std::vector<Entry> one = {{QVKIND_RASTER_V3, files[0]}};

  // A list that ends after its entries keeps the page's reserved pair.
  Craft(folder.Native("short.qpg"), 0x500, one, 1, false, true);
  QVPageDocument page;
  // Set before opening, and different from the 5 that the trailing words would bring: finding 7
  // afterwards shows that the open left the value alone.
  page.SetReserved(0, 7);
  UCFilePath path = folder.PathOf("short.qpg");
  ASSERT_TRUE(page.OnOpenDocument(path));
  EXPECT_EQ(page.GetLayerCount(), 1);
  EXPECT_EQ(page.GetReserved(0), 7);
  // The print settings come after the list section, so finding them shows that reading goes on at
  // the right place after a list without its trailing words.
  EXPECT_EQ(page.IsRegistPrintSettings(), 1);

  // With the trailing words, the pair is read; 0x300 has no print settings.
  Craft(folder.Native("old.qpg"), 0x300, one, 1, true, false);
  QVPageDocument old;
  path = folder.PathOf("old.qpg");
  ASSERT_TRUE(old.OnOpenDocument(path));
  EXPECT_EQ(old.GetReserved(0), 5);
  EXPECT_EQ(old.GetReserved(1), 6);
  EXPECT_EQ(old.IsRegistPrintSettings(), 0);

  // A stored current entry beyond the layers opens the topmost.
  const std::vector<Entry> three = {{5, files[0]}, {5, files[1]}, {5, files[2]}};
  // Entry 9 of three would be index 8; the open settles for the last valid index, 2.
  Craft(folder.Native("beyond.qpg"), 0x500, three, 9, true, true);
  QVPageDocument beyond;
  path = folder.PathOf("beyond.qpg");
  ASSERT_TRUE(beyond.OnOpenDocument(path));
  EXPECT_EQ(beyond.GetLayerArray()->GetCurrentIndex(), 2);
}

// The read filter has to be set before the open. It narrows what is loaded, while the entries
// passed over must survive a later save, both as files and as places in the list.
TEST(QVPageFile, ReadTypeListReadsOnlyThoseKinds) {
  QVTestMain main;
  QVTestKinds templates({QVKIND_TEMPLATE});
  UCTestFolder folder;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  qvAddLayer(page, QVKIND_RASTER_V3, 8, "a");
  qvAddLayer(page, QVKIND_TEMPLATE, 8, "template");
  qvAddLayer(page, QVKIND_RASTER_V3, 8, "b");
  UCFilePath path = folder.PathOf("page.qpg");
  ASSERT_TRUE(page.OnSaveDocument(&path));
  // Counted before the partial read, to be compared after the save in place.
  const size_t files = std::distance(fs::directory_iterator(folder.Native("layer")), fs::directory_iterator());

  QVPageDocument read;
  UCTArray<uint32_t> kinds;
  kinds.Add(QVKIND_TEMPLATE);
  read.SetReadLayerType(kinds);
  ASSERT_TRUE(read.OnOpenDocument(path));
  EXPECT_EQ(Names(read), (std::vector<std::string>{"template"}));
  // A page read in part leaves the files of the layers it did not read.
  ASSERT_TRUE(read.OnSaveDocument(nullptr));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Native("layer")), fs::directory_iterator()),
            static_cast<long>(files));
  // ... and still lists them, in their places.
  QVPageDocument whole;
  // This document has no filter, so it shows what the list on disk holds and not what the filtered
  // page had in memory.
  ASSERT_TRUE(whole.OnOpenDocument(path));
  EXPECT_EQ(Names(whole), (std::vector<std::string>{"a", "template", "b"}));
}

// A layer file that cannot be read costs the page that one layer, not the whole open. Its entry is
// kept, and saves must carry both the entry and the file's bytes through unchanged, in the current
// form as well as in 0x400.
TEST(QVPageFile, AnUnreadableLayerFileSurvivesAnInPlaceSave) {
  QVTestMain main;
  for (uint16_t version : {uint16_t(0x500), uint16_t(0x400)}) {
    UCTestFolder folder;
    const std::vector<std::string> files = SaveThree(folder, "page.qpg", version);
    const std::string damaged = folder.Native("layer/" + files[1]);
    // A fixed pattern that no save would produce, so equal bytes later mean that the file was
    // carried over as it was.
    const std::vector<unsigned char> garbage(40, 0x5A);
    UCTestFolder::WriteBytes(damaged, garbage);

    QVPageDocument page;
    UCFilePath path = folder.PathOf("page.qpg");
    ASSERT_TRUE(page.OnOpenDocument(path));
    EXPECT_EQ(Names(page), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(page.GetKeptEntryCount(), 1);
    // The layer is renamed and marked as modified so that the save has something to write;
    // otherwise the kept file might survive just because nothing was done.
    page.GetLayer(0)->SetName("a2");
    page.GetLayer(0)->PushModify();
    ASSERT_TRUE(page.OnSaveDocument(nullptr));
    EXPECT_EQ(UCTestFolder::ReadBytes(damaged), garbage) << version;
    // Three entries are the two layers that were read and the one that was kept.
    EXPECT_EQ(qvReadStoredList(folder.Native("page.qpg")).count, 3) << version;

    // Saved under a new name, the kept file goes along.
    UCTestFolder other;
    UCFilePath moved = other.PathOf("page.qpg");
    ASSERT_TRUE(page.OnSaveDocument(&moved));
    EXPECT_EQ(UCTestFolder::ReadBytes(other.Native("layer/" + files[1])), garbage);

    QVPageDocument again;
    // Back to the first folder, which must still hold the result of the save in place after the
    // page was also saved elsewhere.
    path = folder.PathOf("page.qpg");
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(Names(again), (std::vector<std::string>{"a2", "c"}));
    EXPECT_EQ(again.GetKeptEntryCount(), 1);
  }
}

// A page of a grid and three raster layers a, b, c drawn with noise, so that their blocks are stored
// compressed; returns the layer file names, the grid's first.
std::vector<std::string> SaveDrawn(const UCTestFolder &folder) {
  QVPageDocument page;
  qvTestGeometry(page, 300, 300);
  qvAddLayer(page, QVKIND_GRID, 2, "grid");
  // A fixed seed makes the same picture on each run. It runs on from layer to layer, so a, b and c
  // differ, and the unsigned arithmetic wraps by definition.
  uint32_t seed = 7;
  for (const char *n : {"a", "b", "c"}) {
    UCVOffscreen *image = qvAddLayer(page, QVKIND_RASTER_V3, 8, n)->GetOffscreenImage();
    // The lock covers the drawing and ends with the loop body, before the page is saved.
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) {
        seed = seed * 1103515245u + 12345u;
        image->MoveCursor(x, y);
        // The top eight bits are used because the low bits of such a generator repeat after short
        // periods, which would compress far better than noise.
        image->Set8BitColor(static_cast<unsigned char>(seed >> 24));
      }
  }
  UCFilePath path = folder.PathOf("page.qpg");
  EXPECT_TRUE(page.OnSaveDocument(&path));
  std::vector<std::string> files;
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    UCFilePath p;
    UCString n;
    page.GetLayer(i)->GetDocumentFilePath(p);
    p.GetFileName(n);
    files.push_back(n.GetStr());
  }
  return files;
}

// Returns the offset of the first match, or npos when there is none. The bytes are searched as
// they are, zeros included.
size_t Find(const std::vector<unsigned char> &bytes, const std::string &what) {
  const auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
  return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

// Takes a snapshot of a folder keyed by file name, so that two of them can be compared file by
// file. It does not go into subfolders and expects plain files.
std::map<std::string, std::vector<unsigned char>> FolderBytes(const std::string &folder) {
  std::map<std::string, std::vector<unsigned char>> out;
  for (const auto &e : fs::directory_iterator(folder))
    out[e.path().filename().string()] = UCTestFolder::ReadBytes(e.path().string());
  return out;
}

// What the page could not read: its unread entries' file names, and the layers whose stored blocks do
// not decode; each with its error.
std::map<std::string, int> Unread(QVPageDocument &page) {
  std::map<std::string, int> out;
  for (const QVPageDocument::KeptEntry &k : page.GetKeptEntries())
    if (k.error) out[k.fileName.GetStr()] = k.error;
  for (int i = 0; i < page.GetLayerCount(); ++i)
    if (const int error = page.GetLayer(i)->DecodeStoredImage()) {
      UCFilePath p;
      UCString n;
      page.GetLayer(i)->GetDocumentFilePath(p);
      p.GetFileName(n);
      out[n.GetStr()] = error;
    }
  return out;
}

// Each case damages layer b alone in a fresh folder, then checks three things: the page reports
// exactly that one name, a save caused by a change to another layer leaves all files of the folder
// but the changed layer's as they were, and reopening gives the same report.
TEST(QVPageFile, DamagedLayersAreToldAndKeptThroughAnInPlaceSave) {
  QVTestMain main;
  enum Damage { FlippedName, TruncatedFile, FlippedBlockByte, SwappedKind };
  struct Case {
    const char *what;
    Damage damage;
    // The layer opens and only its blocks fail to decode.
    bool opens;
  };
  const Case cases[] = {
      {"a flipped byte in a layer file name", FlippedName, false},
      {"a truncated layer file", TruncatedFile, false},
      {"a flipped byte in block data", FlippedBlockByte, true},
      {"a layer file swapped for another kind's", SwappedKind, false},
  };
  for (const Case &c : cases) {
    UCTestFolder folder;
    const std::vector<std::string> files = SaveDrawn(folder);
    const std::string pageFile = folder.Native("page.qpg"), layers = folder.Native("layer");
    // The names follow the page order grid, a, b, c, so index 2 is the file of b.
    const std::string b = layers + "/" + files[2];
    // The name expected in the report. It differs from the file of b only where the list itself is
    // damaged.
    std::string unreadName = files[2];
    switch (c.damage) {
      case FlippedName: {
        std::vector<unsigned char> bytes = UCTestFolder::ReadBytes(pageFile);
        // Flipping one bit in the first letter makes the list point to a file that does not exist:
        // a '0' (0x30), for instance, would become 'p' (0x70). The same flip on the expected name
        // keeps the two in step. The layer file is unharmed but no longer listed, and must still
        // not be deleted.
        const size_t at = Find(bytes, files[2]);
        ASSERT_NE(at, std::string::npos);
        bytes[at] ^= 0x40;
        unreadName[0] = static_cast<char>(unreadName[0] ^ 0x40);
        UCTestFolder::WriteBytes(pageFile, bytes);
        break;
      }
      case TruncatedFile: {
        std::vector<unsigned char> bytes = UCTestFolder::ReadBytes(b);
        bytes.resize(bytes.size() / 2);
        UCTestFolder::WriteBytes(b, bytes);
        break;
      }
      case FlippedBlockByte: {
        // Inside the last zlib stream of the file, which holds the image's blocks.
        std::vector<unsigned char> bytes = UCTestFolder::ReadBytes(b);
        size_t last = std::string::npos;
        // 0x78 0x9C is a common zlib stream header. Each match replaces the one before, so the
        // last remains. Writing the bound as i + 1 keeps it from wrapping when there are no bytes.
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
          if (bytes[i] == 0x78 && bytes[i + 1] == 0x9C) last = i;
        ASSERT_NE(last, std::string::npos);
        // Ensures that the byte changed at last + 100 is well past the stream's header and has at
        // least 100 bytes after it.
        ASSERT_LT(last + 200, bytes.size());
        bytes[last + 100] ^= 0x5A;
        UCTestFolder::WriteBytes(b, bytes);
        break;
      }
      case SwappedKind:
        // The grid's file is whole and readable in itself; only its kind disagrees with the entry
        // in the list.
        fs::copy_file(layers + "/" + files[0], b, fs::copy_options::overwrite_existing);
        break;
    }
    // Taken after the damage and before the open, so the damaged file is itself part of what must
    // stay the same.
    const auto before = FolderBytes(layers);

    QVPageDocument page;
    UCFilePath path = folder.PathOf("page.qpg");
    ASSERT_TRUE(page.OnOpenDocument(path)) << c.what;
    // All four layers open when only the blocks are bad. Otherwise b is missing and its entry
    // counts as unread.
    EXPECT_EQ(page.GetLayerCount(), c.opens ? 4 : 3) << c.what;
    EXPECT_EQ(page.HasUnreadEntry(), c.opens ? 0 : 1) << c.what;
    EXPECT_EQ(Unread(page), (std::map<std::string, int>{{unreadName, UC_ERR_FILE_FORMAT}})) << c.what;

    // A change elsewhere makes the save rewrite the page; nothing of the folder goes.
    page.GetLayer(1)->SetName("a2");
    page.GetLayer(1)->PushModify();
    ASSERT_TRUE(page.OnSaveDocument(nullptr)) << c.what;
    const auto after = FolderBytes(layers);
    // The rewritten layer may move to a file of a new name; every other file stays as it was.
    for (const auto &[name, bytes] : before) {
      if (name == files[1]) continue;
      ASSERT_TRUE(after.count(name)) << c.what << ": " << name << " was deleted";
      EXPECT_EQ(after.at(name), bytes) << c.what << ": " << name;
    }
    // Four entries in each case: either four layers, or three and the kept one.
    EXPECT_EQ(qvReadStoredList(pageFile).count, 4) << c.what;

    // Read again, the page tells the same.
    QVPageDocument again;
    ASSERT_TRUE(again.OnOpenDocument(path)) << c.what;
    EXPECT_EQ(Unread(again), (std::map<std::string, int>{{unreadName, UC_ERR_FILE_FORMAT}})) << c.what;
  }
}

// Two levels are told apart. An entry with an unfit file name is passed over and the rest of the
// page still opens, while an unfit folder name refuses the whole page, since no entry could be
// looked up.
TEST(QVPageFile, NamesFromTheFileStayInsideTheLayerFolder) {
  QVTestMain main;
  UCTestFolder folder;
  const std::vector<std::string> files = SaveThree(folder);
  // Layer files beside the page and at an absolute path, which the entries must not reach.
  fs::copy_file(folder.Native("layer/" + files[1]), folder.Native(files[1]));
  // These copies are real layer files, so if the entries reached them the layers would load and
  // their names would appear below.
  const std::string absolute = folder.Native(files[2]) + ".abs.qra";
  fs::copy_file(folder.Native("layer/" + files[2]), absolute);
  const std::vector<Entry> entries = {
      {5, files[0]}, {5, "../" + files[1]}, {5, absolute}, {5, ""}, {5, "."}, {5, "sub/" + files[2]}};
  Craft(folder.Native("escape.qpg"), 0x500, entries, 1, true, true);
  QVPageDocument page;
  UCFilePath path = folder.PathOf("escape.qpg");
  ASSERT_TRUE(page.OnOpenDocument(path));
  EXPECT_EQ(Names(page), (std::vector<std::string>{"a"}));

  // The single entry is a good one here, so the refusal comes from the folder name alone.
  for (const char *bad : {"..", "../layer", "/tmp", "", "a/b", "."}) {
    Craft(folder.Native("bad.qpg"), 0x500, {{5, files[0]}}, 1, true, true, bad);
    QVPageDocument refused;
    path = folder.PathOf("bad.qpg");
    EXPECT_EQ(qvErrorOf([&] { refused.OnOpenDocument(path); }), UC_ERR_FILE_FORMAT) << bad;
    EXPECT_EQ(refused.GetLayerCount(), 0);
  }
}

TEST(QVPageFile, AnEntryWhoseFileIsOfAnotherKindIsKeptAsDamaged) {
  QVTestMain main;
  UCTestFolder folder;
  const std::vector<std::string> files = SaveThree(folder);
  // Raster files listed under kinds whose classes could read them as their own. (An older page lists
  // its raster files as the older kind they were converted from.)
  for (uint32_t kind : {uint32_t(QVKIND_SELECT_AREA), uint32_t(QVKIND_MASK), uint32_t(QVKIND_REVERSE)}) {
    SCOPED_TRACE(testing::Message() << std::hex << kind);
    // The first entry is listed correctly so that the page has a layer to open with; a page that
    // lists layers but can read none is an error, as a later test shows.
    Craft(folder.Native("swapped.qpg"), 0x500, {{QVKIND_RASTER_V3, files[0]}, {kind, files[1]}}, 1, true, true);
    QVPageDocument page;
    UCFilePath path = folder.PathOf("swapped.qpg");
    ASSERT_TRUE(page.OnOpenDocument(path));
    EXPECT_EQ(Names(page), (std::vector<std::string>{"a"}));
    ASSERT_EQ(page.GetKeptEntryCount(), 1);
    // The kept entry holds the kind from the list, not the one found in the file, so saving it
    // again would not alter the entry.
    EXPECT_EQ(page.GetKeptEntries()[0].kind, kind);
    EXPECT_EQ(page.GetKeptEntries()[0].error, UC_ERR_FILE_FORMAT);
  }
}

// The geometry is checked as a whole before it is taken over: a bad value raises a format error
// and the object keeps its earlier width.
TEST(QVPageFile, ADamagedGeometryIsRefused) {
  QVTestMain main;
  const double nan = std::nan("");
  // Each row departs from sound values in a single field. The last one is finite as stored, but
  // 1e308 divided by a resolution of 1e-10 comes to 1e318, past the largest double of about
  // 1.8e308, so testing the stored number alone would miss it.
  const struct Case {
    const char *what;
    double resolution, width;
    UCLength ditch;
  } cases[] = {
      {"resolution NaN", nan, 64, UCLength(5, 2)},
      {"resolution 0", 0, 64, UCLength(5, 2)},
      {"width 0", 600, 0, UCLength(5, 2)},
      {"width NaN", 600, nan, UCLength(5, 2)},
      {"ditch infinite", 600, 64, UCLength(std::numeric_limits<double>::infinity(), 2)},
      {"ditch past any number once in millimetres", 600, 64, UCLength(1e308, 0, 1e-10)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto out = qvStoringArchive();
    UCArchive &ar = *out;
    ar.BeginSection();
    // Written field by field, as the reader expects them, because the aim is to store values a
    // sound geometry would not hold. Only the resolution, the width and the ditch come from the
    // case.
    ar << c.resolution << int32_t(1) << UCLength(c.width, 0, 600) << UCLength(64, 0, 600) << int32_t(0) << int32_t(0)
       << UCLength(50, 0, 600) << UCLength(50, 0, 600) << c.ditch << UCLength(40, 0, 600) << UCLength(40, 0, 600)
       << UCString("") << UCString("");
    ar.EndSection();
    auto in = qvLoadingArchive(qvStoredBytes(*out));
    QVPageInfo info;
    const UCLength before = info.GetWidth();
    EXPECT_EQ(qvErrorOf([&] { info.Serialize(*in); }), UC_ERR_FILE_FORMAT);
    EXPECT_EQ(info.GetWidth(), before) << "the geometry stays as it was";
  }
}

TEST(QVPageFile, PageThatListedLayersButReadNoneIsAnError) {
  QVTestMain main;
  UCTestFolder folder;
  // The listed file is not in the folder, so the list has one entry and no layer can be read.
  Craft(folder.Native("empty.qpg"), 0x500, {{5, "0001.qra"}}, 1, true, true);
  QVPageDocument page;
  UCFilePath path = folder.PathOf("empty.qpg");
  unsigned alert = 0;
  EXPECT_NE(qvErrorOf([&] { page.OnOpenDocument(path); }, &alert), 0);
  EXPECT_EQ(alert, QVALERT_NO_LAYER_READ);
  // An empty list is a valid page, unlike a list whose layers all fail. The same document object
  // is used again, so this also shows that the failed open did not spoil it.
  Craft(folder.Native("none.qpg"), 0x500, {}, 0, true, true);
  path = folder.PathOf("none.qpg");
  EXPECT_TRUE(page.OnOpenDocument(path));
}

// Tries each length from 0 up to one byte short of the whole file. The cut file lies beside the
// intact layer folder, so with a late cut the layers can already have been read; the document must
// still end up with none.
TEST(QVPageFile, TruncatedPageFilesAreRefusedWhole) {
  QVTestMain main;
  UCTestFolder folder;
  SaveThree(folder);
  const std::vector<unsigned char> whole = UCTestFolder::ReadBytes(folder.Native("page.qpg"));
  for (size_t n = 0; n < whole.size(); ++n) {
    UCTestFolder::WriteBytes(folder.Native("cut.qpg"), std::vector<unsigned char>(whole.begin(), whole.begin() + n));
    QVPageDocument page;
    UCFilePath path = folder.PathOf("cut.qpg");
    EXPECT_NE(qvErrorOf([&] { page.OnOpenDocument(path); }), 0) << n;
    EXPECT_EQ(page.GetLayerCount(), 0) << n;
  }
}

// Geometry whose writing fails halfway, as a full disk would.
class FailingInfo : public QVPageInfo {
 public:
  // Puts out two numbers before throwing, so the failure comes when part of the geometry has been
  // written. Loading is passed on to the base class unchanged.
  void Serialize(UCArchive &ar) override {
    if (ar.IsSaving()) {
      ar << int32_t(1) << int32_t(2);
      ucThrowError(ERROR_DISK_FULL);
    }
    QVPageInfo::Serialize(ar);
  }
};

TEST(QVPageFile, WritePageInfoReplacesOnlyTheGeometry) {
  QVTestMain main;
  UCTestFolder folder;
  SaveThree(folder);
  const UCFilePath path = folder.PathOf("page.qpg");
  const std::vector<unsigned char> before = UCTestFolder::ReadBytes(folder.Native("page.qpg"));

  FailingInfo failing;
  // The error must reach the caller, and the page file must be byte for byte what it was, although
  // some of the new geometry had been written.
  EXPECT_EQ(qvErrorOf([&] { QVPageDocument::WritePageInfo(failing, path); }), ERROR_DISK_FULL);
  EXPECT_EQ(UCTestFolder::ReadBytes(folder.Native("page.qpg")), before);
  // Just the page file and the layer folder may remain; a leftover temporary file would make the
  // count 3.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);  // page and layer

  QVPageInfo info;
  info.SetBaseResolution(300);
  info.SetUnit(0);
  // Both lengths are given at the same 300 as the base resolution, so they come back as 80 and 90
  // pixels.
  info.SetPageSize(UCLength(80, 0, 300), UCLength(90, 0, 300));
  QVPageDocument::WritePageInfo(info, path);
  QVPageInfo back;
  QVPageDocument::ReadPageInfo(back, path);
  EXPECT_EQ(back.GetBaseResolution(), 300);
  EXPECT_EQ(back.GetWidthAsPixel(), 80);
  QVPageDocument page;
  UCFilePath open = path;
  // Opening the page in full shows that the parts after the geometry, the layer list among them,
  // are still found even though the page had 64 by 64 before.
  ASSERT_TRUE(page.OnOpenDocument(open));
  EXPECT_EQ(Names(page), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(page.GetHeightAsPixel(), 90);

  // The first four bytes are not the page file type, so the file is refused with a format error.
  UCTestFolder::WriteBytes(folder.Native("other.qpg"), {'N', 'O', 'P', 'E', 0, 5, 0, 0, 0, 0});
  EXPECT_EQ(qvErrorOf([&] { QVPageDocument::WritePageInfo(info, folder.PathOf("other.qpg")); }), UC_ERR_FILE_FORMAT);
}

// A link document keeps its layers in a list of its own and uses the page they belong to. Losing
// one layer file must cost that layer only, and must be reported through IsDeleteLayer.
TEST(QVLayerLinkDocument, RoundTripWithAMissingFile) {
  QVTestMain main;
  UCTestFolder folder;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  QVLayerLinkDocument link(&page);
  for (const char *n : {"a", "b", "c"}) link.AddLayer(page.CreateNewLayer(0, 0, 8, 600, n, QVKIND_RASTER_V3, 1), 1);
  UCFilePath path = folder.PathOf("layer.qlk");
  ASSERT_TRUE(link.OnSaveDocument(&path));
  EXPECT_TRUE(link.GetLayer(0)->IsNewDocument());  // the layers' own state comes back

  std::vector<fs::path> files;
  for (const auto &e : fs::directory_iterator(folder.Native("layer"))) files.push_back(e.path());
  ASSERT_EQ(files.size(), 3u);
  // A directory iterator gives its entries in no set order. Sorted by name, the files follow the
  // order in which the layers were added, so the middle one belongs to b.
  std::sort(files.begin(), files.end());
  fs::remove(files[1]);

  QVLayerLinkDocument read(&page);
  ASSERT_TRUE(read.OnOpenDocument(path));
  ASSERT_EQ(read.GetLayerCount(), 2);
  EXPECT_STREQ(read.GetLayer(0)->GetName().GetStr(), "a");
  EXPECT_STREQ(read.GetLayer(1)->GetName().GetStr(), "c");
  EXPECT_EQ(read.IsDeleteLayer(), 1);
  read.DeleteLayer(0);
  EXPECT_EQ(read.GetLayerCount(), 1);

  // A damaged list releases what it read.
  std::vector<unsigned char> bytes = UCTestFolder::ReadBytes(folder.Native("layer.qlk"));
  // Three bytes off the end leave the list incomplete after its entries have begun, so there is
  // something to release when the open fails.
  bytes.resize(bytes.size() - 3);
  UCTestFolder::WriteBytes(folder.Native("cut.qlk"), bytes);
  QVLayerLinkDocument cut(&page);
  UCFilePath cutPath = folder.PathOf("cut.qlk");
  EXPECT_NE(qvErrorOf([&] { cut.OnOpenDocument(cutPath); }), 0);
  EXPECT_EQ(cut.GetLayerCount(), 0);
}

}  // namespace
