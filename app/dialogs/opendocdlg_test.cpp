/*
 * Exercises the open dialog's pane with real files in a temporary folder. The fixture writes
 * pages, Run opens the dialog and hands its pane to a body, and the body calls ShowFile and then
 * pump, because the worker's answers reach the pane only while messages are dispatched. Texts are
 * compared as a whole through PaneTexts, and pictures by reading single pixels. Expected sizes
 * come from the files themselves and not from fixed strings.
 */
#include "app/dialogs/opendocdlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/dialogs/testsupport/pagedialogtest.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/plugins/qvfpibuiltin.h"
#include "core/render/qvimageconvert.h"
#include "platform/win/windriver.h"

namespace opendocdlg_test {

namespace {

// A default value stands for an empty pane with its notice hidden, which is also what files that
// cannot be shown must give.
struct PaneTexts {
  std::string resolution, page, finish, frame, bleed;
  int notice = 0;
  bool operator==(const PaneTexts &) const = default;
};

std::string text(HWND pane, int id) {
  char buffer[128] = {};
  GetDlgItemTextA(pane, id, buffer, sizeof buffer);
  return buffer;
}

PaneTexts textsOf(HWND pane) {
  // IsWindowVisible also needs the parent windows to be visible, so a 1 means that the notice can
  // really be seen.
  return {text(pane, CWOpenDocDlg::ID_RESOLUTION), text(pane, CWOpenDocDlg::ID_PAGE_SIZE),
          text(pane, CWOpenDocDlg::ID_FINISH_SIZE), text(pane, CWOpenDocDlg::ID_FRAME_SIZE),
          text(pane, CWOpenDocDlg::ID_BLEED), IsWindowVisible(GetDlgItem(pane, CWOpenDocDlg::ID_NOTICE)) ? 1 : 0};
}

// Lets the worker's answers in for a while.
void pump(int ms) {
  // Each round empties the queue and sleeps 10 ms, so pump(300) makes 30 rounds and takes at least
  // 300 ms.
  for (int waited = 0; waited < ms; waited += 10) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

class OpenDocDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The virtual memory outlives a single test, so it is created only if no earlier test has done
    // so. The images made in Page need it.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    // Lets files ending in png count as readable; the module reports 64 by 48 pixels for them,
    // whatever bytes they hold.
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}, 64, 48));
    main->m_fpiManager = &plugins;
  }
  void TearDown() override {
    winDriverClearDialogScripts();
    // The hook is shared by all dialogs and may hold references to locals of the finished test, so
    // it must not outlive it.
    CDocInfoThread::BeforeRead() = nullptr;
    // Members are destroyed in reverse order, plugins before main, so main must not keep pointing
    // at it.
    main->m_fpiManager = nullptr;
  }

  // Saves a new page, widthMm wide and 100 high at 600 dpi, and returns its full path. Missing
  // folders are created first.
  std::string Page(const std::string &relative, double widthMm, int withThumbnail) {
    const std::string path = dir.Path() + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(2);
    info.SetPageSize(UCLength(widthMm, 2, 600), UCLength(100, 2, 600));
    info.SetAlignPageSize();
    QVPageDocument page;
    page.ShowProgress(0);
    page.CreateNewPage(info, 1);
    page.SetDocumentFilePath(UCFilePath(path.c_str()));
    EXPECT_TRUE(page.OnSaveDocument(nullptr));
    // The picture lies beside the page under the same name: quick.qpg gets quick.jpg. Its grey of
    // 0x40 per channel is dark enough to tell from white paper.
    if (withThumbnail) {
      UCVOffscreen *image = UCVOffscreen::CreateOffscreen(24);
      image->Create(ucGetVirtualMemory(), 40, 50, 600);
      image->RectFill(UCRect(0, 0, 40, 50), 0, 0x404040);
      UCFilePath jpeg(path.c_str());
      jpeg.ChangeExtension("jpg");
      qvOffscreenToJPEG(jpeg, 0, image, 90);
      UCVOffscreen::DeleteOffscreen(image);
    }
    return path;
  }
  // Reads the sizes back from the saved file, so that the expected text includes whatever aligning
  // the page size did to them.
  static std::string Formatted(const std::string &path, int kind) {
    QVPageInfo info;
    QVPageDocument::ReadPageInfo(info, UCFilePath(path.c_str()));
    UCString s;
    info.FormatString(s, kind);
    return s.GetStr();
  }

  // Runs the dialog; the body works on its pane and the dialog is cancelled afterwards.
  void Run(std::function<void(CWOpenDocDlg &, HWND)> body) {
    CWOpenDocDlg dialog(dir.Path().c_str(), 1, 1000, nullptr);
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
      body(dialog, static_cast<HWND>(dialog));
      // Posted and not sent, so the dialog closes only after the body has finished with the pane.
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    // 2 is IDCANCEL, the button posted above.
    EXPECT_EQ(dialog.DoModal(), 2);
    winDriverClearDialogScripts();
  }

  QVTestMain main;
  QVFPIManager plugins;
  UCTestFolder dir;
};

TEST_F(OpenDocDialog, APageShowsItsSizesAndAQuickSecondChoiceLeavesOnlyItsOwn) {
  // The widths differ, 150 and 182, so the page size text reveals whose answer is shown.
  const std::string slow = Page("slow/slow.qpg", 150, 0), quick = Page("quick/quick.qpg", 182, 1);
  // The first file read takes its time, so that its answer would come after the second's.
  CDocInfoThread::BeforeRead() = [&](const UCFilePath &path) {
    if (std::string(static_cast<const char *>(path)) == slow) std::this_thread::sleep_for(std::chrono::milliseconds(400));
  };
  PaneTexts first, shown;
  int pane = 0;
  Run([&](CWOpenDocDlg &dialog, HWND d) {
    pane = IsWindow(GetDlgItem(d, CWOpenDocDlg::ID_PREVIEW)) ? 1 : 0;
    // Taken before any file is chosen: the texts are empty and OnInitDone has hidden the notice.
    first = textsOf(d);
    dialog.ShowFile(UCFilePath(slow.c_str()));
    dialog.ShowFile(UCFilePath(quick.c_str()));
    // Twice the 400 ms delay of the first file, so its answer has had time to arrive and do damage
    // if it were not dropped.
    pump(800);
    shown = textsOf(d);
  });
  EXPECT_EQ(pane, 1) << "the open dialog has no pane of its own";
  EXPECT_EQ(first, PaneTexts{});
  EXPECT_EQ(shown, (PaneTexts{"600 dpi", Formatted(quick, 0), Formatted(quick, 1), Formatted(quick, 2),
                              Formatted(quick, 3), 0}));
  EXPECT_FALSE(shown.page.empty());
  // Guards the test itself: with equal texts for both files the comparison above would prove
  // nothing.
  EXPECT_NE(shown.page, Formatted(slow, 0));
}

TEST_F(OpenDocDialog, StoriesImagesAndDamagedFilesShowWhatTheyHold) {
  // A story takes its first page folder's page; one without page folders shows nothing.
  std::filesystem::create_directories(dir.Path() + "/story");
  // These bytes are only filler; the pane's texts have to come from the page in folder 0001 below
  // the story.
  UCTestFolder::WriteBytes(dir.Path() + "/story/story.qst", {1, 2, 3});
  const std::string page = Page("story/0001/0001.qpg", 200, 0);
  std::filesystem::create_directories(dir.Path() + "/empty");
  UCTestFolder::WriteBytes(dir.Path() + "/empty/empty.qst", {1, 2, 3});
  UCTestFolder::WriteBytes(dir.Path() + "/picture.png", {1});
  UCTestFolder::WriteBytes(dir.Path() + "/broken.qpg", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'g', 'e'});
  UCTestFolder::WriteBytes(dir.Path() + "/note.txt", {1});
  // A page whose file type reads in the other byte order: written by a version this one cannot read.
  const std::string swapped = Page("swapped.qpg", 150, 0);
  {
    std::fstream f(swapped, std::ios::in | std::ios::out | std::ios::binary);
    char head[4];
    f.read(head, 4);
    std::swap(head[0], head[3]);
    std::swap(head[1], head[2]);
    // Moves back to the start, since reading the four bytes left the position behind them; a
    // stream also needs a seek between reading and writing.
    f.seekp(0);
    f.write(head, 4);
  }
  struct Case {
    std::string file;
    PaneTexts want;
  };
  // Only the swapped page turns on the notice. The broken page, the empty story and the text file
  // all end as an empty pane, though the text file is turned away before any run starts.
  const Case cases[] = {
      {"story/story.qst", {"600 dpi", Formatted(page, 0), Formatted(page, 1), Formatted(page, 2), Formatted(page, 3), 0}},
      {"empty/empty.qst", {}},
      {"picture.png", {"600 dpi", "64 x 48 px", "", "", "", 0}},
      {"broken.qpg", {}},
      {"note.txt", {}},
      {"swapped.qpg", {"", "", "", "", "", 1}},
  };
  Run([&](CWOpenDocDlg &dialog, HWND d) {
    for (const Case &c : cases) {
      // Each case starts from a full pane, so that emptied texts show.
      dialog.ShowFile(UCFilePath(page.c_str()));
      pump(300);
      dialog.ShowFile(UCFilePath((dir.Path() + "/" + c.file).c_str()));
      pump(300);
      EXPECT_EQ(textsOf(d), c.want) << c.file;
    }
  });
}

TEST_F(OpenDocDialog, APageWithoutItsPictureDrawsItsPaperFilledAndOneWithItDrawsThePicture) {
  const std::string bare = Page("bare/bare.qpg", 182, 0), pictured = Page("pictured/pictured.qpg", 182, 1);
  COLORREF centre[2] = {};
  Run([&](CWOpenDocDlg &dialog, HWND d) {
    int i = 0;
    for (const std::string &file : {bare, pictured}) {
      dialog.ShowFile(UCFilePath(file.c_str()));
      pump(300);
      // Paints the preview item into a device context the test can read; i puts the bare page's
      // centre first and the pictured one's second.
      pagedialogtest::drawItem(d, CWOpenDocDlg::ID_PREVIEW, [&](const RECT &r, HDC dc) {
        centre[i++] = GetPixel(dc, r.right / 2, r.bottom / 2);
      });
    }
  });
  EXPECT_EQ(centre[0], RGB(255, 255, 255)) << "the bare page's paper is not filled";
  // The picture was filled with 0x40; the bound of 0x60 leaves room for JPEG loss and scaling.
  EXPECT_LT(GetRValue(centre[1]), 0x60) << "the page's picture is not drawn";
}

// The picture the program writes when it saves a page: a page inked in its top left quarter shows the
// ink there in the preview, under the outline, and paper elsewhere.
TEST_F(OpenDocDialog, ASavedPagesPictureShowsItsDrawing) {
  // Made without a picture, so a drawing in the preview can only come from the save further down.
  const std::string path = Page("drawn/drawn.qpg", 182, 0);
  {
    QVPageDocument page;
    page.ShowProgress(0);
    UCFilePath file(path.c_str());
    ASSERT_TRUE(page.OnOpenDocument(file));
    QVLayer *layer = page.GetLayerArray()->GetCurrentLayer();
    ASSERT_TRUE(layer && layer->GetOffscreenImage());
    UCVOffscreen *image = layer->GetOffscreenImage();
    {
      // Held just while the pixels are written; the inner block releases it before the layer and
      // the page are used again.
      UCVOffscreenAutoLock lock(image, 1);
      // Half the width by half the height, which is the top left quarter.
      image->RectFill(UCRect(0, 0, image->GetWidth() / 2, image->GetHeight() / 2), 0, 0xFF000000u);
    }
    layer->PushModify();
    ASSERT_EQ(page.OnSaveAndRefreshTumbnail(nullptr), 1);
  }
  QVPageInfo info;
  QVPageDocument::ReadPageInfo(info, UCFilePath(path.c_str()));
  COLORREF inked = 0, blank = 0;
  Run([&](CWOpenDocDlg &dialog, HWND d) {
    dialog.ShowFile(UCFilePath(path.c_str()));
    pump(300);
    pagedialogtest::drawItem(d, CWOpenDocDlg::ID_PREVIEW, [&](const RECT &r, HDC dc) {
      UCRect page;
      // Works out where the page lies inside the preview box, so that the samples follow its
      // shape. For a page 100 wide starting at 10, they are taken at 35, within the ink, and at
      // 85, outside it.
      info.CalcPreviewRect(page, r);
      inked = GetPixel(dc, page.left + page.Width() / 4, page.top + page.Height() / 4 + 1);
      blank = GetPixel(dc, page.left + page.Width() * 3 / 4, page.top + page.Height() * 3 / 4 + 1);
    });
  });
  EXPECT_LT(GetRValue(inked), 0x60) << "the drawing is not in the preview";
  // Well above the ink but short of pure white, so slight changes from JPEG and scaling do not
  // fail the test.
  EXPECT_GT(GetRValue(blank), 0xC0) << "the blank part";
}

}  // namespace

}  // namespace opendocdlg_test
