#include "app/dialogs/rasterbrushpanes.h"

#include <memory>

#include "app/tools/toolparam.h"

namespace {

std::unique_ptr<CWToolOptionDlg> newRasterbrushPane(int index) {
  switch (index) {
    case 0: return std::make_unique<CWToolSettingDlg>();
    case 1: return std::make_unique<CWBrushCommonToolDlg>();
    case 2: return std::make_unique<CWRasterbrushGeneralToolDlg>();
    case 3: return std::make_unique<CWRasterbrushShapeToolDlg>();
    case 4: return std::make_unique<CWRasterbrushAirbrushToolDlg>();
    default: return nullptr;
  }
}

bool isRasterbrushPane(UCWindow *dialog, int index) {
  switch (index) {
    case 0: return dynamic_cast<CWToolSettingDlg *>(dialog) != nullptr;
    case 1: return dynamic_cast<CWBrushCommonToolDlg *>(dialog) != nullptr;
    case 2: return dynamic_cast<CWRasterbrushGeneralToolDlg *>(dialog) != nullptr;
    case 3: return dynamic_cast<CWRasterbrushShapeToolDlg *>(dialog) != nullptr;
    case 4: return dynamic_cast<CWRasterbrushAirbrushToolDlg *>(dialog) != nullptr;
    default: return false;
  }
}

std::unique_ptr<CWToolOptionDlg> newJointLinePane(int index) {
  switch (index) {
    case 0: return std::make_unique<CWToolSettingDlg>();
    case 1: return std::make_unique<CWFilterAreaToolDlg>();
    case 2: return std::make_unique<CWJointLineToolDlg>();
    default: return nullptr;
  }
}

bool isJointLinePane(UCWindow *dialog, int index) {
  switch (index) {
    case 0: return dynamic_cast<CWToolSettingDlg *>(dialog) != nullptr;
    case 1: return dynamic_cast<CWFilterAreaToolDlg *>(dialog) != nullptr;
    case 2: return dynamic_cast<CWJointLineToolDlg *>(dialog) != nullptr;
    default: return false;
  }
}

CCommonParamBase *partOf(int index, CCommonParamBase *area, CCommonParamBase *joint) {
  return index == 1 ? area : index == 2 ? joint : nullptr;
}

void bind(CWToolOptionDlg *pane, CToolParam *param, CCommonParamBase *part) {
  pane->SetParam(param);
  if (auto *partPane = dynamic_cast<CWToolPartDlg *>(pane)) partPane->SetPart(part);
}

UCWindow *create(std::unique_ptr<CWToolOptionDlg> pane, UCWindow *parent) {
  if (!pane || !pane->Create(parent ? static_cast<HWND>(*parent) : nullptr)) return nullptr;
  return pane.release();
}

}  // namespace

UCWindow *CreateRasterbrushPane(CToolParam *param, UCWindow *parent, int index) {
  if (!param || index >= param->GetPaneCount()) return nullptr;
  std::unique_ptr<CWToolOptionDlg> pane = newRasterbrushPane(index);
  if (pane) bind(pane.get(), param, nullptr);
  return create(std::move(pane), parent);
}

void AttachRasterbrushPane(CToolParam *param, UCWindow *dialog, int index) {
  if (!param || !dialog || index >= param->GetPaneCount() || !isRasterbrushPane(dialog, index)) return;
  if (auto *pane = dynamic_cast<CWToolOptionDlg *>(dialog)) bind(pane, param, nullptr);
}

UCWindow *CreateJointLinePane(CToolParam *param, CCommonParamBase *area, CCommonParamBase *joint, UCWindow *parent,
                              int index) {
  std::unique_ptr<CWToolOptionDlg> pane = newJointLinePane(index);
  if (pane) bind(pane.get(), param, partOf(index, area, joint));
  return create(std::move(pane), parent);
}

void AttachJointLinePane(CToolParam *param, CCommonParamBase *area, CCommonParamBase *joint, UCWindow *dialog,
                         int index) {
  if (!dialog || !isJointLinePane(dialog, index)) return;
  if (auto *pane = dynamic_cast<CWToolOptionDlg *>(dialog)) bind(pane, param, partOf(index, area, joint));
}
