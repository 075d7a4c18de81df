// How rulers and frame lines are drawn: the property palette's ruler and frame-line dialogs, which write
// the drawing settings into the rulers of a layer as one undo step and can burn the drawn rulers into the
// layer they belong to, and the dialog the layer rasterize command asks before it draws a ruler layer.
#pragma once

#include <cstdint>
#include <functional>

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/palettes/propertyview.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"

class CDoItemMulti;
class CPageDocHandler;
class QVLayer;
class QVRulerObject;
class UCFilePath;

// A length edit whose flat button opens its popup slider.
struct RULERLENGTHEDIT {
  CLengthEdit edit;
  UCWFlatButton button{0x10000000};
  UCWPopupSlider slider;
  void Attach(HWND dialog, int editId, int buttonId);
  void Init(const UCLength &high, const UCLength &low, const UCLength &start);
  // Out of range gives the nearer bound, an unparsable text the edit's default.
  UCLength Read();
  void Enable(int on);
};

// The line, in and out groups of the ruler drawing: their enabling follows the line check box.
struct RULERLINEEDITS {
  RULERLENGTHEDIT width, in, out;
  void Attach(HWND dialog);
  void EnableFromChecks(HWND dialog);
};

// The ruler drawing before a ruler layer is rasterized; remembered in "ChangeRulerDlg".
class CWChangeRulerDlg : public UCWDialogImplT<UCWindow> {
 public:
  explicit CWChangeRulerDlg(QVLayer *rulerLayer);
  int GetTemplateID() override { return 2555; }
  void AttachControls() override;
  int DataToControls() override;
  // Every control takes its value without a report, so nothing blocks OK.
  int ValidateControls() override { return 1; }
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void LoadSettings();
  void SaveSettings() const;

  int32_t drawLine = 1;
  int32_t drawFill = 0;
  int32_t leaveLayer = 1;
  UCLength lineWidth;
  UCLength inLength;
  UCLength outLength;
  int32_t drawIn = 1;
  int32_t drawOut = 1;
  const UCFilePath *m_settingsRoot;

 private:
  QVLayer *m_rulerLayer;
  RULERLINEEDITS m_edits;
};

// What the ruler dialogs edit: the layers and rulers a target gave, and the page handler they belong to.
// Rulers are kept by place, not by address: a layer renews its ruler objects when it draws them.
struct RULERDLGTARGET {
  struct PLACE {
    int32_t layer = 0, ruler = 0;
  };
  CPageDocHandler *handler = nullptr;
  QVLayer *layer = nullptr;
  UCTArray<QVLayer *, 0> layers;
  UCTArray<PLACE, 0> places;
  int RulerCount() const { return places.GetSize(); }
  // The places of the layers' rulers of the kinds the dialogs draw (perspective ones when asked), tails
  // left out; when some are selected, of those only.
  void CollectRulers(int perspective);
  QVRulerObject *Ruler(int i) const;
};

// Draws the rulers of the collected layers into a new layer that takes the owner layer's name, kind,
// properties and place; the owner is deleted, the records go into the group and the rulers stop drawing.
// 1 when the page changed.
int BurnRulersIntoLayer(RULERDLGTARGET &target, CDoItemMulti *group);

// Shared by both property dialogs: the target, the apply with its undo group, and the burn.
class CWRulerPropertyDlgBase : public CWPropertyDlg {
 public:
  explicit CWRulerPropertyDlgBase(CPropertyView *view) : view(view) {}
  int WantsMessageFilter() override { return 0; }
  virtual void SetTarget(CPageDocHandler *handler, QVLayer *layer) = 0;
  // The target the view found on its last refresh.
  void Refresh() override;
  const RULERDLGTARGET &GetTarget() const { return m_target; }

  CPropertyView *view;
  // Tests call it between the steps of an apply; an exception it throws takes the failure path.
  std::function<void(int step)> m_stepHook;

 protected:
  // Writes the settings through write, burns when asked and records one undo step.
  void Apply(int burn, int nameId, const std::function<void()> &write, int refreshFlags);
  // 1 while the view, if any, still edits the taken layer and the page holds every layer taken with it.
  int IsTargetHere() const;
  void ShowAll(int show, int noTargetId);
  // A new target on the layer, the controls shown for it or the notice for none; 0 without a layer.
  int StartTarget(QVLayer *layer);
  RULERDLGTARGET m_target;
};

class CWPropertyRulerDlg : public CWRulerPropertyDlgBase {
 public:
  explicit CWPropertyRulerDlg(CPropertyView *view);
  int GetTemplateID() override { return 1021; }
  void AttachControls() override;
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  void SetTarget(CPageDocHandler *handler, QVLayer *layer) override;
  void ApplySettings(int burn);

  UCLength lineWidth, inLength, outLength;

 private:
  RULERLINEEDITS m_edits;
};

class CWPropertyFrameLineDlg : public CWRulerPropertyDlgBase {
 public:
  explicit CWPropertyFrameLineDlg(CPropertyView *view);
  int GetTemplateID() override { return 1186; }
  void AttachControls() override;
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  void SetTarget(CPageDocHandler *handler, QVLayer *layer) override;
  void ApplySettings(int burn);

  UCLength lineWidth, ditchLength;

 private:
  RULERLENGTHEDIT m_width, m_ditch;
};
