// The tool base: a tool of the tool table, driven by the page views with TOOL_EVENT records and selected,
// activated and deactivated by the tool manager. Every operation has a working default.
#pragma once

#include <cstdint>

#include "app/controls/resourceid.h"
#include "app/tools/gdidrawmng.h"
#include "app/tools/toolevent.h"
#include "app/tools/toolparam.h"
#include "app/tools/tooltable.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class CBaseWindow;
class CPageView;
class CToolManager;
class CToolParam;
class QVDummyLayerManager;
class QVLayer;
class QVSelectArea;
class UCCursor;
class UCRegKey;
class UCWindow;

// The older descriptor the application's tool layout still names tools by.
struct TOOLDESCRIPTOR {
  uint32_t kind;  // family; 0: none
  uint32_t toolId;
  const char *name;
  const char *className;
};

// The signed scroll step of a point outside the view rectangle: the distance past an edge, at least 12.
void AutoScrollStep(UCPoint &step, const UCRect &rect, const UCPoint &point);

// Application events of the tools.
enum : int {
  TOOLEVENT_TOOL_CHANGED = 4,
  TOOLEVENT_PARAM_CHANGED = 5,
  TOOLEVENT_OPTIONS_REFRESH = 6,
  TOOLEVENT_PARAM_DELETED = 24,
  TOOLEVENT_PARAM_REPLACED = 25,
};

// Fires an application event for the tools; tests may watch them instead.
void ToolBroadcast(int type, intptr_t value, void *pointer);
using ToolEventWatcher = void (*)(int type, intptr_t value, void *pointer);
void SetToolEventWatcherForTests(ToolEventWatcher watcher);

class CTool {
 public:
  explicit CTool(const TOOLKINDINFO &descriptor);
  // The layout's descriptor: the tool table's entry of its id.
  explicit CTool(const TOOLDESCRIPTOR &descriptor);
  // A tool known by id only (tests and shell stand-ins).
  CTool(uint32_t id, int32_t nameId, uint16_t key = 0, bool hidden = false);
  CTool(const CTool &) = delete;
  CTool &operator=(const CTool &) = delete;

  virtual ~CTool();
  virtual CToolParam *CreateParam();
  virtual void GetIconID(CResourceID &out);
  virtual void GetSubIconID(CResourceID &out) { GetIconID(out); }
  virtual int32_t GetNameID() { return m_nameId; }
  virtual int GetHintText(UCString & /*text*/) { return 0; }
  virtual int HasDoubleClick() { return 0; }
  virtual int WantsAllPackets() { return 0; }
  virtual int AllowsColorPick() { return 0; }
  virtual int AllowsBrushResize() { return 0; }
  virtual void *GetBrushSizeAccess() { return nullptr; }
  virtual void Initialize() {}
  virtual void Terminate() {}
  virtual int CanStart(CPageView * /*view*/) { return 1; }
  virtual int IsIdle() { return !m_pressed; }
  virtual void OnLButtonDown(const TOOL_EVENT &e);
  virtual void OnLButtonDrag(const TOOL_EVENT &e);
  virtual void OnLButtonUp(const TOOL_EVENT &e);
  virtual void OnDoubleClick(const TOOL_EVENT &) {}
  virtual void OnRButtonDown(const TOOL_EVENT &) {}
  virtual void OnRButtonDrag(const TOOL_EVENT &) {}
  virtual void OnRButtonUp(const TOOL_EVENT &) {}
  virtual void OnPointerMove(const TOOL_EVENT &e);
  virtual void OnPointerLeave(const TOOL_EVENT &e);
  virtual void OnKeyDown(const TOOL_EVENT &e);
  virtual void OnKeyUp(const TOOL_EVENT &e);
  virtual void OnKeyDoublePress(CPageView * /*view*/) {}
  virtual int OnContextMenu(const TOOL_EVENT &) { return 0; }
  // 0 when the current block took the command, 1 when not.
  virtual int DoCommand(uint32_t id);
  virtual void OnWheel(const TOOL_EVENT &) {}
  virtual void OnViewChanged(const TOOL_EVENT &) {}
  virtual int Activate();
  virtual int Deactivate();
  virtual int SetParam(CToolParam *param);
  virtual void SetTarget(QVDummyLayerManager *scratch, CPageView *view, QVLayer *layer, QVSelectArea *selection,
                         int flag);
  virtual void SetCursor(CPageView *view, int x, int y, UCCursor &cursor);
  virtual CGdiCursorDraw *CreateCursorDraw() { return nullptr; }

  // ---- shell hooks of the menus and the colour set
  // Non-zero when the tool handled the menu command.
  virtual int OnCommand(int32_t /*commandId*/) { return 0; }
  // The colour percentage of the tool's settings; false when they carry none.
  virtual bool GetColorPercent(int32_t & /*percent*/) const { return false; }

  // ---- services
  void UpdateCursor(CPageView *view, int x, int y, int outside);
  void HideCursorDraw(UCWindow *window);
  static void ReleaseCapture(CBaseWindow *window);
  void UpdateHint(int withText);
  int AutoScroll(UCPoint &moved, CPageView *view, const UCPoint *where);
  static int CanEditCurrentLayer(CPageView *view, uint32_t flags);
  void LoadSettings(UCString *variantName);
  void SaveSettings(const UCString &variantName);
  int OpenSettings(UCRegKey &key, int mode);
  void BeginTemporaryUse();
  void EndTemporaryUse();
  static void AppendKeyHint(UCString &text, uint32_t modifiers, int32_t stringId);
  static void AppendKeyHint1(UCString &text, uint32_t modifiers, int32_t stringId);
  static void AppendKeyHint2(UCString &text, uint32_t modifiers, int32_t stringId);
  static void AppendKeyHint3(UCString &text, uint32_t modifiers, int32_t stringId);
  // The title of the customise dialog's tool list with bit 0: the name, key and preset.
  static void BuildTitle(UCString &title, CTool *tool, CToolParam *param, uint32_t flags);
  // 1 when the cursor preference asks for the brush outline (type 5) and the tool can start here.
  int IsBrushCursorShape() const;
  // Version word as "1.4.0".
  static void FormatVersion(UCString &out, uint16_t version);

  const TOOLKINDINFO &GetKindInfo() const { return m_info; }
  const TOOLDESCRIPTOR &GetDescriptor() const { return m_layout; }
  uint32_t GetKindId() const { return m_info.id; }
  int32_t GetNameId() { return GetNameID(); }
  CToolManager *GetManager() const { return m_manager; }
  void SetManager(CToolManager *manager) { m_manager = manager; }
  CToolParam *GetParam() const { return m_param; }
  uint16_t GetSingleKey() const { return m_key; }
  void SetSingleKey(uint16_t key) { m_key = key; }
  int IsHidden() const { return m_hidden; }
  uint32_t GetCursorState() const { return m_cursorState; }
  CGdiCursorDraw *GetCursorDraw() const { return m_cursorDraw; }
  const UCFilePath &GetSettingsPath() const { return m_settingsPath; }
  const UCTArray<PANEVIEWSTATE> &GetPanes() const { return m_panes; }
  UCTArray<PANEVIEWSTATE> &GetPaneStates() { return m_panes; }
  int32_t GetActivePane() const { return m_activePane; }
  void SetActivePane(int32_t index) { m_activePane = index; }

  QVDPacket lastPacket{};

 protected:
  TOOLKINDINFO m_info;
  CToolManager *m_manager = nullptr;
  CToolParam *m_param = nullptr;
  uint16_t m_key = 0;
  uint32_t m_pressed = 0;
  uint32_t m_cursorState = 0;
  uint32_t m_hidden = 0;
  CGdiCursorDraw *m_cursorDraw = nullptr;
  UCPoint m_points[16];
  uint32_t m_word = 0;
  UCPoint m_point;
  UCFilePath m_settingsPath;
  UCTArray<PANEVIEWSTATE> m_panes;
  int32_t m_activePane = 0;

 public:
  // The object-selection tool's snapping of guides it makes.
  int32_t snapToGrid = 0;
  UCLength snapInterval;

 private:
  int32_t m_nameId = 0;
  TOOLDESCRIPTOR m_layout{0, 0, "", ""};
};
