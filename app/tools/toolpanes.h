// The option panes a tool's block lists by four-character code and title text, each made as the pane
// class of its code.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "app/tools/toolparam.h"

struct TOOLPANE {
  const char *code;  // four characters
  int32_t titleId;   // 0: no title
};

class CToolPaneList {
 public:
  CToolPaneList(std::initializer_list<TOOLPANE> panes);
  int GetCount() const { return m_count; }
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) const;
  int GetPaneInfo(PANEINFO &info, int index) const;
  UCWindow *CreatePane(CToolParam *param, UCWindow *parent, int index) const;
  void AttachPane(CToolParam *param, UCWindow *dialog, int index) const;

 private:
  static constexpr int kMaxPanes = 4;
  TOOLPANE m_panes[kMaxPanes] = {};
  int m_count = 0;
};
