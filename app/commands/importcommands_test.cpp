/*
 * Runs the import commands by number against a test application, with real stories and pages saved
 * in a temporary home. File dialogs are answered by handlers that must be registered before the
 * command runs, since the command blocks in its dialog. Results are read back from the layer
 * count, the alerts shown and the bytes of the page, which also prove undo and redo. Image tests
 * exchange the program's plug-in manager for a local one and put the old one back. They end the
 * interactive placement through an idle handler, because the command waits in a loop until
 * somebody does.
 */
#include "app/commands/importcommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/3d/z3ddata.h"
#include "app/3d/z3ddatafile.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/windows/pagedlgdata.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorypage.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/wincommdlg.h"

namespace {

using ImportCommands = StoryCommandTest;

// Covers 40041 in both windows and none, then runs one story through the outcomes of the command:
// cancelled, done and refused for three different reasons.
TEST_F(ImportCommands, APageFileJoinsTheStoryUnlessARefusalComesFirst) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    EXPECT_EQ(State(40041, w), APPCMD_ENABLED);
    EXPECT_EQ(State(40041, nullptr), APPCMD_DISABLED);
    EXPECT_EQ(Exec(40041, nullptr), COMMAND_FAILED);

    // A page file of the story's geometry outside the story.
    const std::string file = home.Tmp() + "/outside.qpg";
    {
      // The document lives only in this block, so the page file is written and its document gone
      // before the command opens it.
      QVPageDocument page;
      page.ShowProgress(0);
      page.CreateNewPage(*Doc(w)->GetLayer(0)->GetPageInfo(), 1);
      UCFilePath path(file.c_str());
      page.SetDocumentFilePath(path);
      page.OnSaveDocument(nullptr);
    }
    int dialogs = 0;
    // Registers the answer to the next file dialog: a path is typed and confirmed, a null pointer
    // cancels. The chosen pointer is captured by value because the handler runs after this lambda
    // has returned, while the counter is shared by reference.
    auto choose = [&](const char *chosen) {
      winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&dialogs, chosen](HWND d) {
        ++dialogs;
        if (chosen) {
          SetDlgItemTextA(d, edt1, chosen);
          SendMessageA(d, WM_COMMAND, IDOK, 0);
        } else {
          SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
        }
      });
    };
    struct Case {
      const char *what;
      int pages, readOnly, pageView;
      const char *chosen;
      int result, dialogShown;
      const char *alert;
    } cases[] = {
        {"cancelled", 2, 0, 0, nullptr, COMMAND_CANCELLED, 1, nullptr},
        {"98 pages take one more", 98, 0, 0, file.c_str(), COMMAND_DONE, 1, nullptr},
        {"99 pages refuse before the dialog", 99, 0, 0, file.c_str(), COMMAND_FAILED, 0, "at most"},
        {"read-only", 2, 1, 0, file.c_str(), COMMAND_FAILED, 0, "read-only"},
        {"imposition view", 2, 0, 1, file.c_str(), COMMAND_FAILED, 0, "imposition view"},
    };
    for (const Case &c : cases) {
      winDriverClearMessageBoxes();
      dialogs = 0;
      choose(c.chosen);
      // Sets the page count without adding entries, so the limit can be tried on a small story: 98
      // + 1 = 99 still passes, 99 + 1 = 100 does not.
      Doc(w)->SetPageCount(c.pages);
      Doc(w)->SetReadOnly(c.readOnly);
      Doc(w)->SetPageView(c.pageView);
      // Entries are counted afresh for each case, because the successful one leaves its page in
      // the story for those after it.
      const int entries = Doc(w)->GetLayerCount(0);
      EXPECT_EQ(Exec(40041, w), c.result) << c.what;
      // A refusal has to show no dialog at all, which proves that the checks run before the file
      // is asked for.
      EXPECT_EQ(dialogs, c.dialogShown) << c.what;
      EXPECT_EQ(Doc(w)->GetLayerCount(0), entries + (c.result == COMMAND_DONE ? 1 : 0)) << c.what;
      if (c.alert) {
        EXPECT_EQ(Shown(c.alert), 1) << c.what;
      }
      Doc(w)->SetReadOnly(0);
      Doc(w)->SetPageView(0);
    }
  });
}

}  // namespace

namespace {

// Acquire does not succeed in this test application, so the failing way through both scan commands
// is what is checked: result, flag and the window left behind.
TEST_F(ImportCommands, AScanThatCannotStartLeavesNoImportWaiting) {
  Run([&](HostApp &a) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    // The second entry is selected, not the first, so that falling back on the first entry would
    // be noticed.
    Select(w, {1});
    // With a page already open the command would scan into the shown window and skip the opening
    // that is tested here.
    ASSERT_FALSE(w->GetStoryDocHandler()->IsAnyPageOpen());
    a.twainImport = 0;
    EXPECT_EQ(Exec(40046, w), COMMAND_FAILED);
    EXPECT_EQ(a.twainImport, 0);
    EXPECT_EQ(a.CountDocWindows(DOC_KIND_PAGE), 1);
    EXPECT_EQ(w->GetShownEntry(), Doc(w)->GetLayer(1)) << "the selected page opened for the scan";

    EXPECT_EQ(Exec(40049, nullptr), COMMAND_FAILED);
    EXPECT_EQ(a.twainImport, 0);

    // Closing the story leaves no window to scan into. The count is taken after that, so only the
    // new page can raise it.
    w->DeleteWindow();
    const int before = a.CountDocWindows(DOC_KIND_PAGE);
    std::unique_ptr<CCommandBase> c(CreateCommand(40046));
    COMMAND_CONTEXT none{&table, nullptr, nullptr, nullptr};
    // The new page is described in the new page dialog, answered with a remembered B4 page.
    CPageDlgData remembered;
    remembered.info.pageInfo.SetPaperType(4, 0);
    remembered.Save();
    winDriverAnswerDialog("#779", IDOK);
    EXPECT_EQ(c->Execute(&none), COMMAND_FAILED);
    // Only a failed New deletes the window again. Here New succeeds and the scan fails afterwards,
    // so the page stays open.
    EXPECT_EQ(a.CountDocWindows(DOC_KIND_PAGE), before + 1) << "a new page takes the scan";
  });
}

}  // namespace

// ---- layer files, images and text into a page --------------------------------------------------------

#include <filesystem>
#include <fstream>
#include <cmath>
#include <utility>
#include <vector>

#include "app/commands/importdata.h"
#include "app/commands/testsupport/pagebytes.h"
#include "app/fileio/testsupport/psdwriter.h"
#include "app/history/domanager.h"
#include "app/tools/qvfpimanager.h"
#include "app/view/pageeditview.h"
#include "app/view/transform.h"
#include "app/windows/importsettings.h"
#include "common/image/ucvoffscreenlock.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextlayer.h"
#include "core/render/qvimageconvert.h"
#include "platform/ulw/ulmem.h"
#include "jpegutility/codec/testsupport/jpegstreams.h"

namespace {

// Adds to the story fixture what page tests need: small saved pages, a prepared file dialog, and a
// check of undo and redo by comparing the page's bytes.
class PageImports : public StoryCommandTest {
 protected:
  static QVPageInfo Geometry() {
    QVPageInfo geometry;
    geometry.SetBaseResolution(600);
    geometry.SetUnit(0);
    // The page is 300 by 400 pixels at 600 per inch. The positions in the placement tests below
    // are worked out from this size.
    geometry.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
    return geometry;
  }
  // A saved page of `layers` raster layers named "made N" at folder/page.qpg.
  static void SavePage(const std::string &folder, int layers) {
    std::filesystem::create_directories(folder);
    QVPageDocument made;
    made.ShowProgress(0);
    made.CreateNewPage(Geometry(), 1);
    // Starts at 1 because the page itself comes from CreateNewPage: 3 adds "made 1" and "made 2",
    // and 1 adds nothing.
    for (int i = 1; i < layers; ++i) {
      QVLayer *l = made.CreateNewLayer(0, 0, 8, 600, UCString(("made " + std::to_string(i)).c_str()), 0x100001, 0);
      made.InsertLayer(l, made.GetLayerCount(), 0);
    }
    UCFilePath path((folder + "/page.qpg").c_str());
    made.SetDocumentFilePath(path);
    // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on.
    ASSERT_TRUE(made.OnSaveDocument(nullptr));
  }
  CPageWindowObject *OpenPage(const std::string &folder) {
    SavePage(folder, 1);
    auto *w = new CPageWindowObject;
    // An EXPECT and not an ASSERT, as an ASSERT can only return from a function without a result.
    EXPECT_EQ(w->OpenPage(UCFilePath((folder + "/page.qpg").c_str())), 1);
    return w;
  }
  static QVPageDocument *Page(CPageWindow *w) { return w->GetPageDocHandler()->GetPageDocument(); }
  static void ChooseFile(const std::string &typed) {
    // The text is captured by value: the handler runs later, inside the command, when the caller's
    // string may be gone.
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [typed](HWND d) {
      if (typed.empty()) {
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      SetDlgItemTextA(d, edt1, typed.c_str());
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
  }
  // Where two page images part, for a message that stays readable.
  static std::string FirstDifference(const std::string &a, const std::string &b) {
    if (a == b) return "";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // Starts up to 40 characters before the difference and takes 60: a difference at 100 shows 60
    // to 119, one at 10 starts at 0. If one text is the beginning of the other, the start is still
    // within both, so substr does not throw.
    const size_t from = i > 40 ? i - 40 : 0;
    return "at " + std::to_string(i) + ": " + a.substr(from, 60) + " | " + b.substr(from, 60);
  }
  // Undo and redo of the last step give the page's bytes from before and after it.
  void ExpectUndoRedo(CPageWindow *w, const std::string &before, const std::string &what) {
    // Must be taken before the undo, as this is the state the redo has to bring back. The import
    // has to be the last step in the history, and the page is left with it redone.
    const std::string after = PageBytes(Page(w), home.Tmp() + "/bytes");
    CPageDocHandler *h = w->GetPageDocHandler();
    h->GetDoManager()->Undo(w->GetPageView(), 0);
    EXPECT_EQ(FirstDifference(PageBytes(Page(w), home.Tmp() + "/bytes"), before), "") << what;
    h->GetDoManager()->Redo(w->GetPageView(), 0);
    EXPECT_EQ(FirstDifference(PageBytes(Page(w), home.Tmp() + "/bytes"), after), "") << what;
  }
};

// Takes two picked files and then a whole folder into the same page, each as a step of its own,
// and ends with the states that switch the commands off.
TEST_F(PageImports, LayerFilesAndFoldersComeInAsOneUndoStep) {
  Run([&](HostApp &a) {
    const std::string source = home.Tmp() + "/source";
    SavePage(source, 3);
    // Three of its drawing layers' files, on their own in a folder with a file of another kind.
    const std::string pick = home.Tmp() + "/pick";
    std::filesystem::create_directories(pick);
    for (const char *name : {"0001.qmk", "0001.qra", "0002.qmk"})
      std::filesystem::copy_file(source + "/layer/" + name, pick + "/" + name);
    std::ofstream(pick + "/notes.txt") << "not a layer";

    CPageWindow *w = OpenPage(home.Tmp() + "/target");
    const int start = Page(w)->GetLayerCount();
    EXPECT_EQ(State(40042, w), APPCMD_ENABLED);
    EXPECT_EQ(State(40081, w), APPCMD_ENABLED);
    // Both start in the remembered general folder.
    CInitialFolder general(CInitialFolder::GENERAL, *a.GetUserEnvironment());
    // The bare names typed further down are found only because the dialog starts in this folder.
    general.SetPath(UCFilePath(pick.c_str()));
    general.Save();

    ChooseFile("");
    EXPECT_EQ(Exec(40042, w), COMMAND_CANCELLED);
    EXPECT_EQ(Page(w)->GetLayerCount(), start);

    std::string before = PageBytes(Page(w), home.Tmp() + "/bytes");
    // Quoted names separated by a space are how the file dialog takes more than one file.
    ChooseFile("\"0001.qra\" \"0002.qmk\"");
    EXPECT_EQ(Exec(40042, w), COMMAND_DONE);
    EXPECT_EQ(Page(w)->GetLayerCount(), start + 2);
    QVLayer *top = Page(w)->GetLayer(Page(w)->GetLayerCount() - 1);
    EXPECT_TRUE(top->IsNewDocument()) << "the page keeps a copy, not the outside file";
    // Layers coming in together must not share an id.
    EXPECT_NE(Page(w)->GetLayer(start)->GetLayerID(), Page(w)->GetLayer(start + 1)->GetLayerID());
    ExpectUndoRedo(w, before, "files");

    // The folder: every layer file in it, and nothing else.
    winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [](HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); });
    before = PageBytes(Page(w), home.Tmp() + "/bytes");
    const int had = Page(w)->GetLayerCount();
    EXPECT_EQ(Exec(40081, w), COMMAND_DONE);
    // The folder holds four files, and notes.txt is passed over. Two of the three layer files are
    // in the page already from the step before, which does not keep them from coming in again.
    EXPECT_EQ(Page(w)->GetLayerCount(), had + 3);
    ExpectUndoRedo(w, before, "folder");

    w->GetPageView()->SetTargetLayer(Page(w)->GetLayer(0));
    EXPECT_EQ(State(40081, w), APPCMD_DISABLED) << "a target layer keeps the folder out";
    // The target layer is taken away first, so that the edit mode alone accounts for the disabled
    // state below.
    w->GetPageView()->SetTargetLayer(nullptr);
    w->GetPageDocHandler()->SetEditMode(1);
    EXPECT_EQ(State(40042, w), APPCMD_DISABLED);
    w->GetPageDocHandler()->SetEditMode(0);
  });
}

TEST_F(PageImports, AParagraphLongerThanATextGoesOnInAFurtherLayer) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    const int start = Page(w)->GetLayerCount();
    const std::string text = home.Tmp() + "/long.txt";
    std::string lines;
    for (int i = 0; i < 300; ++i) lines += "line " + std::to_string(i) + "\r\n";
    std::ofstream(text, std::ios::binary) << lines;
    ChooseFile(text);
    EXPECT_EQ(Exec(40045, w), COMMAND_DONE);
    ASSERT_EQ(Page(w)->GetLayerCount(), start + 2);
    // The later layer in the page's order lies above, so the beginning of the text is at start + 1
    // and its continuation at start.
    auto *first = dynamic_cast<QVTextLayer *>(Page(w)->GetLayer(start + 1));
    auto *rest = dynamic_cast<QVTextLayer *>(Page(w)->GetLayer(start));
    ASSERT_TRUE(first && rest);
    EXPECT_EQ(first->GetText().GetLineCount(), 256);
    EXPECT_EQ(rest->GetText().GetLineCount(), 44);
    EXPECT_TRUE(rest->GetText().GetLineString(0) == UCWideString(u"line 256"));
  });
}

// Checks how a file is cut into paragraphs, how the layers are stacked and named, and that a file
// without text fails with one alert and an unchanged page.
TEST_F(PageImports, TextParagraphsBecomeTextLayersAndNothingReadableIsAFailure) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    const int start = Page(w)->GetLayerCount();
    const std::string text = home.Tmp() + "/words.txt";
    // Two paragraphs, the second of two lines, one of them in CP932; blank lines of spaces also part.
    std::ofstream(text, std::ios::binary) << "first line\r\n  \r\n\r\nsecond\n\x82\xa0\x82\xa2\r\n";
    const std::string before = PageBytes(Page(w), home.Tmp() + "/bytes");
    ChooseFile(text);
    EXPECT_EQ(Exec(40045, w), COMMAND_DONE);
    ASSERT_EQ(Page(w)->GetLayerCount(), start + 2);
    // The first paragraph on top, as the page is read.
    auto *first = dynamic_cast<QVTextLayer *>(Page(w)->GetLayer(start + 1));
    auto *second = dynamic_cast<QVTextLayer *>(Page(w)->GetLayer(start));
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(first->GetString().GetStr(), "first line");
    // The file parts these two lines with a bare line feed, while the layer's string holds a
    // carriage return and a line feed.
    EXPECT_STREQ(second->GetString().GetStr(), "second\r\n\x82\xa0\x82\xa2");
    // Six letters, one line break and two double-byte characters make 6 + 1 + 2 = 9; the break
    // counts once although it is two bytes in the string.
    EXPECT_EQ(second->GetWordCount(), 9) << "a word per character and the break";
    EXPECT_STREQ(second->GetName().GetStr(), "second");
    ExpectUndoRedo(w, before, "text");

    // What gives nothing: an empty file, blank lines only.
    struct Case {
      const char *what;
      std::string bytes;
    } cases[] = {{"empty", ""}, {"blank lines", "\r\n \r\n\t\n"}};
    for (const Case &c : cases) {
      winDriverClearMessageBoxes();
      std::ofstream(text, std::ios::binary | std::ios::trunc) << c.bytes;
      // Failed cases must add nothing, so the count is taken just before each of them.
      const int had = Page(w)->GetLayerCount();
      ChooseFile(text);
      EXPECT_EQ(Exec(40045, w), COMMAND_FAILED) << c.what;
      EXPECT_EQ(Page(w)->GetLayerCount(), had) << c.what;
      EXPECT_EQ(Shown("no text that can be read"), 1) << c.what;
    }
    ChooseFile("");
    EXPECT_EQ(Exec(40045, w), COMMAND_CANCELLED);
  });
}

// Ends the running placement from the loop that waits for it.
class EndPlacement : public UCWIdleHandler {
 public:
  EndPlacement(CPageDocHandler *h, int apply) : handler(h), apply(apply) {}
  // The transform exists only while an image is being placed, so idle calls before and after do
  // nothing. An apply of 0 cancels the placement and 1 keeps the picture.
  BOOL OnIdle() override {
    if (handler->GetTransform()) {
      ++ends;
      handler->EndTransform(apply, 0);
    }
    return FALSE;
  }
  CPageDocHandler *handler;
  int apply;
  int ends = 0;
};

// Keeps the ids of the recorded steps and nothing else. The record belongs to RecordStep once it
// is passed in, so this override has to delete it.
class KeptSteps : public CCommandTable {
 public:
  void RecordStep(int32_t id, CCommandDataBase *data) override {
    ids.push_back(id);
    delete data;
  }
  std::vector<int32_t> ids;
};

TEST_F(PageImports, AnImageIsPlacedThroughTheTransformWhileTheLoopWaits) {
  Run([&](HostApp &a) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    const int start = Page(w)->GetLayerCount();
    const std::string picture = home.Tmp() + "/picture.tif", other = home.Tmp() + "/picture.xyz";
    std::ofstream(picture) << "tif";
    std::ofstream(other) << "xyz";
    QVMain *main = QVMain::GetMain();
    ASSERT_TRUE(main);
    // The manager set below is a local of this test, so the program's own must be back in place
    // before the local one goes.
    QVFPIManager *kept = main->m_fpiManager;

    main->m_fpiManager = nullptr;
    int dialogs = 0;
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&dialogs](HWND d) {
      ++dialogs;
      SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Exec(40043, w), COMMAND_FAILED);
    EXPECT_EQ(Shown("No file-format plug-in"), 1);
    EXPECT_EQ(dialogs, 0) << "refused before the dialog";

    QVFPIManager plugins;
    plugins.AddModule(QVFPICreateJPEGModule());
    auto *tif = new QVFPITestModule(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, {"tif", "tiff"});
    plugins.AddModule(tif);
    main->m_fpiManager = &plugins;
    // The argument 0 counts both modules, the write flag only the one for tif; the JPEG module
    // therefore only reads.
    EXPECT_EQ(plugins.GetFPICount(0), 2);
    EXPECT_EQ(plugins.GetFPICount(QVFPI_TYPE_WRITE), 1);

    // No module claims the extension xyz, so the command fails after the dialog, where the earlier
    // run failed before it.
    ChooseFile(other);
    EXPECT_EQ(Exec(40043, w), COMMAND_FAILED);
    EXPECT_EQ(Shown("No plug-in can read"), 1);
    EXPECT_EQ(Page(w)->GetLayerCount(), start);

    struct Case {
      int apply;
      int layers;
      size_t records;
    } cases[] = {{0, start, 0}, {1, start + 2, 1}};  // the picture and its empty ruler below it
    // The cancelled placement comes first and leaves the page as it was, so the applied one can be
    // counted from the same start.
    for (const Case &c : cases) {
      KeptSteps steps;
      // These flags make the table record; without that the callback would return early and no id
      // would arrive.
      steps.SetFlagsForTest(0, 1, 0);
      EndPlacement ending(w->GetPageDocHandler(), c.apply);
      a.AddIdleHandler(&ending);
      ChooseFile(picture);
      // The command is created by hand so that its context can carry the table that keeps the
      // steps.
      std::unique_ptr<CCommandBase> command(CreateCommand(40043));
      COMMAND_CONTEXT context{&steps, nullptr, w, w};
      EXPECT_EQ(command->Execute(&context), COMMAND_DONE) << c.apply;
      // The application was given the address of a local object, so it has to be removed before
      // the object goes out of scope.
      a.RemoveIdleHandler(&ending);
      // Exactly one end shows that the command's loop waited for the placement and returned after
      // it.
      EXPECT_EQ(ending.ends, 1) << c.apply;
      EXPECT_EQ(a.placingImage, 0) << c.apply;
      EXPECT_EQ(w->GetPageDocHandler()->GetReadImageInfo(), nullptr) << c.apply;
      EXPECT_EQ(Page(w)->GetLayerCount(), c.layers) << c.apply;
      EXPECT_EQ(steps.ids.size(), c.records) << "the placement's end records it";
    }
    EXPECT_STREQ(Page(w)->GetLayer(start + 1)->GetName().GetStr(), "picture");
    w->GetPageDocHandler()->GetDoManager()->Undo(w->GetPageView(), 0);
    EXPECT_EQ(Page(w)->GetLayerCount(), start) << "one undo step takes the placed image away";
    main->m_fpiManager = kept;
  });
}

// Walks the page through placing and transforming and back, asking for the state of the image and
// Photoshop commands at each stop.
TEST_F(PageImports, ImagesAndPhotoshopFilesAreNotOfferedWhileThePageTransformsOrPlaces) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    CPageDocHandler *h = w->GetPageDocHandler();
    auto offered = [&](const char *when, int expected) {
      for (int id : {40043, 40044}) EXPECT_EQ(State(id, w), expected ? APPCMD_ENABLED : APPCMD_DISABLED) << when << id;
    };
    offered("idle", 1);
    UCVOffscreen *image = UCVOffscreen::CreateOffscreen(32);
    image->Create(ucGetVirtualMemory(), 60, 40, 600);
    // The handler is called directly and not through the command, so no loop waits and the
    // placement stays open while the states are read. The null callback means that nothing is told
    // when it ends.
    ASSERT_EQ(h->ImportImage(w->GetPageView(), 0, image, "grey", nullptr), 1);
    offered("placing", 0);
    h->EndTransform(0, 0);
    offered("placement cancelled", 1);
    QVLayer *l = Page(w)->CreateNewLayer(0, 0, 8, 600, "ink", 5, 1);
    Page(w)->InsertLayer(l, -1, 1);
    // A transform with no image behind it: the handler has no read image this time, so the check
    // on the transform alone has to disable the commands.
    ASSERT_EQ(h->StartTransform(w->GetPageView(), TRANSFORM_MODE_FREE, 0, 0, 1, nullptr, 1, nullptr, nullptr), 1);
    offered("transforming", 0);
    h->EndTransform(0, 0);
    offered("transform ended", 1);
  });
}

// Ends the running placement after putting the image's frame on the given corners (page pixels).
class PlaceAndApply : public UCWIdleHandler {
 public:
  PlaceAndApply(CPageDocHandler *h, const std::vector<UCPointD> &corners) : handler(h), corners(corners) {}
  BOOL OnIdle() override {
    if (CTransform *t = handler->GetTransform()) {
      // Corners are set only if there are four. An empty list leaves the image where the placement
      // put it, centred on the page.
      if (corners.size() == 4) t->SetCorners(corners.data());
      // Arms the refusal right before the apply and takes it back right after, so that reading the
      // file and later steps have their memory as usual.
      if (memoryShort) ulSetAllocFailureCountdownForTest(0);
      handler->EndTransform(1, 0);
      ulSetAllocFailureCountdownForTest(-1);
    }
    return FALSE;
  }
  CPageDocHandler *handler;
  std::vector<UCPointD> corners;
  // The next block taken from memory after the apply is refused.
  int memoryShort = 0;
};

// The value of pixel (x, y) in the image's own bits: 1, 2 or 8 bits as they are, 32 bits raw.
uint32_t PixelOf(UCVOffscreen *image, int x, int y) {
  // The image stays locked while the address is used, until the function returns.
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  const unsigned char *p = image->GetCurrentAddress();
  if (!p) return 0;
  switch (image->GetBitCount()) {
    // The leftmost pixel sits in the highest bit: for x = 10, x & 7 is 2 and the byte is shifted
    // by 5.
    case 1: return (*p >> (7 - (x & 7))) & 1;
    // Four pixels to a byte, the leftmost on top: for x = 5, x & 3 is 1 and the byte is shifted by
    // 4.
    case 2: return (*p >> (6 - 2 * (x & 3))) & 3;
    case 8: return *p;
    // The lowest byte comes first. The last one is widened to unsigned before the shift, as moving
    // it into the top bits of an int could reach the sign.
    default: return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
  }
}

// The program's readers, while it lives, are one that reads every file at the path as 60 x 40 pixels
// of grey 0x80 at 600 per inch: (120, 180) to (180, 220) when centred on the 300 x 400 page.
class GreyReader {
 public:
  // The old manager is stored by the initialiser, before the body puts the new one in its place.
  explicit GreyReader(const std::string &path) : m_kept(QVMain::GetMain()->m_fpiManager) {
    std::ofstream(path) << "tif";
    auto *grey = new QVFPITestModule(QVFPI_TYPE_READ, {"tif"}, 60, 40);
    // The same resolution as the page, so one picture pixel covers one page pixel. Centred, the
    // picture starts at (300 - 60) / 2 = 120 across and (400 - 40) / 2 = 180 down.
    grey->resolution = 600;
    m_plugins.AddModule(grey);
    QVMain::GetMain()->m_fpiManager = &m_plugins;
  }
  ~GreyReader() { QVMain::GetMain()->m_fpiManager = m_kept; }
  // A copy would put the old manager back a second time, possibly while the first object is still
  // in use.
  GreyReader(const GreyReader &) = delete;
  GreyReader &operator=(const GreyReader &) = delete;

 private:
  QVFPIManager *m_kept;
  QVFPIManager m_plugins;
};

// Places the same grey picture under different remembered settings and frames, and reads single
// pixels of the new layer to see the depth, the threshold and the geometry at work.
TEST_F(PageImports, APlacedImageBecomesALayerOfTheRememberedDepthAndResolutionInOneUndoStep) {
  Run([&](HostApp &a) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    const int start = Page(w)->GetLayerCount();
    const std::string picture = home.Tmp() + "/grey.tif";
    GreyReader reader(picture);

    const std::vector<UCPointD> upright;
    // The frame turned by 45 degrees about the page's middle (150, 200): its box's corners stay clear.
    std::vector<UCPointD> turned;
    // The corners run top left, bottom left, bottom right, top right. Turned, the frame's box
    // reaches about 35 pixels from the middle each way: (118, 168) lies in the box but outside the
    // frame and must stay clear, while (150, 176) is inside the turned frame though above the
    // upright one, which starts at 180.
    for (const auto &[x, y] : {std::pair{-30.0, -20.0}, {-30.0, 20.0}, {30.0, 20.0}, {30.0, -20.0}})
      turned.emplace_back(150 + (x - y) * M_SQRT1_2, 200 + (x + y) * M_SQRT1_2);
    // Twice the size, its top-left corner where it was.
    const std::vector<UCPointD> doubled{{120, 180}, {120, 260}, {240, 260}, {240, 180}};
    struct Case {
      const char *what;
      int32_t bits;
      double resolution;
      uint32_t mono;
      int32_t threshold, whiteTrans;
      // A reference, so the lists above have to live as long as the cases do.
      const std::vector<UCPointD> &corners;
      // Pixels of the new layer at page pixels (of 600 per inch), and what they hold.
      std::vector<std::pair<UCPoint, uint32_t>> expected;
    } cases[] = {
        {"colour keeps the grey", 32, 600, 100, 127, 1, upright,
         {{{150, 200}, 0xFF808080}, {{119, 200}, 0x00FFFFFF}, {{180, 200}, 0x00FFFFFF}}},
        {"8 bits hold the grey's ink", 8, 600, 100, 127, 1, upright, {{{150, 200}, 127}, {{150, 179}, 0}}},
        {"2 bits, black under the threshold", 2, 600, 100, 100, 1, upright, {{{150, 200}, 3}, {{110, 200}, 0}}},
        {"2 bits, white kept", 2, 300, 100, 127, 0, upright, {{{150, 200}, 2}, {{110, 200}, 0}}},
        {"2 bits, white as transparent", 2, 600, 100, 127, 1, upright, {{{150, 200}, 0}}},
        {"1 bit, black", 1, 600, 100, 100, 1, upright, {{{150, 200}, 1}, {{150, 222}, 0}}},
        {"1 bit, white", 1, 600, 100, 127, 1, upright, {{{150, 200}, 0}}},
        {"turned: clear outside the frame", 2, 600, 100, 127, 0, turned,
         {{{150, 200}, 2}, {{118, 168}, 0}, {{182, 232}, 0}, {{150, 176}, 2}}},
        {"scaled with the frame", 8, 600, 100, 127, 1, doubled,
         {{{235, 255}, 127}, {{242, 200}, 0}, {{150, 262}, 0}}},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      IMPORTIMAGE_SETTINGS settings;
      settings.resolution = c.resolution;
      settings.bitCount = c.bits;
      settings.monoTraceType = c.mono;
      // Grey 0x80 is 128, which leaves 255 - 128 = 127 of ink. In the cases above it turns black
      // with a threshold of 100 and white with 127; white is then kept or made transparent,
      // depending on whiteTrans.
      settings.threshold = c.threshold;
      settings.whiteTrans = c.whiteTrans;
      // The command gets its settings from the remembered ones, so they must be stored before it
      // runs.
      SaveImportImageSettings(settings);
      const std::string before = PageBytes(Page(w), home.Tmp() + "/bytes");
      PlaceAndApply ending(w->GetPageDocHandler(), c.corners);
      a.AddIdleHandler(&ending);
      ChooseFile(picture);
      EXPECT_EQ(Exec(40043, w), COMMAND_DONE);
      a.RemoveIdleHandler(&ending);
      ASSERT_EQ(Page(w)->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
      QVLayer *layer = Page(w)->GetLayer(start + 1);
      EXPECT_STREQ(layer->GetName().GetStr(), "grey");
      EXPECT_EQ(layer->GetBitCount(), c.bits);
      EXPECT_EQ(layer->GetResolution(), c.resolution);
      for (const auto &[at, value] : c.expected) {
        // Expected positions are page pixels at 600 per inch. In a layer of 300 the factor is 0.5,
        // so (150, 200) is read at (75, 100).
        const double f = c.resolution / 600;
        EXPECT_EQ(PixelOf(layer->GetOffscreenImage(), int(at.x * f), int(at.y * f)), value) << at.x << ", " << at.y;
      }
      IMPORTIMAGE_SETTINGS stored;
      LoadImportImageSettings(stored);
      EXPECT_EQ(stored.bitCount, c.bits) << "the settings are remembered";
      // The new layer is the current one to draw on; a redo brings it back without making it so.
      CDoManager *history = w->GetPageDocHandler()->GetDoManager();
      EXPECT_EQ(Page(w)->GetLayerArray()->GetCurrentLayer(), layer);
      history->Undo(w->GetPageView(), 0);
      EXPECT_EQ(FirstDifference(PageBytes(Page(w), home.Tmp() + "/bytes"), before), "");
      history->Redo(w->GetPageView(), 0);
      EXPECT_EQ(Page(w)->GetLayerCount(), start + 2);
      // Takes the layer away again, so the next case finds the page with its starting count.
      history->Undo(w->GetPageView(), 0);
      EXPECT_EQ(Page(w)->GetLayerCount(), start);
    }
  });
}

// Refuses one block of memory while the placement is applied. The import must still succeed, tell
// the user once, and be undone in one step.
TEST_F(PageImports, MemoryTooShortForTheLayerLowersItsResolutionOrBringsItInEmptyAndSaysSo) {
  Run([&](HostApp &a) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    const int start = Page(w)->GetLayerCount();
    const std::string picture = home.Tmp() + "/grey.tif";
    GreyReader reader(picture);
    const double coarsest = Page(w)->GetPageInfo()->GetLowestResolution();
    // If the coarsest resolution were 600 already, the first case could not show any lowering.
    ASSERT_LT(coarsest, 600);
    struct Case {
      const char *what;
      double resolution;
      uint32_t middle;  // the 8-bit pixel at the page's middle
    } cases[] = {
        {"lowered to the coarsest resolution", 600, 127},
        {"short at the coarsest already: no pixels", coarsest, 0},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      IMPORTIMAGE_SETTINGS settings;
      settings.resolution = c.resolution;
      settings.bitCount = 8;
      SaveImportImageSettings(settings);
      const std::string before = PageBytes(Page(w), home.Tmp() + "/bytes");
      // The empty list leaves the picture centred, so the page's middle lies inside it and its
      // pixel tells filled from empty: 127 or 0.
      PlaceAndApply ending(w->GetPageDocHandler(), {});
      ending.memoryShort = 1;
      a.AddIdleHandler(&ending);
      ChooseFile(picture);
      const int boxes = Boxes();
      EXPECT_EQ(Exec(40043, w), COMMAND_DONE);
      a.RemoveIdleHandler(&ending);
      EXPECT_EQ(Boxes(), boxes + 1) << "the person is told";
      ASSERT_EQ(Page(w)->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
      QVLayer *layer = Page(w)->GetLayer(start + 1);
      // Both cases end at the coarsest resolution: the first is lowered to it, the second starts
      // there and has nowhere lower to go, so its layer has no pixels.
      EXPECT_EQ(layer->GetResolution(), coarsest);
      const double f = coarsest / 600;
      EXPECT_EQ(PixelOf(layer->GetOffscreenImage(), int(150 * f), int(200 * f)), c.middle);
      w->GetPageDocHandler()->GetDoManager()->Undo(w->GetPageView(), 0);
      EXPECT_EQ(FirstDifference(PageBytes(Page(w), home.Tmp() + "/bytes"), before), "");
    }
  });
}

// Feeds the JPEG reader files it must turn down, then a picture too small to place. The page keeps
// its layer count and no placement is left running.
TEST_F(PageImports, ADamagedOrHugeDeclaredJpegIsToldAndAddsNothing) {
  Run([&](HostApp &a) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    const int start = Page(w)->GetLayerCount();
    const std::string picture = home.Tmp() + "/picture.jpg";
    {
      std::unique_ptr<UCVOffscreen> small(UCVOffscreen::CreateOffscreen(24));
      small->Create(ucGetVirtualMemory(), 16, 16, 600);
      small->RectFill(UCRect(0, 0, 16, 16), 0, 0x336699);
      // Starts from a valid file, so that the broken ones differ from it only in the declared size
      // or in where they are cut off.
      qvOffscreenToJPEG(UCFilePath(picture.c_str()), 0, small.get(), 90);
    }
    const std::string valid = ShellHome::ReadFile(picture);
    const std::vector<unsigned char> huge =
        qvJpegDeclaring(std::vector<unsigned char>(valid.begin(), valid.end()), 30000, 30000);
    QVMain *main = QVMain::GetMain();
    QVFPIManager *kept = main->m_fpiManager;
    QVFPIManager plugins;
    plugins.AddModule(QVFPICreateJPEGModule());
    main->m_fpiManager = &plugins;
    // One file claims 30000 by 30000 pixels over the data of a 16 by 16 picture, the other ends
    // after 20 bytes.
    for (const std::string &bytes : {std::string(huge.begin(), huge.end()), valid.substr(0, 20)}) {
      ShellHome::WriteFile(picture, bytes);
      ChooseFile(picture);
      // Exec lets the error out, so its code can be compared here; DoCommand further down turns
      // the same error into a message.
      EXPECT_EQ(ucErrorOf([&] { Exec(40043, w); }), int(UC_ERR_FILE_FORMAT)) << bytes.size() << " bytes";
      EXPECT_EQ(Page(w)->GetLayerCount(), start);
    }
    // Run as the person runs it, the error is shown.
    ASSERT_TRUE(a.GetCommandTable());
    ChooseFile(picture);
    const int before = Shown("Wrong file format");
    a.DoCommand(40043);
    EXPECT_EQ(Shown("Wrong file format"), before + 1);
    EXPECT_EQ(Page(w)->GetLayerCount(), start);

    // A picture whose resolution leaves it less than a pixel of the page is told, not put down as a dot.
    auto *dots = new QVFPITestModule(QVFPI_TYPE_READ, {"tif"}, 16, 16);
    // 16 pixels at 100000 per inch are 16 / 100000 * 600, or about 0.1 pixels of this page.
    dots->resolution = 100000;
    plugins.AddModule(dots);
    const std::string dot = home.Tmp() + "/dot.tif";
    ShellHome::WriteFile(dot, "tif");
    ChooseFile(dot);
    a.DoCommand(40043);
    EXPECT_EQ(Shown("Wrong file format"), before + 2);
    EXPECT_EQ(Page(w)->GetLayerCount(), start);
    // The command must not leave the application believing that an image is still being placed.
    EXPECT_EQ(a.placingImage, 0);
    main->m_fpiManager = kept;
  });
}

// In contrast to the image test there is no idle handler: a placement left waiting would show in
// the transform checked below.
TEST_F(PageImports, APhotoshopFileComesInAtOnceAndIsRecordedWithoutThePlacement) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    const int start = Page(w)->GetLayerCount();
    const std::string file = home.Tmp() + "/layered.psd";
    psdtest::Document d;
    psdtest::Layer layer;
    layer.right = layer.bottom = 2;
    layer.name = "one";
    // Each channel has four values for the 2 by 2 layer; channel -1 is the transparency, fully
    // opaque here, and 0 to 2 are the colours.
    layer.channels = {{-1, psdtest::RawChannel({255, 255, 255, 255})}, {0, psdtest::RawChannel({1, 2, 3, 4})},
                      {1, psdtest::RawChannel({1, 2, 3, 4})}, {2, psdtest::RawChannel({1, 2, 3, 4})}};
    // The same layer twice, which is why the page must grow by two.
    d.layers = {layer, layer};
    const psdtest::Bytes bytes = psdtest::Write(d);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));

    KeptSteps steps;
    steps.SetFlagsForTest(0, 1, 0);
    ChooseFile(file);
    // The import asks in a dialog of its own after the file was chosen, so that answer is prepared
    // as well.
    winDriverAnswerDialog("#848", IDOK);
    std::unique_ptr<CCommandBase> command(CreateCommand(40044));
    COMMAND_CONTEXT context{&steps, nullptr, w, w};
    EXPECT_EQ(command->Execute(&context), COMMAND_DONE);
    EXPECT_EQ(Page(w)->GetLayerCount(), start + 2);
    // One step only, and it is recorded by the time Execute returns.
    EXPECT_EQ(steps.ids, std::vector<int32_t>{40044});
    EXPECT_EQ(w->GetPageDocHandler()->GetTransform(), nullptr) << "no placement waits";
    CCommandFileImportPSDData record;
    // A fresh record holds 0 and needs no dialog, while a missing record does.
    EXPECT_EQ(command->NeedsDialog(&record), 0);
    EXPECT_EQ(command->NeedsDialog(nullptr), 1);
  });
}

// Checks cancelling, a file that is no layout, and a good one, which must become the current layer
// and leave again with one undo.
TEST_F(PageImports, A3DLayoutFileComesInAsALayoutFolderInOneUndoStep) {
  Run([&](HostApp &a) {
    QV3DLTLayerInfo::SetCallBack(Create3DData, Free3DData, Write3DData);
    // The pages go first: their layouts (the undone one too) are freed through the callbacks.
    struct Reset {
      HostApp &app;
      // Runs at the end of the test and also when an ASSERT returns early, so the callbacks never
      // outlast their use by later tests.
      ~Reset() {
        while (CDocWindow *w = app.FindDocWindow(0)) w->DeleteWindow();
        QV3DLTLayerInfo::SetCallBack(nullptr, nullptr, nullptr);
      }
    } reset{a};
    const std::string folder = home.Tmp() + "/3d";
    WriteFactory3DData(UCFilePath(folder.c_str()));
    std::ofstream(folder + "/junk.z3d") << "not a layout";
    CPageWindow *w = OpenPage(home.Tmp() + "/target");
    const int start = Page(w)->GetLayerCount();
    EXPECT_EQ(State(40048, w), APPCMD_ENABLED);

    winDriverClearMessageBoxes();
    ChooseFile("");
    EXPECT_EQ(Exec(40048, w), COMMAND_CANCELLED);
    ChooseFile(folder + "/junk.z3d");
    EXPECT_EQ(Exec(40048, w), COMMAND_FAILED);
    // The boxes were cleared before the cancelled run, so a count of one also shows that
    // cancelling gave no alert.
    EXPECT_EQ(Shown("3D layout data"), 1);
    EXPECT_EQ(Page(w)->GetLayerCount(), start);

    ChooseFile(folder + "/Room.z3d");
    EXPECT_EQ(Exec(40048, w), COMMAND_DONE);
    ASSERT_EQ(Page(w)->GetLayerCount(), start + 2);
    QVLayer *current = Page(w)->GetLayerArray()->GetCurrentLayer();
    QVFolderLayer *layout = QVFolderLayer::LayerTo3DLTLayer(current);
    // The same pointer back means that the current layer is the layout folder itself and not a
    // layer inside it.
    ASSERT_EQ(layout, current);
    EXPECT_STREQ(layout->GetName().GetStr(), "Room");
    ASSERT_NE(layout->Find3DPreviewLayer(), nullptr);
    // The preview must have been drawn during the import, not merely created.
    EXPECT_FALSE(layout->Find3DPreviewLayer()->GetOffscreenImage()->IsExtentEmpty());
    w->GetPageDocHandler()->GetDoManager()->Undo(w->GetPageView(), 0);
    EXPECT_EQ(Page(w)->GetLayerCount(), start) << "one undo step takes the layout away";
  });
}

}  // namespace
