/*
 * Keeps the tools in ordered groups and records the current one as a group index plus that group's
 * own selected index. SelectTool sets both, and GetCurrentTool checks both ranges before it reads
 * a tool. Setup and key handling work through these two.
 */
#include "app/shell/toolmanager.h"

void CToolManager::AddTool(CTool *tool) {
  auto group = std::make_unique<CToolGroup>();
  group->AddTool(tool);
  m_groups.push_back(std::move(group));
}

CTool *CToolManager::FindTool(uint32_t kindId) const {
  for (const auto &group : m_groups)
    for (int i = 0; i < group->GetCount(); ++i)
      if (group->GetAt(i)->GetKindId() == kindId) return group->GetAt(i);
  return nullptr;
}

// A tool found in no group leaves the selection unchanged.
void CToolManager::SelectTool(CTool *tool) {
  for (size_t g = 0; g < m_groups.size(); ++g)
    for (int i = 0; i < m_groups[g]->GetCount(); ++i)
      if (m_groups[g]->GetAt(i) == tool) {
        m_groups[g]->SetSelected(i);
        m_currentGroup = static_cast<int>(g);
        return;
      }
}

CTool *CToolManager::GetCurrentTool() const {
  if (m_currentGroup < 0 || m_currentGroup >= GetGroupCount()) return nullptr;
  const CToolGroup *group = m_groups[static_cast<size_t>(m_currentGroup)].get();
  int i = group->GetSelected();
  return i >= 0 && i < group->GetCount() ? group->GetAt(i) : nullptr;
}

// The manager owns the group from here on.
void CToolManager::AddToolGroup(CToolGroup *group) {
  if (group) m_groups.emplace_back(group);
}

int CToolManager::FinishSetup() {
  if (!GetCurrentTool())
    for (const auto &group : m_groups)
      if (group->GetCount() > 0) {
        // A group with nothing selected offers its first tool.
        SelectTool(group->GetAt(group->GetSelected() >= 0 ? group->GetSelected() : 0));
        break;
      }
  return GetCurrentTool() ? 1 : 0;
}

int CToolManager::HandleToolKey(uint16_t keyCode, int keyDown, unsigned) {
  // Zero would otherwise match tools whose single key is 0.
  if (!keyCode) return 0;
  std::vector<CTool *> order;
  for (const auto &group : m_groups)
    for (int i = 0; i < group->GetCount(); ++i) order.push_back(group->GetAt(i));
  const CTool *current = GetCurrentTool();
  size_t at = order.size();
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == current) at = i;
  if (at == order.size()) at = order.empty() ? 0 : order.size() - 1;  // no current tool: from the first
  // With four tools and the current at 1, the order tried is 2, 3, 0, 1, so tools sharing a key
  // take turns.
  for (size_t step = 1; step <= order.size(); ++step) {
    CTool *tool = order[(at + step) % order.size()];
    if (tool->IsHidden() || tool->GetSingleKey() != keyCode) continue;
    // A key release selects nothing but still counts as handled.
    if (keyDown && tool != current) SelectTool(tool);
    return 1;
  }
  return 0;
}
