// The layer view of the property palette: the current layer's properties in one of two layouts, and
// the changes its dialog makes, each one undo step of the page.
#pragma once

#include <cstdint>
#include <memory>

#include "app/palettes/propertyview.h"

class CWPropertyLayerDlg;
class QVLayer;

class CPropertyLayerView : public CPropertyView {
 public:
  enum : int { kColorMain = 0, kColorSub = 1, kColorMask = 2, kColorPalette = 3 };
  explicit CPropertyLayerView(CPropertyPalette *palette);
  // Defined out of line because CWPropertyLayerDlg is only forward-declared here: the unique_ptr
  // members need the complete class to delete their dialogs, so this destructor can't be made
  // inline or defaulted in the header.
  ~CPropertyLayerView() override;

  void GetTitle(UCString &out) override;
  RECT GetViewRect() override;
  void CreateDialogs() override;
  void DestroyDialogs() override;
  void Update() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  void LoadSettings(UCRegKey &key) override;
  void SaveSettings(UCRegKey &key) override;

  int ToggleViewMode();
  int SetLayerLock(int lock);
  int SetVisibleMaskArea(int on);
  int SetLayerizeRuler(int on);
  int SetInvisibleRuler(int on);
  int SetColorize(int on);
  int SetPrintability(uint32_t printability);
  int SetOpacity(int32_t percent, int live);
  int SetSubOpacity(int32_t percent, int live);
  int SetMonoTraceType(int type);
  int SetThreshold(int32_t threshold, int live);
  int SwapColors();
  int SetLayerColor(int type, uint32_t colour);
  int SetLayerName(const char *name);

  int32_t GetViewMode() const { return m_viewMode; }
  // The dialog class is incomplete at this point, so a caller must include the dialog's own header
  // before using the result.
  CWPropertyLayerDlg *GetDialog() const;

 private:
  // Only named here, so its contents can change without recompiling the files that include this
  // header.
  struct Change;
  int SetLiveOpacity(int which, int32_t percent, int live);

  std::unique_ptr<CWPropertyLayerDlg> m_dialogMode1;
  std::unique_ptr<CWPropertyLayerDlg> m_dialogMode0;
  // A new view starts in mode 1, not 0.
  int32_t m_viewMode = 1;
};
