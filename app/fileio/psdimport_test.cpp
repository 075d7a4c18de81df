/*
 * Builds small Photoshop documents in memory, writes them to disk and imports them into an open
 * page window, then checks the layers, dialogs, message boxes and undo steps that come of it. A
 * document goes through WriteFile to a path and from there through Import, which has to register a
 * script for the options dialog beforehand because the dialog opens while the import call is still
 * running. Tests take the page's layer count before an import and look for the new layers from
 * that index on. Files stack their layers from the bottom up, and the page is read in the same
 * order. Options outlive a reader, so the order of imports within a test matters.
 */
#include "app/fileio/psdfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/testsupport/storycommandtest.h"
#include "app/dialogs/psdoptionsdlg.h"
#include "app/fileio/testsupport/readimagepage.h"
#include "app/dialogs/testsupport/newlayeranswer.h"
#include "app/fileio/testsupport/psdwriter.h"
#include "app/history/domanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/importsettings.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/ucimagebudget.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/dialog/windialog.h"

namespace psdimport_test {

using namespace psdtest;

// A 2 x 2 layer of four channels at (left, top): opaque red, green and blue over the first pixel.
Layer PsdImportSquare(const char *name, int32_t top, int32_t left, uint8_t flags = 0) {
  Layer l;
  l.top = top;
  l.left = left;
  // Bottom and right are exclusive: a top of 1 gives rows 1 and 2.
  l.bottom = top + 2;
  l.right = left + 2;
  l.name = name;
  l.flags = flags;
  // Channel -1 is transparency; 0, 1 and 2 are red, green and blue, with samples stored row by
  // row. The first pixel is therefore (10, 20, 30) and opaque, which PixelAt reads as 0xFF1E140A.
  l.channels = {{-1, RawChannel({255, 255, 255, 255})},
                {0, RawChannel({10, 11, 12, 13})},
                {1, RawChannel({20, 21, 22, 23})},
                {2, RawChannel({30, 31, 32, 33})}};
  return l;
}

// A record without pixels that marks one end of a group. Since records run from the bottom up, the
// type 3 divider comes before the group's members and the type 1 divider, which carries the
// group's name and flags, after them. Flag value 2 hides a layer, here and in PsdImportSquare.
Layer PsdImportDivider(const char *name, uint32_t type, uint8_t flags = 0) {
  Layer l;
  l.name = name;
  l.flags = flags;
  l.extra = SectionBlock(type);
  l.channels = {{-1, RawChannel({})}, {0, RawChannel({})}, {1, RawChannel({})}, {2, RawChannel({})}};
  return l;
}

// The additional block that makes a layer a type layer; the import then gives two page layers, a
// raster one from the channels and a text one from the engine text.
Bytes PsdImportTypeBlock() {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes that a plain C string would end at. The literal is split
  // after \x00 because a hex escape takes in the hex digits that follow it, so an adjoining A
  // would become part of the escape.
  const std::string engine = "<< /EngineDict << /Editor << /Text (\xFE\xFF\x00" "A\x00\r) >> >> /ResourceDict << "
                             "/SmallCapSize .7 >> >>"s;
  Bytes p = {0, 1};
  p.insert(p.end(), 48, 0);
  PutText(p, engine);
  return Block("TySh", p);
}

class PsdImport : public StoryCommandTest {
 protected:
  CPageWindowObject *OpenPage(const std::string &folder) { return QvOpenReadImagePage(folder); }
  // Returns the path so that one file can be imported several times. Writing the same name again
  // replaces the earlier file.
  std::string WriteFile(const Document &d, const std::string &name) {
    const std::string path = home.Tmp() + "/" + name;
    const Bytes bytes = Write(d);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read as soon as the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
    return path;
  }
  // The options dialog answered by the script, or confirmed as it opens without shared settings.
  static int32_t Import(CPageWindow *w, const std::string &path, int merge = 0,
                        std::function<void(HWND)> options = nullptr, CPSDFile *into = nullptr) {
    // Without a reader from the caller, one lives for just this import. Tests that look at
    // importList afterwards pass their own, which has to outlast the call.
    CPSDFile own;
    CPSDFile &reader = into ? *into : own;
    if (options)
      winDriverOnDialog("#848", std::move(options));
    else
      winDriverOnDialog("#848", [merge](HWND d) {
        // Set in both directions, because the dialog opens with stored options and an earlier
        // reader may have left merging on. CheckDlgButton sends no click, so the dialog learns of
        // the change when OK is handled.
        CheckDlgButton(d, CWImportPSDDlg::kMergeCheck, merge ? BST_CHECKED : BST_UNCHECKED);
        // Each layer keeps what its channels propose.
        CheckDlgButton(d, CWImportPSDDlg::kShareCheck, BST_UNCHECKED);
        // Posted rather than sent, so that OK is handled after the script has returned and not in
        // the middle of it.
        PostMessageA(d, WM_COMMAND, IDOK, 0);
      });
    const int32_t result = reader.ImportPsdFile(w->GetPageView(), UCFilePath(path.c_str()));
    // The scripts of several tests capture locals by reference, so a script left registered could
    // run after those locals are gone.
    winDriverOnDialog("#848", nullptr);
    return result;
  }
  // Copied values of one layer, which stay readable after the layer itself is undone.
  struct Made {
    std::string name;
    uint32_t kind;
    int bits;
    int indent;
    int visible;
  };
  // Lists the layers from index start to the top of the stack. With start taken as the count
  // before an import into the page window, these are the imported layers, bottom first.
  static std::vector<Made> LayersFrom(QVPageDocument *page, int start) {
    std::vector<Made> out;
    for (int i = start; i < page->GetLayerCount(); ++i) {
      QVLayer *l = page->GetLayer(i);
      out.push_back({l->GetName().GetStr(), l->GetLayerType(), l->GetBitCount(), l->GetPaletteIndent(),
                     l->IsVisibility()});
    }
    return out;
  }
  static uint32_t TwoBitAt(QVLayer *layer, int x, int y) {
    UCVOffscreen *image = layer->GetOffscreenImage();
    // The guard holds the lock until the function returns, so the address is both fetched and read
    // under it.
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(x, y);
    const unsigned char *p = image->GetCurrentAddress();
    // Four pixels share a byte, the leftmost in the top two bits: x = 4 shifts by 6, x = 5 by 4
    // and x = 7 by 0. Without an address the answer is 0, the same as for a clear pixel.
    return p ? (*p >> (6 - 2 * (x & 3))) & 3 : 0;
  }
  // Reads a colour with its bytes in the order alpha, blue, green, red from the top. Coordinates
  // are those of the layer's image, which match the page's only where the image starts at the
  // page's corner.
  static uint32_t PixelAt(QVLayer *layer, int x, int y) {
    UCVOffscreen *image = layer->GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(x, y);
    return image->Get32BitColor();
  }
};

// Covers how records map to page layers, then a greyscale document, and at last undo across both
// imports.
TEST_F(PsdImport, GroupsPixelAndTypeLayersBecomeFolderRasterAndHiddenTextLayersInOneUndoStep) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    QVPageDocument *page = w->GetPageDocHandler()->GetPageDocument();
    const int start = page->GetLayerCount();
    Document d;
    d.ppi = 600;
    d.rows = 8, d.columns = 8;
    Layer grey = PsdImportSquare("grey", 4, 4);
    // Two channels replace the four: transparency and one grey. The upper row is opaque black and
    // the lower row clear, so at (4, 4) there is ink and at (4, 5) none.
    grey.channels = {{-1, RawChannel({255, 255, 0, 0})}, {0, RawChannel({0, 0, 0, 0})}};
    Layer type = PsdImportSquare("words", 2, 2);
    type.extra = PsdImportTypeBlock();
    // Eleven records become eight layers. The two closing dividers, the hidden group and the
    // hidden layer "never" make nothing, which leaves seven, and "words" makes two. The member of
    // the hidden group still comes in, since its own flags do not hide it.
    d.layers = {PsdImportSquare("", 0, 0),
                PsdImportDivider("</end>", 3),
                PsdImportSquare("hidden member", 1, 1),
                PsdImportDivider("hidden group", 1, 2),
                PsdImportDivider("</end>", 3),
                PsdImportSquare("inner", 1, 1),
                PsdImportDivider("group", 1),
                grey,
                PsdImportSquare("beyond", -1, -2),
                PsdImportSquare("never", 3, 3, 2),
                type};
    const int before = page->GetLayerCount();
    ASSERT_EQ(Import(w, WriteFile(d, "layered.psd")), 1);
    const std::vector<Made> made = LayersFrom(page, start);
    std::vector<std::string> names;
    for (const Made &m : made) names.push_back(m.name);
    // An assertion rather than an expectation: the indexes up to made[7] below need all eight
    // entries, and a failure here returns from the lambda before they are used.
    ASSERT_EQ(names, (std::vector<std::string>{"Background", "hidden member", "inner", "group", "grey", "beyond",
                                               "words", "words"}));
    EXPECT_EQ(made[0].bits, 32);
    EXPECT_EQ(made[1].indent, 0) << "a hidden group's members stay at its depth";
    EXPECT_EQ(made[2].indent, 1);
    EXPECT_EQ(made[3].kind, uint32_t(QVKIND_FOLDER));
    EXPECT_EQ(made[3].indent, 0);
    EXPECT_EQ(made[4].bits, 2) << "grey with transparency";
    EXPECT_EQ(made[6].kind, uint32_t(QVKIND_RASTER_V3));
    EXPECT_EQ(made[6].visible, 1);
    EXPECT_EQ(made[7].kind, uint32_t(QVKIND_TEXT));
    EXPECT_EQ(made[7].visible, 0) << "the type layer's text comes hidden";
    QVLayer *background = page->GetLayer(start);
    EXPECT_EQ(PixelAt(background, 0, 0), 0xFF1E140Au) << "red 10, green 20, blue 30, opaque";
    QVLayer *inner = page->GetLayer(start + 2);
    EXPECT_EQ(inner->GetRealOffset().x, 0);
    EXPECT_EQ(PixelAt(inner, 1, 1), 0xFF1E140Au) << "a layer right of the top-left starts there in its image";
    // This layer covers columns -2 and -1, wholly left of the page, and is kept all the same. Its
    // image starts at its own first pixel, so (0, 0) holds that pixel, unlike "inner", whose image
    // starts at the page's corner.
    QVLayer *beyond = page->GetLayer(start + 5);
    EXPECT_LT(beyond->GetRealOffset().x, 0);
    EXPECT_LT(beyond->GetRealOffset().y, 0);
    EXPECT_EQ(PixelAt(beyond, 0, 0), 0xFF1E140Au);
    // A greyscale document reads its grey and transparency: black ink where opaque, clear elsewhere.
    Document g;
    g.ppi = 600;
    g.mode = 1;
    g.channels = 1;
    g.layers = {grey};
    // The first import's layers stay on the page, so the grey layer is looked for above them.
    const int greyAt = page->GetLayerCount();
    ASSERT_EQ(Import(w, WriteFile(g, "grey.psd")), 1);
    ASSERT_EQ(page->GetLayerCount(), greyAt + 1);
    EXPECT_EQ(TwoBitAt(page->GetLayer(greyAt), 4, 4), 3u);
    EXPECT_EQ(TwoBitAt(page->GetLayer(greyAt), 4, 5), 0u);
    // Two imports need two undo calls: the first takes away the single greyscale layer, the second
    // the eight layers of the layered file.
    w->GetPageDocHandler()->GetDoManager()->Undo(w->GetPageView(), 0);
    w->GetPageDocHandler()->GetDoManager()->Undo(w->GetPageView(), 0);
    EXPECT_EQ(page->GetLayerCount(), before) << "one undo step takes them all away";
  });
}

// Imports the same file into the page window and into a panel's window, then compares where the
// layers land.
TEST_F(PsdImport, APanelOpenedForEditingTakesTheFileAtItsFrameAreasTopLeft) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    CPageDocHandler *h = w->GetPageDocHandler();
    QVPageDocument *page = h->GetPageDocument();
    Document d;
    d.ppi = 600;
    d.rows = 8, d.columns = 8;
    Layer type = PsdImportSquare("words", 2, 2);
    type.extra = PsdImportTypeBlock();
    d.layers = {PsdImportSquare("inside", 1, 1), PsdImportSquare("beyond", -1, -2), type};
    const std::string file = WriteFile(d, "panel.psd");
    // Where each made layer (by name and kind) starts on the page, in page pixels, as the window takes
    // the file: a raster layer where its pixels start (it grows over the page when moved), the text
    // layer by its offset (two offset units a page pixel).
    auto offsets = [&](CPageWindow *into) {
      std::vector<QVLayer *> before;
      // Known layers are remembered by pointer, not by count, so the new ones are found wherever
      // in the stack the import puts them.
      for (int i = 0; i < page->GetLayerCount(); ++i) before.push_back(page->GetLayer(i));
      // An expectation, because the assertion macros return without a value and this lambda
      // returns a map.
      EXPECT_EQ(Import(into, file), 1);
      std::map<std::string, UCPoint> out;
      for (int i = 0; i < page->GetLayerCount(); ++i) {
        QVLayer *l = page->GetLayer(i);
        if (std::find(before.begin(), before.end(), l) != before.end()) continue;
        UCPoint at(l->GetOffset().x / 2, l->GetOffset().y / 2);
        if (l->GetLayerType() != QVKIND_TEXT) {
          RECT drawn{};
          l->GetExtentRect(drawn);
          at = UCPoint(drawn.left, drawn.top);
        }
        // The kind belongs to the key because the type layer gives two layers named "words"; by
        // name alone the second would replace the first.
        out[std::string(l->GetName().GetStr()) + "/" + std::to_string(l->GetLayerType())] = at;
      }
      return out;
    };
    // The import into the page is the baseline. Comparing against it leaves just the shift the
    // panel adds, whatever each layer's own position in the file.
    const std::map<std::string, UCPoint> plain = offsets(w);
    ASSERT_EQ(plain.size(), 4u) << "two squares, the type layer's raster and its text";

    QVLayer *made = page->CreateNewLayer(0, 0, 2, 600, "panel", QVKIND_FRAME_FOLDER, -1);
    ASSERT_TRUE(made);
    page->InsertLayer(made, -1, 1);
    auto *folder = dynamic_cast<QVFrameFolderLayer *>(made);
    ASSERT_TRUE(folder);
    // The area's corner at (40, 60) and the move of (20, 10) page pixels that follows give (60,
    // 70), the shift expected of the layers below.
    folder->SetFrameArea(UCRect(40, 60, 290, 390));
    // 20 and 10 page pixels in offset units (1200 per inch on a 600 per inch page).
    folder->OffsetOffset(UCPoint(40, 20));
    ASSERT_EQ(h->OpenFrameFolder(folder), 1);
    UCTArray<CPageWindow *> windows;
    h->CollectWindowsOfFrameFolder(folder, windows);
    ASSERT_EQ(windows.GetSize(), 1);
    const std::map<std::string, UCPoint> panel = offsets(windows[0]);
    ASSERT_EQ(panel.size(), plain.size());
    // The frame area's top-left on the page.
    const UCPoint frame(60, 70);
    // Each layer is checked, including "beyond", whose position left of and above the origin has
    // to move by the same amount.
    for (const auto &[what, at] : plain) {
      ASSERT_TRUE(panel.count(what)) << what;
      EXPECT_EQ(panel.at(what).x - at.x, frame.x) << what;
      EXPECT_EQ(panel.at(what).y - at.y, frame.y) << what;
    }
    windows[0]->DeleteWindow();
  });
}

// Kept at namespace scope because the plain function used as the abort procedure has nothing else
// to hold its count in. It has to be reset before each import.
int psdImportAbortCalls = 0;
// Answers 0 on the first call and 1 from the second on, so an import is cancelled after it has had
// time to make one layer.
int PsdImportAbortOnSecond() { return ++psdImportAbortCalls >= 2; }

TEST_F(PsdImport, RefusalsCancelsAndFilesWithoutResolutionOrWithCmyk) {
  Run([&](HostApp &) {
    // Has to run before the first import: readers store their options when they go, and the
    // default could no longer be told from a stored value.
    EXPECT_EQ(CPSDFile().shareSetting, 1) << "shared settings before anything is stored";
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    QVPageDocument *page = w->GetPageDocHandler()->GetPageDocument();
    Document layered;
    layered.ppi = 600;
    layered.layers = {PsdImportSquare("one", 0, 0), PsdImportSquare("two", 1, 1), PsdImportSquare("three", 2, 2)};
    // The variants copy the layered document and change one property of it, so a different outcome
    // comes from that property.
    Document noResolution = layered;
    noResolution.resolution = false;
    Document cmyk = layered;
    cmyk.mode = 4;
    cmyk.channels = 4;
    Document sixteen = layered;
    sixteen.depth = 16;
    Bytes damaged = Write(layered);
    // A Photoshop header takes 26 bytes, so 40 bytes leave the header whole and break the file off
    // in what follows.
    damaged.resize(40);
    const std::string cut = home.Tmp() + "/cut.psd";
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char *>(damaged.data()), long(damaged.size()));
    // A result of 1 means imported, 2 cancelled and 3 refused. The layers field is what remains on
    // the page afterwards, and told is the number of message boxes the import adds.
    struct Case {
      const char *what;
      std::string path;
      int abortOnSecond;
      int32_t result;
      int layers;
      int told;
      double resolution;  // of the first layer made
    } cases[] = {
        {"damaged: refused before anything is asked", cut, 0, 3, 0, 1, 0},
        {"16 bits per channel: refused", WriteFile(sixteen, "sixteen.psd"), 0, 3, 0, 1, 0},
        {"CMYK in layer mode: told that merging imports it, nothing made", WriteFile(cmyk, "cmyk.psd"), 0, 3, 0, 1, 0},
        {"without a resolution: 72 per inch", WriteFile(noResolution, "plain.psd"), 0, 1, 3, 0,
         page->RevisionResolution(72)},
        {"cancelled at the second layer: the first goes again", WriteFile(layered, "layered.psd"), 1, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      const int start = page->GetLayerCount();
      const int boxes = Boxes();
      psdImportAbortCalls = 0;
      if (c.abortOnSecond) ulSetAbortProcs(nullptr, PsdImportAbortOnSecond);
      const int32_t result = Import(w, c.path);
      // Removed straight after the import, so that the abort procedure reaches neither the undo
      // below nor the next case.
      ulSetAbortProcs(nullptr, nullptr);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(Boxes(), boxes + c.told);
      if (c.path == cut && !winDriverMessageBoxes().empty()) {
        // Searching backwards from position 0 matches only at the start, so this pins the first
        // line of the message and leaves the rest of the text free.
        EXPECT_EQ(winDriverMessageBoxes().back().text.rfind("cut.psd could not be read.\n", 0), 0u)
            << winDriverMessageBoxes().back().text;
      }
      ASSERT_EQ(page->GetLayerCount(), start + c.layers);
      // Where nothing was made there is no first layer to read, and an undo would have no import
      // to take back.
      if (!c.layers) continue;
      EXPECT_EQ(page->GetLayer(start)->GetResolution(), c.resolution);
      w->GetPageDocHandler()->GetDoManager()->Undo(w->GetPageView(), 0);
      EXPECT_EQ(page->GetLayerCount(), start) << "what was made is one undo step";
    }
    // Merged, the CMYK file comes in; the merge it needed is not the next file's choice.
    {
      const int start = page->GetLayerCount();
      // The file was written while the case table was being built. Refused there with merging off,
      // it is accepted here with merging on.
      EXPECT_EQ(Import(w, home.Tmp() + "/cmyk.psd", 1), 1);
      // A merged image waits in its placement, which has to be ended before the layers are
      // counted.
      if (CPageDocHandler *handler = w->GetPageDocHandler(); handler->GetTransform()) handler->EndTransform(1, 0);
      EXPECT_EQ(page->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
      EXPECT_EQ(CPSDFile().mergeSetting, 0);
    }
    // The options are kept when a reader goes and read back by the next.
    {
      CPSDFile kept;
      // Merge and share are set opposite to the values seen earlier in this test, so reading back
      // mere defaults would not pass.
      kept.mergeSetting = 1, kept.whiteSetting = 1, kept.shareSetting = 0;
    }
    CPSDFile back;
    EXPECT_EQ(back.mergeSetting, 1);
    EXPECT_EQ(back.whiteSetting, 1);
    EXPECT_EQ(back.shareSetting, 0);
  });
}

// Files that claim more than they hold, or a resolution no picture has: each refused before its
// images are made, or brought in at the resolution of a file that names none. A resolution at which
// a layer cannot be made, where it can be at that one, counts as none.
TEST_F(PsdImport, HostileFilesAreRefusedBeforeTheirImagesOrComeInAtTheFallbackResolution) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    QVPageDocument *page = w->GetPageDocHandler()->GetPageDocument();
    // Makes a square layer with 200 in every sample, transparency included, stored either raw or
    // as packed rows.
    auto square = [](int32_t side, bool packed) {
      Layer l;
      l.bottom = l.right = side;
      l.name = "square";
      const size_t n = size_t(side) * size_t(side);
      std::vector<Bytes> rows(size_t(side), PackLiteral(Bytes(size_t(side), 200)));
      for (int16_t id : {-1, 0, 1, 2}) l.channels.push_back({id, packed ? PackedChannel(rows) : RawChannel(Bytes(n, 200))});
      return l;
    };
    // The resolution field 1: 1/65536 pixels per inch, as files made without a density hold.
    Document speck;
    speck.rows = speck.columns = 100;
    speck.resolutionField = 1;
    speck.layers = {square(100, false)};
    // One pixel an inch: its layer would be 100 inches across the page.
    Document inch = speck;
    // The field counts in 1/65536 of a pixel per inch, so 65536 is exactly 1.
    inch.resolutionField = 65536;
    // 30000 x 30000 declared, nothing stored.
    Document huge;
    // With neither layers nor a resolution, the merged picture is all there is, and its two bytes
    // are no more than the compression word. At four bytes a pixel the declared size would come to
    // 30000 x 30000 x 4 = 3,600,000,000 bytes.
    huge.rows = huge.columns = 30000;
    huge.resolution = false;
    huge.layerSection = false;
    huge.merged = {0, 1};
    // A layer of 300000 x 300000 whose channels hold their compression words alone.
    Document wide;
    wide.rows = wide.columns = 100;
    Layer vast;
    // 300000 x 300000 is 90,000,000,000 pixels, more than 32 bits can count.
    vast.bottom = vast.right = 300000;
    vast.channels = {{-1, {0, 1}}, {0, {0, 0}}};
    wide.layers = {vast};
    // Packed rows whose counts cover 128 bytes of rows 1000 wide.
    Document shortRows;
    shortRows.rows = shortRows.columns = 10;
    Layer cut;
    cut.bottom = 10, cut.right = 1000;
    // As a signed count, 0x81 is -127, which repeats the next byte 1 + 127 = 128 times. Each
    // two-byte row thus unpacks to 128 samples where 1000 are needed.
    cut.channels = {{0, PackedChannel(std::vector<Bytes>(10, Bytes{0x81, 0}))}};
    shortRows.layers = {cut};
    // Valid, but its working image is past the memory one image may take.
    Document valid;
    valid.rows = valid.columns = 100;
    valid.layers = {square(100, true)};
    struct Case {
      const char *what;
      std::string path;
      // Bytes one image may take, with 0 also being what the loop restores. The value 100 * 100 *
      // 4 - 1 = 39999 is one byte short of a 100 x 100 image at four bytes a pixel, while 64 << 20
      // leaves room for it.
      uint64_t budget;
      bool asked;  // the options dialog came
      int32_t result;
      int layers;
      int told;
      bool fallback;  // brought in at 72 per inch
    } cases[] = {
        {"resolution 1: the fallback of 72 per inch", WriteFile(speck, "speck.psd"), 0, true, 1, 1, 0, true},
        {"1 per inch, its layer past the memory there: the fallback", WriteFile(inch, "inch.psd"), 64 << 20, true, 1, 1,
         0, true},
        {"1 per inch with room for it: as the file says", WriteFile(inch, "inch.psd"), 0, true, 1, 1, 0, false},
        {"30000 x 30000 from 2 bytes", WriteFile(huge, "huge.psd"), 0, false, 3, 0, 1, false},
        {"a 300000 x 300000 layer from 4 bytes", WriteFile(wide, "wide.psd"), 0, false, 3, 0, 1, false},
        {"packed rows too short for their width", WriteFile(shortRows, "short.psd"), 0, false, 3, 0, 1, false},
        {"a working image past the memory", WriteFile(valid, "valid.psd"), 100 * 100 * 4 - 1, true, 3, 0, 1, false},
        {"the same with room for it", WriteFile(valid, "valid.psd"), 64 << 20, true, 1, 1, 0, false},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      const int start = page->GetLayerCount();
      const int boxes = Boxes();
      bool asked = false;
      ucSetImageMemoryBudget(c.budget);
      // A script of its own, to record whether the dialog came at all: files refused for their
      // structure are turned away before it, the one short of memory after it.
      const int32_t result = Import(w, c.path, 0, [&](HWND d) {
        asked = true;
        CheckDlgButton(d, CWImportPSDDlg::kShareCheck, BST_UNCHECKED);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
      });
      // Lifted before the checks, so that the limit touches neither the images read below, nor the
      // undo, nor the next case.
      ucSetImageMemoryBudget(0);
      EXPECT_EQ(asked, c.asked);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(Boxes(), boxes + c.told);
      ASSERT_EQ(page->GetLayerCount(), start + c.layers);
      if (!c.layers) continue;
      QVLayer *made = page->GetLayer(start);
      // 100 pixels are about 1.4 inches at 72 per inch but 100 inches at 1 per inch, so the width
      // bounds of 1000 and 10000 tell the two apart. The limited "inch" case takes this branch and
      // the one with room takes the other.
      if (c.fallback) {
        EXPECT_EQ(made->GetResolution(), page->RevisionResolution(72));
        EXPECT_LT(made->GetOffscreenImage()->GetWidth(), 1000) << "sized as 100 pixels at 72 per inch";
      } else if (c.path.find("inch") != std::string::npos) {
        EXPECT_GT(made->GetOffscreenImage()->GetWidth(), 10000) << "sized as 100 inches";
      }
      w->GetPageDocHandler()->GetDoManager()->Undo(w->GetPageView(), 0);
    }
  });
}

// Checks the blend of the visible layers, the placement step that follows a merge and the name of
// the undo step.
TEST_F(PsdImport, MergedLayersArePlacedAsOneImageOfTheVisibleLayersComposited) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    const int start = page->GetLayerCount();
    IMPORTIMAGE_SETTINGS settings;
    settings.bitCount = 32;
    // Saved before the import so that the merged image is made in 32 bits, where a blended colour
    // can be compared exactly.
    SaveImportImageSettings(settings);
    Document d;
    d.ppi = 600;
    Layer half = PsdImportSquare("half", 0, 0);
    half.channels[0] = {-1, RawChannel({128, 128, 128, 128})};
    // Red is the one colour that differs from the layer below, so green 20 and blue 30 come
    // through the blend unchanged.
    half.channels[1] = {0, RawChannel({200, 200, 200, 200})};
    d.layers = {PsdImportSquare("under", 0, 0), half, PsdImportSquare("hidden", 0, 0, 2)};
    d.layers[2].channels[1] = {0, RawChannel({255, 255, 255, 255})};
    ASSERT_EQ(Import(w, WriteFile(d, "merged.psd"), 1), 1);
    ASSERT_TRUE(handler->GetTransform()) << "the merged image waits in its placement";
    // Ends the placement; the layer count and the last history entry are read after it, when the
    // image has become a layer.
    handler->EndTransform(1, 0);
    ASSERT_EQ(page->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
    CDoManager *history = handler->GetDoManager();
    EXPECT_STREQ(history->GetItem(history->GetCount() - 1)->GetName().GetStr(), "Import Photoshop File");
    // Red (200 x 128 + 10 x 127) / 255 over the opaque layer; the hidden layer's white is left out.
    EXPECT_EQ(PixelAt(page->GetLayer(start + 1), 148, 198), 0xFF1E1469u);
  });
}

// Rows of the options list, top of the file's stack first.
void PsdOptionsSetRow(HWND dialog, int row, UINT state, UINT mask) {
  // This message uses only the state and its mask; bits outside the mask keep their value, so
  // checking a row does not disturb the selection.
  LVITEMA item{};
  item.stateMask = mask;
  item.state = state;
  SendMessageA(GetDlgItem(dialog, CWImportPSDDlg::kLayerList), LVM_SETITEMSTATE, WPARAM(row),
               reinterpret_cast<LPARAM>(&item));
}
// Selects and focuses the row as a click would. The message is sent, so the dialog has already
// moved to the row when this returns.
void PsdOptionsSelect(HWND dialog, int row) {
  PsdOptionsSetRow(dialog, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}
// List views count state images from 1: image 1 is the empty box and image 2 the checked one.
void PsdOptionsCheck(HWND dialog, int row, int on) {
  PsdOptionsSetRow(dialog, row, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
}
// CheckDlgButton changes the box silently, so the click is sent by hand. The box has to be set
// first, because the handler may read its state.
void PsdOptionsClick(HWND dialog, int id, int on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// The item data of this list points to a bit count, so the entry is found by value and not by
// position. With no match the choice stays as it was.
void PsdOptionsBits(CWNewLayerCtrl *pane, int bits) {
  UCWComboBox box(pane->FindDlgItem(1006));
  for (int i = 0; i < box.GetCount(); ++i)
    if (*reinterpret_cast<uint32_t *>(box.GetItemData(i)) == uint32_t(bits)) qvChooseInPane(pane, 1006, i);
}
// Finds the first record of that name. The reference points into the reader's list and lasts no
// longer than that; an unknown name gives a zeroed record, which makes the checks fail without a
// crash.
const CPSDFile::IMPORT_LAYERINFO &PsdOptionsRecord(const CPSDFile &reader, const char *name) {
  for (const CPSDFile::IMPORT_LAYERINFO &l : reader.importList)
    if (std::string(l.name) == name) return l;
  static CPSDFile::IMPORT_LAYERINFO none{};
  return none;
}

// Drives the real dialog through scripts and reads the outcome from the reader's records and from
// the page.
TEST_F(PsdImport, TheOptionsDialogChoosesLayersAndWhatEachBecomes) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    QVPageDocument *page = w->GetPageDocHandler()->GetPageDocument();
    Document d;
    d.ppi = 600;
    // Rows: 0 top, 1 group, 2 member, 3 base.
    d.layers = {PsdImportSquare("base", 0, 0), PsdImportDivider("</end>", 3), PsdImportSquare("member", 1, 1),
                PsdImportDivider("group", 1), PsdImportSquare("top", 2, 2)};
    // The list runs opposite to the file, from the top down, and the closing divider has no row:
    // five records, four rows.
    const std::string file = WriteFile(d, "options.psd");

    // Nothing but a group to import: the dialog says so and stays open.
    struct Refusal {
      const char *what;
      std::vector<int> unchecked;
    } refusals[] = {{"only the group left", {0, 2, 3}}, {"every row unchecked", {0, 1, 2, 3}}};
    for (const Refusal &c : refusals) {
      SCOPED_TRACE(c.what);
      const int start = page->GetLayerCount(), boxes = Shown("not a group");
      int stayed = 0;
      const int32_t r = Import(w, file, 0, [&](HWND dlg) {
        for (int row : c.unchecked) PsdOptionsCheck(dlg, row, 0);
        // Sent, so the refusal has been shown and dismissed when the next line looks at whether
        // the dialog is still open.
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
        stayed = IsWindow(dlg) && IsWindowVisible(dlg);
        // The refused dialog stays open, so it needs a cancel to let the import return, which then
        // gives 2.
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
      });
      EXPECT_EQ(r, 2);
      EXPECT_EQ(Shown("not a group"), boxes + 1);
      EXPECT_TRUE(stayed);
      EXPECT_EQ(page->GetLayerCount(), start);
    }

    // Shared settings: 8 bits and the fourth tone conversion reach every layer; the group keeps its own.
    {
      CPSDFile reader;
      int groupNote = 0, paneShown = 1;
      const int start = page->GetLayerCount();
      ASSERT_EQ(Import(w, file, 0, [&](HWND dlg) {
        PsdOptionsClick(dlg, CWImportPSDDlg::kShareCheck, 1);
        // The group is selected to see its note take the place of the settings pane. A layer has
        // to be selected again before the pane's choices below are made.
        PsdOptionsSelect(dlg, 1);
        groupNote = IsWindowVisible(GetDlgItem(dlg, CWImportPSDDlg::kGroupNote));
        CWNewLayerCtrl *pane = qvNewLayerPane(dlg);
        paneShown = IsWindowVisible(*pane);
        PsdOptionsSelect(dlg, 0);
        PsdOptionsBits(pane, 8);
        // Index 3 is the fourth entry, and the records hold the same index as monoTraceType.
        qvChooseInPane(pane, 1433, 3);
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
      }, &reader), 1);
      EXPECT_TRUE(groupNote);
      EXPECT_FALSE(paneShown);
      for (const char *name : {"top", "member", "base"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PsdOptionsRecord(reader, name).bitCount, 8);
        EXPECT_EQ(PsdOptionsRecord(reader, name).monoTraceType, 3);
      }
      EXPECT_EQ(PsdOptionsRecord(reader, "group").bitCount, 2);
      EXPECT_EQ(PsdOptionsRecord(reader, "group").layerKind, 267);
      // Three layers and one folder, bottom first: "base" is at start and "top" at start + 3.
      ASSERT_EQ(page->GetLayerCount(), start + 4);
      EXPECT_EQ(page->GetLayer(start)->GetBitCount(), 8);
      EXPECT_EQ(page->GetLayer(start + 3)->GetBitCount(), 8);
    }

    // One layer's own settings: the template kind is kept at 32 bits, the threshold within 0..255.
    struct Own {
      const char *what;
      // 0 leaves the kind the pane proposes.
      int kind;
      // Typed as text. The two threshold fields of the record get the same value held to the
      // range: 300 becomes 255, -5 becomes 0 and 127 stays.
      const char *threshold;
      int bits, conversion, layerThreshold;
      uint32_t made;
    } own[] = {
        {"template", 1283, "127", 32, 127, 127, QVKIND_TEMPLATE},
        {"threshold above the range", 0, "300", 32, 255, 255, QVKIND_RASTER_V3},
        {"threshold below the range", 0, "-5", 32, 0, 0, QVKIND_RASTER_V3},
    };
    for (const Own &c : own) {
      SCOPED_TRACE(c.what);
      CPSDFile reader;
      const int start = page->GetLayerCount();
      ASSERT_EQ(Import(w, file, 0, [&](HWND dlg) {
        PsdOptionsClick(dlg, CWImportPSDDlg::kShareCheck, 0);
        CWNewLayerCtrl *pane = qvNewLayerPane(dlg);
        if (c.kind) qvChooseInPane(pane, 1048, pane->GetKindIndex(c.kind));
        // No row is selected by this script; the settings reach "top" because the dialog opens on
        // row 0.
        SetDlgItemTextA(*pane, 1197, c.threshold);
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
      }, &reader), 1);
      const CPSDFile::IMPORT_LAYERINFO &top = PsdOptionsRecord(reader, "top");
      EXPECT_EQ(top.bitCount, c.bits);
      EXPECT_EQ(top.conversionThreshold, c.conversion);
      EXPECT_EQ(top.layerThreshold, c.layerThreshold);
      EXPECT_EQ(PsdOptionsRecord(reader, "base").layerKind, 269) << "without sharing the others keep theirs";
      ASSERT_EQ(page->GetLayerCount(), start + 4);
      EXPECT_EQ(page->GetLayer(start + 3)->GetLayerType(), c.made);
    }

    // Merging: moving between rows keeps each layer's settings and stores only the check boxes.
    {
      CPSDFile reader;
      int paneShown = 1;
      EXPECT_EQ(Import(w, file, 0, [&](HWND dlg) {
        PsdOptionsClick(dlg, CWImportPSDDlg::kMergeCheck, 1);
        CWNewLayerCtrl *pane = qvNewLayerPane(dlg);
        // The result is 0 only when the pane and the share box are both hidden.
        paneShown = IsWindowVisible(*pane) || IsWindowVisible(GetDlgItem(dlg, CWImportPSDDlg::kShareCheck));
        // Puts 8 into the hidden pane before the row changes. If leaving a row stored the pane
        // while merging, the record of "top" would show 8 below and not 32.
        PsdOptionsBits(pane, 8);
        PsdOptionsCheck(dlg, 0, 0);
        PsdOptionsSelect(dlg, 3);
        // Cancelling makes no layers, yet the records stay in the reader, where the stored check
        // box can be seen.
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
      }, &reader), 2);
      EXPECT_FALSE(paneShown);
      EXPECT_EQ(PsdOptionsRecord(reader, "top").bitCount, 32);
      EXPECT_EQ(PsdOptionsRecord(reader, "top").visible, 0);
    }
  });
}

// A file of another writer: ImageMagick's layered RGB document, each layer placed by its offset.
TEST_F(PsdImport, AnImageMagickLayeredFileComesInLayerByLayer) {
  if (!std::filesystem::exists("/usr/bin/convert")) GTEST_SKIP() << "no ImageMagick";
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    QVPageDocument *page = w->GetPageDocHandler()->GetPageDocument();
    const std::string file = home.Tmp() + "/magick.psd";
    // The shell needs the quotes for the colours and the path and the backslashes for the
    // parentheses that group each layer's options.
    const std::string command = "/usr/bin/convert -size 300x200 'xc:rgb(255,250,240)' \\( -size 100x60 "
                                "'xc:rgb(10,20,30)' -set label ink -repage +20+30 \\) \\( -size 50x50 "
                                "'xc:rgb(200,100,50)' -set label square -repage +150+100 \\) -depth 8 -density 600 "
                                "-units PixelsPerInch '" + file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const int start = page->GetLayerCount();
    ASSERT_EQ(Import(w, file), 1);
    const std::vector<Made> made = LayersFrom(page, start);
    // Three images on the command line give two layers: the 300 x 200 one that comes first does
    // not become a layer of its own.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].name, "ink");
    EXPECT_EQ(made[1].name, "square");
    QVLayer *ink = page->GetLayer(start), *square = page->GetLayer(start + 1);
    EXPECT_EQ(ink->GetResolution(), 600);
    EXPECT_EQ(PixelAt(ink, 20, 30), 0xFF1E140Au);
    // The last pixel of the layer: 20 + 100 - 1 = 119 across and 30 + 60 - 1 = 89 down. Column 120
    // is the first outside.
    EXPECT_EQ(PixelAt(ink, 119, 89), 0xFF1E140Au);
    // Without a transparency channel a layer covers the rest of the document in opaque white.
    EXPECT_EQ(PixelAt(ink, 120, 30), 0xFFFFFFFFu);
    // Red 200, green 100 and blue 50 are 0xC8, 0x64 and 0x32, with blue in the higher byte. Column
    // 150 is the layer's first, so 149 already shows the white around it.
    EXPECT_EQ(PixelAt(square, 150, 100), 0xFF3264C8u);
    EXPECT_EQ(PixelAt(square, 149, 100), 0xFFFFFFFFu);
  });
}

// CMYK merged: ImageMagick's known colours fix which way the stored inks run.
TEST_F(PsdImport, AnImageMagickCmykFileMergesIntoItsColours) {
  if (!std::filesystem::exists("/usr/bin/convert")) GTEST_SKIP() << "no ImageMagick";
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    IMPORTIMAGE_SETTINGS settings;
    settings.bitCount = 32;
    // As in the merge test above, stored first so that the merged image comes out in 32 bits.
    SaveImportImageSettings(settings);
    const std::string file = home.Tmp() + "/cmyk.psd";
    const std::string command = "/usr/bin/convert -size 20x10 'xc:rgb(255,255,255)' \\( -size 4x4 'xc:rgb(255,0,0)' "
                                "-set label red -repage +2+2 \\) \\( -size 4x4 'xc:rgb(0,0,255)' -set label blue "
                                "-repage +10+2 \\) -colorspace CMYK -depth 8 -density 600 -units PixelsPerInch '" +
                                file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const int start = page->GetLayerCount();
    ASSERT_EQ(Import(w, file, 1), 1);
    ASSERT_TRUE(handler->GetTransform());
    handler->EndTransform(1, 0);
    ASSERT_EQ(page->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
    // The 20 x 10 image placed at the page's middle: its top-left at (140, 197).
    QVLayer *merged = page->GetLayer(start + 1);
    // The red square covers columns and rows 2 to 5 of the image and the blue one columns 10 to
    // 13, so (3, 3) and (11, 3) lie inside them and (7, 3) in the gap.
    EXPECT_EQ(PixelAt(merged, 140 + 3, 197 + 3), 0xFF0000FFu) << "red";
    EXPECT_EQ(PixelAt(merged, 140 + 11, 197 + 3), 0xFFFF0000u) << "blue";
    // Only alpha is compared, since the colour of a fully clear pixel does not show. The white
    // first image of the command leaves no trace in the merge.
    EXPECT_EQ(PixelAt(merged, 140 + 7, 197 + 3) >> 24, 0u) << "between the layers";
  });
}

}  // namespace psdimport_test
