// The tone views of the property palette: the current tone layer's tone edited live on the page as one
// undo step, and the material item of the material palette, whose tone can be previewed on the page,
// pasted as a layer or saved to a tone file.
#pragma once

#include <cstdint>
#include <memory>

#include "app/materials/browseitem.h"
#include "app/palettes/propertyview.h"
#include "common/geometry/ucpoint.h"
#include "common/path/ucfilepath.h"
#include "core/tones/qvtone.h"

class CDoItemToneLayer;
class CWPropertyToneDlg;
class CWPropertyToneFileDlg;
class CWPropertyMaterialDlg;
class QVToneLayer;

class CPropertyToneView : public CPropertyView {
 public:
  explicit CPropertyToneView(CPropertyPalette *palette);
  ~CPropertyToneView() override;

  void GetTitle(UCString &out) override { out = PropertyString(7507); }
  RECT GetViewRect() override;
  int GetToolRequest(PROPERTYTOOLREQUEST &request) override;
  void CreateDialogs() override;
  void DestroyDialogs() override;
  void Update() override;
  int CanLeave() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  int HasChanges() override;
  void Apply() override { End(1); }
  void Cancel() override { End(0); }

  void SetForcedChanges(int on) { m_forced = on; }
  void SetRename(int on) { m_rename = on; }
  // The tone layer edited; null once it left its page or its window closed.
  QVToneLayer *GetLayer() const;
  CWPropertyDlg *GetDialog() const;

 private:
  int IsLocked() const;
  void StartEdit();
  void End(int applying);

  std::unique_ptr<CWPropertyToneDlg> m_dialog;
  CPropertyEditTarget m_target;
  std::unique_ptr<CDoItemToneLayer> m_pending;
  std::unique_ptr<QVTone> m_saved;
  int32_t m_forced = 0;
  int32_t m_rename = 1;
  int32_t m_distortion = 0;
  int32_t m_distortSpot = 0;
  UCPointD m_offset;
  UCPointD m_anglePoint;
  int32_t m_movedAnglePoint = 0;
  int32_t m_moveToolWords[4] = {};
};

class CPropertyMaterialView : public CPropertyView {
 public:
  CPropertyMaterialView(CPropertyPalette *palette, int toneFiles);
  ~CPropertyMaterialView() override;

  void GetTitle(UCString &out) override { out = PropertyString(7502); }
  RECT GetViewRect() override;
  void CreateDialogs() override;
  void DestroyDialogs() override;
  void Update() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  void Cancel() override { SetPreview(0); }

  // 1 when a temporary tone file was deleted.
  int SetItem(CBrowseItem &item, int flag);
  int SetItemFromTextLayer(QVLayer *layer, int flag);
  int StartNewTone(const UCFilePath &folder);
  void ClearItem();
  int SaveMaterialInfo();
  int SetPreview(int on);
  int PasteTone(int flags);
  int SaveTone(int flags);

  CBrowseItem &GetItem() { return m_item; }
  int GetItemFlag() const { return m_itemFlag; }
  int IsNewTone() const { return m_newTone; }
  int IsPreview() const { return m_preview; }
  QVLayer *GetPreviewLayer() const { return PreviewLayer(); }
  QVTone &GetTone() { return *m_tone; }
  const UCFilePath &GetToneFolder() const { return m_toneFolder; }
  const UCFilePath &GetTemporaryFile() const { return m_temporary; }
  // Which dialog applies now: 2 the tone file, 1 the material folder, 0 the notice.
  int ShownDialogKind();
  CWPropertyDlg *GetToneFileDialog() const;
  CWPropertyDlg *GetMaterialDialog() const;

 private:
  int DeleteTemporary();
  void EndPreviewState();
  // The tone layer previewed; null without a preview or once it left its page or its window closed.
  QVLayer *PreviewLayer() const { return m_preview ? m_previewTarget.GetLayer() : nullptr; }

  CBrowseItem m_item;
  int32_t m_itemFlag = 0;
  int32_t m_newTone = 0;
  int32_t m_preview = 0;
  UCFilePath m_toneFolder;
  UCFilePath m_temporary;
  int32_t m_toneFiles;
  CPropertyEditTarget m_previewTarget;
  std::unique_ptr<QVTone> m_tone;
  int32_t m_moveToolWords[4] = {};
  std::unique_ptr<CWPropertyToneFileDlg> m_toneFileDialog;
  std::unique_ptr<CWPropertyMaterialDlg> m_materialDialog;
};

// The first free "<prefix><four digits>.<extension>" in the folder.
UCFilePath MakeSequentialPath(const UCFilePath &folder, const char *prefix, const char *extension);
