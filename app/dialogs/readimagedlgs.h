// The pages that edit an image being read into a page: how it becomes a layer (kind, depth, resolution,
// conversion, name) and the filters applied to it, and the property palette's template dialog that
// shows the layer page. The image's state belongs to the page's handler; the pages edit it in place
// and derive the image again after each change, recording no undo steps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/controls/ucwdialogimpl.h"
#include "app/dialogs/filterdlg.h"
#include "app/dialogs/newlayerctrl.h"
#include "app/dialogs/propertydialogs.h"
#include "common/window/ucwcombobox.h"
#include "core/layers/qvlayerfilterdata.h"

class CPageDocHandler;
class CPageWindow;
class CPropertyTemplateView;
class CReadImageInfo;

class CWPropertyReadLayerDlg : public UCWModelessDialogImplT<UCWindow> {
 public:
  enum : int { kTemplate = 887, kPanePlace = 1608, kWhiteCheck = 1274, kLayoutCheck = 1290 };
  CWPropertyReadLayerDlg();
  ~CWPropertyReadLayerDlg() override;

  int GetTemplateID() override { return kTemplate; }
  int DataToControls() override;
  void AttachControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  virtual void SetTarget(CPageDocHandler *handler, CPageWindow *window);
  // 0 while an image is being read and the name is empty.
  virtual int CanLeave();
  virtual int GetChanged() const { return m_changed; }
  virtual void SetChanged(int value);
  void ResetName();

  CWNewLayerCtrl *GetPane() const { return m_pane.get(); }
  // Told whenever the page marks itself changed.
  std::function<void()> onChanged;

 private:
  CReadImageInfo *Info() const;
  // The pane's values into the image's state, and the image derived again.
  void Apply();
  void OnPaneChanged(WORD code);
  void OnWhiteClicked();
  // The image becomes line and tone layers (a 2D layout) instead of a layer of the pane's kind.
  void OnLayoutClicked();
  void SetupPane(CPageWindow *window);

  CPageWindow *m_pageWindow = nullptr;
  CPageDocHandler *m_docHandler = nullptr;
  int32_t m_changed = 0;
  std::unique_ptr<CWNewLayerCtrl> m_pane;
  const void *m_paneView = nullptr;
};

class CWPropertyReadFilterDlg : public UCWModelessDialogImplT<UCWindow>, public IFilterRecordReceiver {
 public:
  enum : int { kTemplate = 938, kFirstList = 1499, kFirstButton = 1500, kRows = 4 };
  // Filter kinds of a row.
  enum : int32_t { KIND_NONE = 0, KIND_CONTRAST = 1, KIND_CURVE = 2, KIND_INVERT = 3, KIND_POSTERIZE = 4, KIND_AUTO = 5, KIND_LEVEL = 6 };
  CWPropertyReadFilterDlg();

  int GetTemplateID() override { return kTemplate; }
  int DataToControls() override;
  void AttachControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  virtual void SetTarget(CPageDocHandler *handler, CPageWindow *window);
  virtual int GetChanged() const { return m_changed; }
  virtual void SetChanged(int value) { m_changed = value; }
  void ApplyFilterRecord(const QVLayerFilterData *record, int preview) override;

  // What a row's settings button does.
  static int HasSettings(int32_t kind);
  void OnKindChosen(int row, int32_t kind);
  void OnSettings(int row);
  int32_t GetKind(int row) const { return m_kinds[row]; }
  int32_t GetEditedSlot() const { return m_editedSlot; }
  const QVLayerFilterData &GetStored(int row) const { return m_stored[row]; }

 private:
  CReadImageInfo *Info() const;
  void WriteSlot(int slot, int32_t kind, const QVLayerFilterData &record);

  UCWComboBox m_kindLists[8];
  int32_t m_editedSlot = -1;
  int32_t m_kinds[8] = {};
  QVLayerFilterData m_stored[8];
  int32_t m_changed = 0;
  CPageWindow *m_pageWindow = nullptr;
  CPageDocHandler *m_docHandler = nullptr;
};

// The property palette's dialog of an image being read in: the layer page in its upper part.
class CWPropertyTemplateDlg : public CPropertySnapshotDlg {
 public:
  enum : int { kTemplate = 2544, kPagePlace = 2254, kShowOthers = 2107 };
  explicit CWPropertyTemplateDlg(CPropertyTemplateView *view);

  int GetTemplateID() override { return kTemplate; }
  int DataToControls() override;
  void UpdateControls() override;
  int CanLeave() override { return m_layerPage.CanLeave(); }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CWPropertyReadLayerDlg &GetLayerPage() { return m_layerPage; }
  CWPropertyReadFilterDlg &GetFilterPage() { return m_filterPage; }

 private:
  CPropertyTemplateView *TemplateView() const;

  CWPropertyReadLayerDlg m_layerPage;
  CWPropertyReadFilterDlg m_filterPage;
};
