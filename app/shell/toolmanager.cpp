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
