// The tools as the shortcut keys and colour slots see them: groups of tools, each with its four-character
// kind id, a hidden flag, a single key and a name text, and the current tool that takes the zoom
// commands during a drag. The tool framework's own manager takes this one's place.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/specialop.h"
#include "app/tools/tool.h"

// The hidden Ctrl+Alt brush-size tool: kept apart from the groups, never shown in the tool palette.
class CSpecialTool : public CTool {
 public:
  CSpecialTool() : CTool(0x53504543u /* 'SPEC' */, 0, 0, true) {}
  CSpecialOp op;
};

class CToolGroup {
 public:
  void AddTool(CTool *tool) { m_tools.emplace_back(tool); }
  int GetCount() const { return static_cast<int>(m_tools.size()); }
  CTool *GetAt(int i) const { return m_tools[static_cast<size_t>(i)].get(); }
  int GetSelected() const { return m_selected; }
  void SetSelected(int i) { m_selected = i; }

 private:
  std::vector<std::unique_ptr<CTool>> m_tools;
  int m_selected = 0;
};

class CToolManager {
 public:
  // Wraps the tool in a group of its own; the manager owns it.
  void AddTool(CTool *tool);
  void AddToolGroup(CToolGroup *group);
  // The tool palette leaves a gap before the entry at each break position.
  void AddBreak() { m_breaks.push_back(GetGroupCount()); }
  const std::vector<int> &GetBreaks() const { return m_breaks; }
  // Makes a tool current when none is; 1 when a tool is current after it.
  int FinishSetup();
  // Selects the next tool after the current one, in palette order, that carries the key; 1 when some
  // tool carries it (the release of its key is taken too).
  int HandleToolKey(uint16_t keyCode, int keyDown, unsigned virtualKey);
  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  CToolGroup *GetGroup(int i) const { return m_groups[static_cast<size_t>(i)].get(); }
  CTool *FindTool(uint32_t kindId) const;
  void SelectTool(CTool *tool);
  // The selected tool of the current group, or none.
  CTool *GetCurrentTool() const;
  // The tool that takes all input while set; the tool framework sets it.
  CTool *GetForcedTool() const { return nullptr; }
  CSpecialTool &GetSpecialTool() { return m_specialTool; }

 private:
  std::vector<std::unique_ptr<CToolGroup>> m_groups;
  std::vector<int> m_breaks;
  int m_currentGroup = -1;
  CSpecialTool m_specialTool;
};
