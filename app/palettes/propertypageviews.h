// The property views of page-level objects: the grid, the crop marks, the rulers or frame lines of the
// current layer, and a pending template placement. The grid and crop marks change live on the page and
// become one undo step on Apply; Cancel puts back what the edit began with.
#pragma once

#include <cstdint>
#include <memory>

#include "app/palettes/propertyview.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvgridlayer.h"

class CDoItem;
class CWPropertyGridDlg;
class CWPropertyTombowDlg;
class CWPropertyRulerDlg;
class CWPropertyFrameLineDlg;
class CWPropertyTemplateDlg;

// Shared by the grid and crop-mark views: a target layer, a pending undo item and the lock notice.
class CPropertyPageEditView : public CPropertyView {
 public:
  CPropertyPageEditView(CPropertyPalette *palette, int titleId);
  ~CPropertyPageEditView() override;

  void GetTitle(UCString &out) override { out = PropertyString(m_titleId); }
  RECT GetViewRect() override;
  int GetToolRequest(PROPERTYTOOLREQUEST &request) override;
  void DestroyDialogs() override;
  int CanLeave() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  int HasChanges() override { return m_modified; }
  void Apply() override { End(1); }
  void Cancel() override { End(0); }

  // The layer edited; null once it left its page or its window closed.
  QVLayer *GetLayer() const { return m_target.GetLayer(); }
  CWPropertyDlg *GetDialog() const { return m_dialog.get(); }
  CDoItem *GetPendingItem() const { return m_pending.get(); }

 protected:
  int IsLocked() const;
  void StartEdit();
  void End(int applying);
  virtual CDoItem *MakePendingItem() = 0;
  // Puts the state saved at Begin back; answers the hint bits of the refresh.
  virtual int Restore() = 0;
  // The target layer of a page, remembering what Begin saves.
  void BeginOn(uint32_t layerKind);
  virtual void SaveState() = 0;

  // The handler of the page edited; null once its window closed or shows another.
  CPageDocHandler *Handler() const { return m_target.GetHandler(); }
  // 1 when what the edit changes is gone, so that nothing of it is recorded or put back.
  virtual int IsTargetGone() const { return !GetLayer(); }

  int m_titleId;
  std::unique_ptr<CWPropertyDlg> m_dialog;
  CPropertyEditTarget m_target;
  std::unique_ptr<CDoItem> m_pending;
  int32_t m_modified = 0;
};

class CPropertyGridView : public CPropertyPageEditView {
 public:
  explicit CPropertyGridView(CPropertyPalette *palette);
  void CreateDialogs() override;
  void Update() override { BeginOn(QVKIND_GRID); }
  int SetGridSettings(const QVGridLayer::_GRIDINFO &settings, int refresh);
  const QVGridLayer::_GRIDINFO &GetSavedSettings() const { return m_saved; }

 protected:
  CDoItem *MakePendingItem() override;
  int Restore() override;
  void SaveState() override;

 private:
  QVGridLayer::_GRIDINFO m_saved{};
};

class CPropertyTombowView : public CPropertyPageEditView {
 public:
  explicit CPropertyTombowView(CPropertyPalette *palette);
  void CreateDialogs() override;
  void Update() override { BeginOn(QVKIND_TOMBOW); }
  int HasChanges() override { return IsLocked() ? 0 : m_modified; }
  int SetCropMarks(const QVPageInfo &edited, int refresh);
  const QVPageInfo &GetSavedSettings() const { return m_saved; }
  // The page-mode word the document keeps when the edited settings are copied into it.
  static uint32_t MergePageMode(uint32_t document, uint32_t edited);

 protected:
  CDoItem *MakePendingItem() override;
  int Restore() override;
  void SaveState() override;
  // The settings edited are the page's own.
  int IsTargetGone() const override { return !Handler(); }

 private:
  // The edited page's settings; null once the page is gone.
  QVPageInfo *PageInfo() const;

  QVPageInfo m_saved;
};

class CPropertyRulerView : public CPropertyView {
 public:
  CPropertyRulerView(CPropertyPalette *palette, int frameLines);
  ~CPropertyRulerView() override;
  void GetTitle(UCString &out) override { out = PropertyString(m_mode ? 7516 : 7503); }
  RECT GetViewRect() override { return DialogRect(ModeDialog()); }
  void CreateDialogs() override;
  void DestroyDialogs() override;
  void Update() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  // Whether the layer holds rulers (or frame lines) the view can edit.
  int HasRulers(QVLayer *layer) const;
  // The page and layer whose rulers are edited; null once the layer left its page or its window closed.
  CPageDocHandler *GetTargetHandler() const { return GetTargetLayer() ? m_target.GetHandler() : nullptr; }
  QVLayer *GetTargetLayer() const { return m_target.GetLayer(); }

 private:
  CWPropertyDlg *ModeDialog() const;
  int m_mode;
  std::unique_ptr<CWPropertyRulerDlg> m_rulerDialog;
  std::unique_ptr<CWPropertyFrameLineDlg> m_frameLineDialog;
  CPropertyEditTarget m_target;
};

class CPropertyTemplateView : public CPropertyView {
 public:
  explicit CPropertyTemplateView(CPropertyPalette *palette);
  ~CPropertyTemplateView() override;
  void GetTitle(UCString &out) override { out = PropertyString(7518); }
  RECT GetViewRect() override;
  int GetToolRequest(PROPERTYTOOLREQUEST &request) override;
  void CreateDialogs() override;
  void DestroyDialogs() override;
  void Update() override;
  int CanLeave() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  int HasChanges() override { return IsBegun() ? m_changes : 0; }
  void Apply() override { End(1); }
  void Cancel() override { End(0); }
  void SetShowImage(int flag);
  // The dialog's placement editor reports an edit.
  void SetChanged(int changed) { m_changes = changed; }
  // The work layer of the placement begun; null once that placement ended, however it ended.
  QVLayer *GetTarget() const { return IsBegun() ? m_target.GetLayer() : nullptr; }
  CWPropertyTemplateDlg *GetDialog() const { return m_dialog.get(); }
  // Told on every refresh of the palette: a placement that ended without the view is let go of.
  void ForgetEndedPlacement() {
    if (!m_needsBegin && !IsBegun()) Forget();
  }

 private:
  // 1 while the placement the view began on still runs: a placement ended from the page or by its
  // window's close never reaches End, and its work layer is gone then.
  int IsBegun() const;
  // Lets go of a placement that ended without the view, putting back the layers its edit hid.
  void Forget();
  void End(int applying);
  CPropertyEditTarget m_target;
  std::unique_ptr<CWPropertyTemplateDlg> m_dialog;
  int32_t m_needsBegin = 1;
  int32_t m_changes = 0;
  int32_t m_othersShown = 0;  // left for another tab: the layers its edit hid show meanwhile
};

// After a transform or placement view ended: back to the layer view, refreshed.
void ReturnToLayerView(CPropertyPalette *palette);
