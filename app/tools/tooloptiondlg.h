// The base of the option panes of the tool option palette: a modeless child dialog over the block it
// edits, told of the application's events while it lives.
#pragma once

#include <cstdint>

#include "app/palettes/paneviewdlg.h"

class CToolParam;

class CWToolOptionDlg : public CWPaneViewDlg {
 public:
  CWToolOptionDlg();
  ~CWToolOptionDlg() override;
  int GetTemplateID() override { return 775; }
  void OnEvent(int, intptr_t, void *) override {}
  virtual void SetParam(CToolParam *param) { m_param = param; }
  CToolParam *GetParam() const { return m_param; }

 protected:
  CToolParam *m_param = nullptr;  // not owned
  uint32_t m_word = 0;
};
