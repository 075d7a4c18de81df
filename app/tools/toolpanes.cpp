/*
 * Turns a short table of four-character codes and title ids into the option panes of a tool. Calls
 * that take an index check it first, then pack the entry's code into a 32-bit kind, so the number
 * reported in PANEVIEWSTATE and PANEINFO is also the one that creates or attaches the pane.
 */
#include "app/tools/toolpanes.h"

#include <cstring>

#include "app/dialogs/tooloptionpanes.h"
#include "common/string/ucstring.h"

namespace {

// The first character lands in the top byte: "PEN " gives 0x50454E20. Going through unsigned char
// keeps a negative char from sign-extending over its neighbours.
uint32_t codeOf(const char *c) {
  return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8 | static_cast<unsigned char>(c[3]);
}

}  // namespace

CToolPaneList::CToolPaneList(std::initializer_list<TOOLPANE> panes) {
  for (const TOOLPANE &p : panes)
    if (m_count < kMaxPanes) m_panes[m_count++] = p;
}

void CToolPaneList::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) const {
  panes.SetSize(0);
  for (int i = 0; i < m_count; ++i) {
    PANEVIEWSTATE s;
    s.kind = codeOf(m_panes[i].code);
    panes.Add(s);
  }
}

int CToolPaneList::GetPaneInfo(PANEINFO &info, int index) const {
  if (index < 0 || index >= m_count) return 0;
  info = PANEINFO{};
  info.kind = codeOf(m_panes[index].code);
  info.style = 3;
  if (m_panes[index].titleId) {
    UCString text;
    text.LoadStringA(static_cast<unsigned>(m_panes[index].titleId));
    // The info was cleared above, so the last byte stays 0 and ends even a cut title.
    std::strncpy(info.title, static_cast<const char *>(text), sizeof info.title - 1);
  }
  return 1;
}

UCWindow *CToolPaneList::CreatePane(CToolParam *param, UCWindow *parent, int index) const {
  if (index < 0 || index >= m_count) return nullptr;
  return CreateToolOptionPane(codeOf(m_panes[index].code), param, parent);
}

void CToolPaneList::AttachPane(CToolParam *param, UCWindow *dialog, int index) const {
  if (!dialog || index < 0 || index >= m_count) return;
  AttachToolOptionPane(codeOf(m_panes[index].code), param, dialog);
}
