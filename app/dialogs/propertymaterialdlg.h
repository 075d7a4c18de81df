// A material of the library in the property palette: its name, comment and kind text, its icon and a
// preview; its layers are pasted into the page, and a click on the preview takes a tone from it into the
// tone history or picks drawing colours while the button is held.
#pragma once

#include <cstdint>
#include <memory>

#include "app/controls/flatbutton.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/propertydialogs.h"
#include "common/geometry/ucrect.h"
#include "common/path/ucfilepath.h"
#include "core/layers/qvlayerarray.h"

class CPropertyMaterialView;
class CWLayerListPopup;
class UCVOffscreen;
struct MATERIALFOLDERINFO;

class CWPropertyMaterialDlg : public CPropertyOwnedDlg {
 public:
  enum : int {
    kTemplate = 1020,
    kName = 1013,
    kComment = 1112,
    kKindText = 1115,
    kIcon = 2284,
    kPreview = 1069,
    kPaste = 1525,
    kLayerList = 2493,
    kToneList = 2494,
    kColorSet = 2495,
  };
  explicit CWPropertyMaterialDlg(CPropertyMaterialView *view);
  ~CWPropertyMaterialDlg() override;

  int GetTemplateID() override { return kTemplate; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  int ControlsToData() override { return 0; }
  int OnCancel() override { return 0; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // Inserts copies of the material's layers into the active page; 0 when nothing went in.
  int PasteLayers();
  // A click at the point of the preview's client area: a tone of the material into the tone history, or
  // the colours under the pointer while the primary button is held.
  void PickAt(POINT at);
  // The list of the material's layers (kLayerList) or tone layers (kToneList) under the preview.
  void ShowListPopup(int button);
  CWLayerListPopup *GetListPopup(int button) const {
    return button == kToneList ? m_toneLayersPopup.get() : m_allLayersPopup.get();
  }
  // What the popup's chosen entry asks: its layers, or its tone as a new tone layer, into the page.
  void OnListChosen(HWND popup);
  int GetLoaded() const { return m_loaded; }
  const QVLayerPtrArray &GetLayers() const { return m_layers; }
  const UCVOffscreen *GetPreviewImage() const { return m_preview; }

 private:
  CPropertyMaterialView *MaterialView() const;
  MATERIALFOLDERINFO *Info() const;
  void DropLayers();
  int LoadLayers();
  void MakePreview();
  void Paint(const DRAWITEMSTRUCT &item);
  void StoreText(int id);

  UCWEdit m_name, m_comment;
  UCWFlatButton m_paste{UCWFB_FRAME}, m_layerList{UCWFB_FRAME}, m_toneList{UCWFB_FRAME}, m_colorSet{UCWFB_FRAME};
  UCVOffscreen *m_icon = nullptr;
  UCVOffscreen *m_preview = nullptr;
  double m_scale = 1;
  UCRect m_region;
  UCFilePath m_materialPath;
  QVLayerPtrArray m_layers;
  int32_t m_loaded = 0;
  std::unique_ptr<CWLayerListPopup> m_allLayersPopup, m_toneLayersPopup;
};
