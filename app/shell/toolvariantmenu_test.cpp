// The tool option palette's variant menu in the running application: which commands it answers, and
// the events its results raise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/palettes/palettes.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/pentool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/toolparam.h"
#include "app/tools/toolvariantcommands.h"
#include "app/controls/offscreenbitmap.h"
#include "app/dialogs/toolvariantdlg.h"
#include "common/bitmap/ucbitmap.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/plugins/qvfpimanager.h"
#include "core/render/qvimageconvert.h"
#include "platform/win/dialog/windialog.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/wincommdlg.h"

namespace toolvariantmenu_test {

namespace {

class VariantApp : public HostApp {
 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(new CPenTool);
    manager->AddTool(new CCustombrushTool);
    return manager->FinishSetup();
  }
};

struct Event {
  int type;
  intptr_t value;
  void *pointer;
};

struct Recorder : CEventHandler {
  std::vector<Event> events;
  void OnEvent(int type, intptr_t value, void *pointer) override { events.push_back({type, value, pointer}); }
  // The events of the variant menu, in order, without the others the application raises.
  std::vector<Event> Menu() const {
    std::vector<Event> out;
    for (const Event &e : events)
      if (e.type == 5 || e.type == 6 || e.type == 23) out.push_back(e);
    return out;
  }
};

void answerVariantDialog(const char *templateName, const char *name) {
  winDriverOnDialog(templateName, [name](HWND d) {
    if (name) SetDlgItemTextA(d, 1013, name);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
}

TEST(ToolVariantMenu, ThePaletteRunsTheCommandsAndRaisesTheirEvents) {
  ShellHome home;
  VariantApp app;
  app.body = [&](HostApp &a) {
    CToolManager *tools = a.GetToolManager();
    ASSERT_NE(tools, nullptr);
    tools->LoadAll();  // the presets in the test's own home
    tools->SelectTool(tools->FindTool(ToolFourCC("PEN ")));
    const uint32_t pen = ToolFourCC("PEN ");
    EXPECT_EQ(a.QueryCommandState(TOOLOPTION_VARIANT_NEW) & 1, 0) << "no palette, no menu";
    Recorder seen;
    a.AddEventHandler(&seen);
    {
      CToolOptionPalette palette;
      for (int id : {TOOLOPTION_VARIANT_NEW, TOOLOPTION_VARIANT_CHANGE, TOOLOPTION_VARIANT_DELETE, TOOLOPTION_VARIANT_REGIST,
                     TOOLOPTION_VARIANT_RESET, TOOLOPTION_VARIANT_EXPORT, TOOLOPTION_VARIANT_IMPORT,
                     TOOLOPTION_VARIANT_EXPORT_ALL})
        EXPECT_EQ(a.QueryCommandState(id), APPCMD_ENABLED) << id;

      // New: the made variant becomes current and is announced.
      const int count = tools->FindToolParamGroup(pen)->GetCount();
      answerVariantDialog("#980", "Fresh");
      EXPECT_EQ(a.DispatchCommand(TOOLOPTION_VARIANT_NEW), 1);
      CToolParam *made = tools->GetCurrentParam(pen);
      ASSERT_NE(made, nullptr);
      EXPECT_STREQ(made->m_name, "Fresh");
      EXPECT_EQ(tools->FindToolParamGroup(pen)->GetCount(), count + 1);
      // The selection tells of the new block first.
      ASSERT_FALSE(seen.Menu().empty());
      EXPECT_EQ(seen.Menu().back().type, 23);
      EXPECT_EQ(seen.Menu().back().pointer, made);

      // Change and delete tell of the current block; a cancelled change tells nothing.
      seen.events.clear();
      winDriverAnswerDialog("#980", IDCANCEL);
      a.DispatchCommand(TOOLOPTION_VARIANT_CHANGE);
      EXPECT_TRUE(seen.Menu().empty());
      answerVariantDialog("#980", "Renamed");
      a.DispatchCommand(TOOLOPTION_VARIANT_CHANGE);
      ASSERT_EQ(seen.Menu().size(), 1u);
      EXPECT_EQ(seen.Menu()[0].type, 5);
      EXPECT_EQ(seen.Menu()[0].pointer, made);
      EXPECT_STREQ(made->m_name, "Renamed");
      seen.events.clear();
      winDriverAnswerMessageBox("", IDYES);
      a.DispatchCommand(TOOLOPTION_VARIANT_DELETE);
      ASSERT_FALSE(seen.Menu().empty());
      EXPECT_EQ(seen.Menu().back().type, 5);
      EXPECT_NE(seen.Menu().back().pointer, made);
      EXPECT_EQ(seen.Menu().back().pointer, tools->GetCurrentParam(pen));
      EXPECT_EQ(tools->FindToolParamGroup(pen)->GetCount(), count);

      // The custom brush's style change asks its views to refresh.
      seen.events.clear();
      tools->SelectTool(tools->FindTool(ToolFourCC("CSBR")));
      answerVariantDialog("#981", nullptr);
      a.DispatchCommand(TOOLOPTION_VARIANT_CHANGE);
      const std::vector<Event> brush = seen.Menu();
      ASSERT_GE(brush.size(), 2u);
      EXPECT_EQ(brush[brush.size() - 2].type, 6);
      EXPECT_EQ(brush[brush.size() - 2].value, 14);
      EXPECT_EQ(brush.back().type, 5);
      EXPECT_EQ(brush.back().pointer, tools->GetCurrentParam(ToolFourCC("CSBR")));
      winDriverClearDialogScripts();
      winDriverClearMessageBoxes();
    }
    a.RemoveEventHandler(&seen);
    EXPECT_EQ(a.QueryCommandState(TOOLOPTION_VARIANT_NEW) & 1, 0);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// The variant dialog's answers as the files show them: a taken name makes nothing, a picture becomes an
// icon JPEG within 128 by 128 on white, the preset reads back, clearing the icon deletes its file, and the
// custom brush's chosen kind is stored.
TEST(ToolVariantFiles, TakenNamesPicturesIconsAndKindsOnDisk) {
  ShellHome home;
  VariantApp app;
  app.body = [&](HostApp &a) {
    ASSERT_TRUE(GetFilePlugIns());
    CToolManager *tools = a.GetToolManager();
    tools->LoadAll();
    const uint32_t pen = ToolFourCC("PEN ");
    tools->SelectTool(tools->FindTool(pen));
    CToolOptionPalette palette;
    CToolParam *current = tools->GetCurrentParam(pen);
    ASSERT_NE(current, nullptr);
    UCFilePath folder;
    current->m_path.GetFolderPath(folder);
    // The program's paths are in its own code page.
    auto native = [](const char *path) {
      std::string out;
      EXPECT_TRUE(ulPathToNative(path, out));
      return out;
    };
    auto presets = [&] {
      int n = 0;
      for (const auto &e : std::filesystem::directory_iterator(native(folder)))
        n += e.path().extension() == ".tpf";
      return n;
    };
    // A wide grey picture.
    const std::string picture = home.Tmp() + "/wide.jpg";
    UCVOffscreen *image = UCVOffscreen::CreateOffscreen(24);
    image->Create(ucGetVirtualMemory(), 300, 100, 600);
    image->RectFill(UCRect(0, 0, 300, 100), 0, 0x303030);
    qvOffscreenToJPEG(UCFilePath(picture.c_str()), 0, image, 95);
    UCVOffscreen::DeleteOffscreen(image);

    // A name another pen variant has: told, and no file is made.
    const int before = presets(), count = tools->FindToolParamGroup(pen)->GetCount();
    winDriverClearMessageBoxes();
    answerVariantDialog("#980", current->m_name);
    a.DispatchCommand(TOOLOPTION_VARIANT_NEW);
    EXPECT_EQ(tools->FindToolParamGroup(pen)->GetCount(), count);
    EXPECT_EQ(presets(), before);
    ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_NE(winDriverMessageBoxes()[0].text.find("already named"), std::string::npos);

    // A picture and a name.
    winDriverOnDialog("#980", [&](HWND d) {
      winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND f) {
        SetDlgItemTextA(f, edt1, picture.c_str());
        SendMessageA(f, WM_COMMAND, IDOK, 0);
      });
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_IMAGE, BN_CLICKED), 0);
      SetDlgItemTextA(d, TOOLVARIANT_NAME, "Wide");
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    a.DispatchCommand(TOOLOPTION_VARIANT_NEW);
    CToolParam *made = tools->GetCurrentParam(pen);
    ASSERT_NE(made, current);
    EXPECT_STREQ(made->m_name, "Wide");
    ASSERT_FALSE(made->m_thumbnailPath.IsEmpty());
    UCVOffscreen *icon = qvJPEGToOffscreen(made->m_thumbnailPath, -1, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetWidth(), 128);
    EXPECT_EQ(icon->GetHeight(), 100) << "the picture's size, each side cut to 128";
    {
      // The picture scaled by its longer side lies across the middle, white above and below.
      UCBitmap pixels;
      pixels.Create(nullptr, icon->GetWidth(), icon->GetHeight(), 24, 1);
      ASSERT_EQ(CopyOffscreenToBitmap(pixels, icon), 1);
      pixels.Lock();
      auto grey = [&](int y) {
        const int row = pixels.IsTopDown() ? y : pixels.GetHeight() - 1 - y;
        return pixels.GetBaseAddress()[static_cast<ptrdiff_t>(row) * pixels.GetRowBytes() + 64 * pixels.GetPixelSize()];
      };
      EXPECT_GT(grey(3), 240);
      EXPECT_LT(grey(50), 80);
      EXPECT_GT(grey(96), 240);
      pixels.Unlock();
    }
    UCVOffscreen::DeleteOffscreen(icon);
    {
      CPenToolParam again;
      ASSERT_EQ(again.LoadFile(made->m_path), 1);
      EXPECT_STREQ(again.m_name, "Wide");
    }

    // Clearing the icon, confirmed: the JPEG goes.
    const std::string iconFile = native(made->m_thumbnailPath);
    EXPECT_TRUE(std::filesystem::exists(iconFile));
    winDriverOnDialog("#980", [&](HWND d) {
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_CLEAR, BN_CLICKED), 0);
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    a.DispatchCommand(TOOLOPTION_VARIANT_CHANGE);
    EXPECT_TRUE(made->m_thumbnailPath.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(iconFile));
    EXPECT_EQ(made->m_iconColor, 0u);

    // The custom brush's kind: the stamp row of a new variant is stored in its file.
    const uint32_t brushId = ToolFourCC("CSBR");
    tools->SelectTool(tools->FindTool(brushId));
    winDriverOnDialog("#981", [&](HWND d) {
      HWND rows = GetDlgItem(d, TOOLVARIANT_KIND);
      SendMessageA(rows, LB_SETCURSEL, 2, 0);  // 0, -1, 2: stamp
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_KIND, LBN_SELCHANGE), reinterpret_cast<LPARAM>(rows));
      SetDlgItemTextA(d, TOOLVARIANT_NAME, "Stamps");
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    a.DispatchCommand(TOOLOPTION_VARIANT_NEW);
    CToolParam *stamps = tools->GetCurrentParam(brushId);
    ASSERT_STREQ(stamps->m_name, "Stamps");
    CCustombrushToolParam stored;
    ASSERT_EQ(stored.LoadFile(stamps->m_path), 1);
    EXPECT_EQ(stored.m_brushStyle, 2);
    winDriverClearDialogScripts();
    winDriverClearMessageBoxes();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace

}  // namespace toolvariantmenu_test
