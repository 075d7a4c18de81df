// The selection view of the property palette, and the transform view that shows the values of a free or
// mesh transform or of a pending placement and commits or cancels it through the page handler.
#pragma once

#include <cstdint>
#include <memory>

#include "app/dialogs/transformproperty.h"
#include "app/palettes/propertyview.h"
#include "common/length/uclength.h"

class CTransform;
class CWPropertySelectAreaDlg;
class CWPropertyTransformDlg;
class CWPropertyTransformMeshDlg;

class CPropertySelectAreaView : public CPropertyView {
 public:
  explicit CPropertySelectAreaView(CPropertyPalette *palette);
  ~CPropertySelectAreaView() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  void GetTitle(UCString &out) override { out = PropertyString(7501); }
  RECT GetViewRect() override;
  void CreateDialogs() override;
  void DestroyDialogs() override;
  void Update() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  CPageDocHandler *GetTarget() const { return m_target; }
  CWPropertyDlg *GetDialog() const;

 private:
  static int HasSelection();
  std::unique_ptr<CWPropertySelectAreaDlg> m_dialog;
  CPageDocHandler *m_target = nullptr;
};

class CPropertyTransformView : public CPropertyView {
  friend class CWPropertyTransformDlg;
  friend class CWPropertyTransformMeshDlg;
  friend class CWAdjustImagePopup;

 public:
  explicit CPropertyTransformView(CPropertyPalette *palette);
  ~CPropertyTransformView() override;

  void GetTitle(UCString &out) override;
  RECT GetViewRect() override;
  int GetToolRequest(PROPERTYTOOLREQUEST &request) override;
  void CreateDialogs() override;
  void DestroyDialogs() override;
  void Update() override { Begin(); }
  int CanLeave() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  void LoadSettings(UCRegKey &key) override;
  void SaveSettings(UCRegKey &key) override;
  int HasChanges() override;
  void Apply() override { End(1); }
  void Cancel() override { End(0); }

  void SetMode(int32_t mode) { m_mode = mode; }
  int32_t GetMode() const { return m_mode; }
  void SetTransformType(int32_t type);
  void RefreshTransformDialog();
  void TransformChanged(int flag, int type);
  void ResetValues();
  // The page handler ended the transform the view shows: the view lets it go.
  // 1 when it was the view's.
  int TransformEnded(CTransform *transform);
  // 1 while a placement waits whose image has a layer to go to.
  int HasPlacementTarget() const;

  double GetTotalRotation() const { return m_totalRotation; }
  void SetStepRotation(double degrees) { m_stepRotation = degrees; }
  void SetTotalRotation(double degrees) { m_totalRotation = degrees; }
  double GetTotalWidth() const { return m_totalWidth; }
  double GetTotalHeight() const { return m_totalHeight; }
  void SetStepScale(double width, double height) {
    m_stepWidth = width;
    m_stepHeight = height;
  }
  const UCLength &GetPositionX() const { return m_positionX; }
  const UCLength &GetPositionY() const { return m_positionY; }
  int32_t GetTransformType() const { return m_type; }
  CTransform *GetTransform() const { return m_transform; }
  // The page the transform runs on; null once its window closed or shows another.
  CPageDocHandler *GetHandler() const { return m_page.GetHandler(); }
  int32_t GetFixRatio() const { return m_fixRatio; }
  CPropertyTransformData &GetData() { return m_data; }
  CWPropertyDlg *GetShownDialog() const;
  int NeedsBegin() const { return m_needsBegin; }

 private:
  int Begin();
  void End(int applying);
  // The read-image state's factor between the source rectangle and the image; 1 without one.
  double ReadImageRatio() const;

  int32_t m_mode = 0;
  int32_t m_fixRatio = 1;
  double m_stepWidth = 100, m_totalWidth = 100, m_stepHeight = 100, m_totalHeight = 100;
  UCLength m_stepMoveX, m_positionX, m_stepMoveY, m_positionY;
  double m_stepRotation = 0, m_totalRotation = 0;
  int32_t m_antiAlias = 0;
  int32_t m_keepSource = 0;
  std::unique_ptr<CWPropertyTransformDlg> m_dialog;
  std::unique_ptr<CWPropertyTransformMeshDlg> m_meshDialog;
  int32_t m_type = 2;
  CPropertyEditTarget m_page;
  CTransform *m_transform = nullptr;
  int32_t m_placementPending = 0, m_interpolation = 0, m_newLayer = 0;
  int32_t m_spare = 1;
  int32_t m_needsBegin = 1;
  int32_t m_showKeepSource = 0;
  int32_t m_isRectangle = 1;
  CPropertyTransformData m_data;
};
