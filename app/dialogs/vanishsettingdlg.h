// The vanishing-point settings dialog, in its least form: it runs modeless over the page while the
// view's vanishing-point control edits the ruler, shows the sub-line choices and, on cancel, gives the
// ruler back its points as they stood when the dialog opened.
#pragma once

#include <cstdint>

#include "app/dialogs/modalloopdlg.h"
#include "core/frames/qvrulervanish.h"

class CPageView;
class QVLayer;

class CWVanishSettingDlg : public CWModalLoopDlg {
 public:
  // The new-ruler words are -1 and 1 for a ruler the command has just made, 0 and 0 otherwise.
  CWVanishSettingDlg(int32_t mode, CPageView *view, QVLayer *rulerLayer, QVRulerVanishV3 *ruler, int32_t newWord,
                     int32_t newRuler);
  int GetTemplateID() override { return 2546; }
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;

  CPageView *GetView() const { return m_view; }
  QVLayer *GetRulerLayer() const { return m_rulerLayer; }
  QVRulerVanishV3 *GetRuler() const { return m_ruler; }
  int32_t IsNewRuler() const { return m_newRuler; }

  int32_t m_subLineVisible = 1;
  int32_t m_applyAll = 1;
  double m_subLineDegree = 5;
  int32_t m_render = 0;
  int32_t m_clearFirst = 0;

 private:
  int32_t m_mode;
  CPageView *m_view;
  QVLayer *m_rulerLayer;
  QVRulerVanishV3 *m_ruler;
  QVRulerVanishV3 m_atOpening;
  int32_t m_newWord;
  int32_t m_newRuler;
};
