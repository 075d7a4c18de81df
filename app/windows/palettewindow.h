// The base of the palettes: a kind and a name, a placement of visibility, roll-up state and window
// rectangle kept in the settings under the name, settings of its own, a wanted client size and rolling up.
#pragma once

#include <cstdint>

#include "app/palettes/panecontainer.h"
#include "app/windows/basewindow.h"
#include "common/string/ucstring.h"
#include "common/path/ucfilepath.h"

inline constexpr uint32_t PALETTE_TOOL = 0x544F4F4Cu;        // 'TOOL'
inline constexpr uint32_t PALETTE_TOOLOPTION = 0x544C4F50u;  // 'TLOP'
inline constexpr uint32_t PALETTE_LAYER = 0x4C594552u;       // 'LYER'
inline constexpr uint32_t PALETTE_NAVIGATOR = 0x4E564754u;   // 'NVGT'
inline constexpr uint32_t PALETTE_PROPERTY = 0x50525054u;    // 'PRPT'
inline constexpr uint32_t PALETTE_MATERIAL = 0x4D54524Cu;    // 'MTRL'
inline constexpr uint32_t PALETTE_COLOR = 0x434F4C52u;       // 'COLR'
inline constexpr uint32_t PALETTE_HISTORY = 0x48535452u;     // 'HSTR'
inline constexpr uint32_t PALETTE_CUSTOM = 0x4353544Du;      // 'CSTM'
inline constexpr uint32_t PALETTE_TEXTINPUT = 0x54585449u;   // 'TXTI'

// The style and extended style of every palette window: a sizable tool window with a system menu.
inline constexpr DWORD PALETTE_STYLE = 0x86CC0000u;
inline constexpr DWORD PALETTE_EXSTYLE = WS_EX_TOOLWINDOW;

class CPageWindow;
class UCRegKey;

class CPaletteWindow : public CBaseWindow {
 public:
  struct _PLACEMENT {
    int32_t visible;
    int32_t shaded;
    int32_t left, top, right, bottom;
  };

  // Without a name the palette is named "Palette" and its kind.
  explicit CPaletteWindow(uint32_t kind, const char *name = nullptr);
  ~CPaletteWindow() override;

  // A new palette shows at once, without taking the focus.
  void Create(HWND parent, const RECT *rect) override;
  // Made as Create makes it but left hidden, so that its first showing is at the place given it then.
  void CreateUnshown(HWND parent, const RECT *rect);
  // A hidden palette keeps its place, a shown one is not hidden on the way; a rolled-up one shows only its caption and keeps the unrolled
  // rectangle. The rectangle is the unrolled one.
  virtual void SetPlacement(const _PLACEMENT &placement);
  // What the palette shows now, with the unrolled rectangle while rolled up.
  void GetCurrentPlacement(_PLACEMENT &placement) const;
  // 1 when the palette's own key held every value of a placement.
  virtual int LoadPlacement(_PLACEMENT &placement);
  virtual void SavePlacement();
  // The same below a given settings folder.
  int LoadPlacementFrom(const UCFilePath &root, _PLACEMENT &placement);
  void SavePlacementTo(const UCFilePath &root);
  // A palette that cannot roll up keeps no roll-up state in its placement.
  virtual int CanShade() const { return 1; }
  // The client size the palette wants; here the unrolled client size it has.
  virtual SIZE GetPreferredSize() const;
  // Rolled up, only the frame and caption show and the unrolled rectangle is kept.
  void SetShade(int on);
  // Answers 1 when it is rolled up after it.
  virtual int ToggleShade();
  int IsShaded() const { return m_shaded; }
  const RECT &GetUnshadedRect() const { return m_unshaded; }
  // The palette's own settings below "Data", for reading (1) or writing (2); non-zero when opened.
  int OpenSettingsKey(UCRegKey &key, int mode) const;

  // A palette that answers no command lets the application ask its next handler.
  int GetCommandState(int) override { return APPCMD_DISABLED; }

  // The page the palette shows, noted when it draws it; null when none or since closed.
  void NoteShownPage(CPageWindow *window);
  CPageWindow *GetShownPage() const;
  // 1 while the page the palette shows is the page in front. Otherwise the palette is made to show the
  // page in front (or none) and answers 0: a press on what it showed must not reach another page.
  int ShowsFrontPage();
  // The same for the page a palette is about to act on, found by its own means (none: no page).
  int ShowsPage(CPageWindow *window);
  // A command for the page the palette shows, sent only while that page is in front.
  int SendPageCommand(int id);

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  // A palette shown again shows what changed meanwhile.
  void OnShowWindow(int show) override;
  // The height of a rolled-up palette: its frame and caption.
  int ShadedHeight() const;
  // The palette and its views read the page in front again.
  void ShowFrontPage();

  int32_t m_shaded = 0;
  RECT m_unshaded{};

 private:
  // A handle, not a pointer: handles are never given twice, so a closed page is never taken for another.
  HWND m_shownPage = nullptr;
};

// The placement moved onto the work area of the monitor nearest to it, as far as it fits there: one
// stored on a screen since gone comes back where it can be reached.
CPaletteWindow::_PLACEMENT PlacementOnScreen(const CPaletteWindow::_PLACEMENT &placement);

// The palettes whose content is a set of pane views in a container; the owner adds the panes once the
// window exists and lays them out with ApplyLayout.
class CPaneContainerPalette : public CPaletteWindow, public CPaneHost {
 public:
  using CPaletteWindow::CPaletteWindow;
  ~CPaneContainerPalette() override;

  void ResetControls() override;
  int GetActiveTabIndex() override { return m_activeTab; }
  void SetActiveTabIndex(int index) override { m_activeTab = index; }
  virtual int SetViewMode(int mode) { return m_container.SetViewMode(mode); }
  int GetViewMode() const { return m_container.GetViewMode(); }
  virtual void LoadSettings();
  virtual void SaveSettings();
  // The remembered full rectangle's size while rolled up.
  virtual SIZE GetFullSize() const;

  void ApplyLayout() { m_container.ApplyLayout(*this); }
  void DestroyAllPanes() { m_container.DestroyAllPanes(); }
  void DetachAllPanes() { m_container.DetachAllPanes(); }
  CPaneContainer &GetContainer() { return m_container; }
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

 protected:
  void OnSizing(SIZE &client, int edge) override;
  void OnDestroy() override;

  int32_t m_activeTab = -1;
  CPaneContainer m_container;
};

// The largest client area a pane host may be dragged to.
inline constexpr int PANE_HOST_MAX_WIDTH = 1280, PANE_HOST_MAX_HEIGHT = 1024;
// What the palette and the popup hosts do with their tab strip's notices; 1 when it was the strip's.
// Code 1 (a tab chosen) is the caller's, since the two hosts answer it apart.
int PaneHostTabNotify(CPaneContainer &container, CPaneHost &host, CBaseControl *control, int code);

// The kind as its four characters.
UCString PaletteKindText(uint32_t kind);
