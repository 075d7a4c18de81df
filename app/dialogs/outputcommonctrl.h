// The output choices export and print share: the area of the page, the colour mode, the page parts (the
// layer pane inside) and their colours (a dialog over the pane). It edits its dialog's details in place,
// pushes them into the core for the output preview, and tells its parent of each change.
#pragma once

#include <cstdint>

#include "app/dialogs/outputdetailsdlg.h"
#include "common/memory/uctarray.h"

// To the parent: wParam 1 the area changed, 2 the colour mode; lParam the pane's window.
constexpr UINT QV_OUTPUT_PANE_CHANGED = 0x2600;

enum : int {
  QV_OUTPUT_AREA_LIST = 2557,
  QV_OUTPUT_COLOR_LIST = 1258,
  QV_OUTPUT_COLOR_DETAILS = 1101,
  QV_OUTPUT_LAYER_PLACE = 2558,
};

class CWOutputCommonCtrl : public UCWDialogImplT<UCWindow> {
 public:
  // Form 1: print; 2: export.
  explicit CWOutputCommonCtrl(int32_t form);
  int GetTemplateID() override { return 2547; }
  void SetData(QVOutputDetails *details, CPageView *view);
  // Whether the page view has a selection the output may be limited to; the crop-mark flag is the page's
  // dimension flag of the details.
  void SetSelectionAvailable(int32_t available) { m_selectionAvailable = available; }
  void StoreChoices();
  void OnAreaChanged();
  void RebuildAreaList(int32_t crop, int32_t bleed, int32_t page, int32_t selection);
  void SelectAreaEntry(int32_t code);
  void EnableAreaList(int32_t on);

  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  void Destroy() override;

 private:
  void AddArea(uint32_t code);
  void PushToCore();
  void OnColorChanged();
  int CropMarksAvailable() const { return m_details && m_details->m_dimension == 1; }

  CWOutputLayerDetailsDlg m_layers;
  QVOutputDetails *m_details = nullptr;
  CPageView *m_view = nullptr;
  int32_t m_form;
  int32_t m_selectionAvailable = 0;
  UCTArray<uint32_t, 0> m_areaCodes;
};
