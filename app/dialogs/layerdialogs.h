// The new-layer dialog, and the simple tone dialog in its least form: a plain template holding the value
// the tone command reads.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "app/dialogs/modalloopdlg.h"
#include "app/dialogs/newlayerctrl.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

class CPageDocHandler;
class QVLayer;
class QVPageView;

// The simple tone dialog over a previewed tone layer; "UserSimpleToneMerge" joins an equal tone layer.
class CWSimpleToneDlg : public CWModalLoopDlg {
 public:
  CWSimpleToneDlg(CPageDocHandler *handler, QVLayer *preview, int hasSelection, int flag);
  int GetTemplateID() override { return 2461; }
  int DataToControls() override;
  int ControlsToData() override;

  int32_t m_merge = 1;  // "UserSimpleToneMerge"

 private:
  CPageDocHandler *m_handler;
  QVLayer *m_preview;
  int m_hasSelection;
};
