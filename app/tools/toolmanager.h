// The application's single set of tools: groups of tools (one palette button each), a parameter group
// of presets per tool, the current tool, tool keys with spring-loaded switching, the two temporary
// tools and the special brush-size tool. Loads everything at start and saves it at exit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/brushsizedrag.h"
#include "app/tools/createguidetool.h"
#include "app/tools/tool.h"
#include "app/tools/toolparam.h"
#include "app/tools/transformtool.h"

class CPageView;

// The Ctrl+Alt brush-size tool: kept apart from the groups, never shown in the tool palette.
class CSpecialTool : public CTool {
 public:
  CSpecialTool() : CTool(*FindToolKindInfo(kSpecialToolKind)) { m_hidden = 1; }
  int WantsAllPackets() override { return 1; }
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  CSpecialOp op;
  // The tool whose brush size a Ctrl+Alt drag changes.
  CTool *operand = nullptr;
};

class CBrushTrackingMng;

class CToolGroup {
 public:
  void AddTool(CTool *tool) { m_tools.emplace_back(tool); }
  int GetCount() const { return static_cast<int>(m_tools.size()); }
  CTool *GetAt(int i) const { return m_tools[static_cast<size_t>(i)].get(); }
  int GetSelected() const { return m_selected; }
  void SetSelected(int i) { m_selected = i; }
  int IndexOf(const CTool *tool) const;
  // Releases the tools without deleting them (the manager ends them first).
  std::vector<std::unique_ptr<CTool>> &Tools() { return m_tools; }

 private:
  std::vector<std::unique_ptr<CTool>> m_tools;
  int m_selected = 0;
};

inline constexpr uint32_t TOOL_ALERT_TOO_MANY_PRESETS = 0x82800167u;
inline constexpr int TOOL_MAX_PRESETS = 255;

class CToolManager {
 public:
  CToolManager();
  // Saves the state and every preset, and ends every tool.
  ~CToolManager();
  CToolManager(const CToolManager &) = delete;
  CToolManager &operator=(const CToolManager &) = delete;

  // ---- building
  void AddTool(CTool *tool);
  void AddToolGroup(CToolGroup *group);
  // The tool palette draws a separator after the groups added so far.
  void AddBreak() { m_breaks.push_back(GetGroupCount()); }
  const std::vector<int> &GetBreaks() const { return m_breaks; }
  // Makes a tool current when none is; 1 when a tool is current after it.
  int FinishSetup();

  // ---- queries
  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  CToolGroup *GetGroup(int i) const { return m_groups[static_cast<size_t>(i)].get(); }
  int GetCurrentGroup() const { return m_currentGroup; }
  CTool *GetCurrentTool() const;
  CTool *FindTool(uint32_t id) const;
  CToolParamGroup *FindToolParamGroup(uint32_t id) const;
  CToolParam *GetCurrentParam(uint32_t id) const;
  CToolParam *FindParamByPath(uint32_t id, const UCFilePath &path) const;
  CToolParam *FindParamByName(const UCString &name, uint32_t id) const;
  int FindParamByKindName(CTool *&tool, CToolParam *&param, const char *kindName, const UCString &name) const;
  // The transform tool while a transform with its tool runs, else null.
  CTransformTool *GetTransformTool() const { return m_transformRunning ? m_transform : nullptr; }
  // The tool that takes all input while set: a running temporary tool.
  CTool *GetForcedTool() const;
  CSpecialTool &GetSpecialTool() { return *m_special; }
  CBrushTrackingMng *GetBrushTrackingMng() const { return m_tracking; }

  // ---- selection
  int SelectTool(CTool *tool);
  int SelectToolParam(CToolParam *param);

  // ---- presets
  void AddParam(CTool *tool, CToolParam *param);
  // The new block either way; the caller owns it when loading failed.
  CToolParam *LoadParam(const UCFilePath &path, CTool *tool);
  int CanAddParam(uint32_t id);
  int MakeNewParamPath(UCFilePath &out, uint32_t id);
  void MakeUniqueParamName(UCString &name, uint32_t id, int numbered);
  int DeleteParam(CToolParam *&param);
  int ReplaceParam(CToolParam *&oldParam, CToolParam *newParam);

  // ---- start-up
  void LoadAll();
  void LoadPresetFolder(const UCFilePath &folder, CTool *tool, uint32_t id);
  void LoadState();
  void SaveState();

  // ---- commands and keys
  int GetToolCommandState(int commandId);
  int DoToolCommand(int commandId);
  // `time` is when the key went down or up (the key message's time): how long a key was held is
  // the person's, not how long the program took to read it.
  int OnToolKey(uint16_t key, int down, uint16_t rawKey, uint32_t time);
  int OnToolKey(uint16_t key, int down, uint16_t rawKey) { return OnToolKey(key, down, rawKey, timeGetTime()); }
  int RestoreSpringTool();
  // A key message for the tool keys; 1 when some tool has the key, whatever it chose, so that a tool
  // key types nothing elsewhere. A press the keyboard repeats while the key is held is no new press.
  // While a popup of the tool option palette is open its keys are its own.
  int HandleToolKey(uint16_t keyCode, int keyDown, unsigned virtualKey, int repeated, uint32_t time);
  // Forgets a pending spring-loaded switch, so that keys typed next do not switch tools back.
  void ClearTemporaryState() { ClearSpring(); }

  // ---- temporary tools
  int BeginTransformTool();
  void EndTransformTool();
  void BeginGuideTool();
  void RunGuideTool();
  void EndGuideTool();
  CCreateGuideTool *GetGuideTool() const { return m_guide; }
  void StopGuideTool() { m_guideRunning = 0; }
  int IsGuideRunning() const { return m_guideRunning; }

 private:
  int Locate(const CTool *tool, int &group, int &index) const;
  CTool *NextToolWithKey(uint16_t key) const;
  int CarriesKey(uint16_t key) const;
  void EnsureDefaultParam(CTool *tool);
  void ClearSpring();
  int ModifiersDown() const;
  int IsMouseCaptured() const;

  std::vector<std::unique_ptr<CToolGroup>> m_groups;
  int m_currentGroup = 0;
  std::vector<CToolParamGroup *> m_paramGroups;
  std::vector<int> m_breaks;
  // Made once and kept: a transform may end inside one of the tool's own handlers.
  CTransformTool *m_transform = nullptr;
  int32_t m_transformRunning = 0;
  CToolParam *m_transformParam = nullptr;
  CCreateGuideTool *m_guide = nullptr;
  volatile int32_t m_guideRunning = 0;
  CSpecialTool *m_special;
  CBrushTrackingMng *m_tracking;
  CTool *m_springRestore = nullptr;
  CTool *m_springStart = nullptr;
  uint16_t m_lastKey = 0;
  uint16_t m_lastRawKey = 0;
  uint32_t m_keyTime = 0;
};

// Where the tools' factory presets are and whether this is the first run; tests set their own.
void SetToolStartupForTests(const UCFilePath *factoryFolder, int firstRun);
// Spring-loaded or cycling tool keys and the spring time, in place of the preferences.
void SetToolKeyModeForTests(int on, int spring, int ms);
