/*
 * Ties each four-character tool code to the pane class that edits that tool's options. One table
 * serves both for making a pane and for telling whether an existing pane belongs to a code, so a
 * new pane class needs a single entry. CreateToolOptionPane builds a pane with its window, while
 * AttachToolOptionPane hands another block to a pane of the matching kind.
 */
#include "app/dialogs/tooloptionpanes.h"

#include <memory>

#include "app/dialogs/fillpanes.h"
#include "app/dialogs/framepanes.h"
#include "app/dialogs/oppanes.h"
#include "app/dialogs/pickpanes.h"
#include "app/dialogs/selectpanes.h"
#include "app/dialogs/shapepanes.h"
#include "app/dialogs/toolsettingpanes.h"
#include "app/dialogs/viewpane.h"
#include "app/tools/tooltable.h"

namespace {

template <class T>
struct Kind {
  static CWToolOptionDlg *Make() { return new T; }
  // The cast also accepts classes derived from T, which IsToolOptionPaneOf has to sort out for the
  // two base panes.
  static bool Is(UCWindow *w) { return dynamic_cast<T *>(w) != nullptr; }
};

struct PANEKIND {
  uint32_t code;
  CWToolOptionDlg *(*make)();
  bool (*is)(UCWindow *);
};

// The array of five takes exactly four characters and the terminator, so a three-letter code needs
// its trailing space, as in "BKT "; without it the line does not compile.
template <class T>
constexpr PANEKIND kind(const char (&code)[5]) {
  return {ToolFourCC(code), &Kind<T>::Make, &Kind<T>::Is};
}

const PANEKIND kKinds[] = {
    kind<CWToolSettingDlg>("STNG"),       kind<CWOpLineToolDlg>("OPLN"),       kind<CWOpFaceToolDlg>("OPFC"),
    kind<CWSelectToolGeneralDlg>("SLCT"), kind<CWSelectWandToolDlg>("WAND"),   kind<CWSelectObjectToolDlg>("SLOB"),
    kind<CWSelectLayerToolDlg>("SELL"),   kind<CWShapeToolGeneralDlg>("SHAP"), kind<CWShapePolygonToolDlg>("SHPL"),
    kind<CWFillReferToolDlg>("FLRF"),     kind<CWBuckerToolDlg>("BKT "),       kind<CWFrameToolDlg>("FRAM"),
    kind<CWLayerMoveToolDlg>("LYMV"),     kind<CWRulerCutToolDlg>("RLCT"),     kind<CWSpuitToolDlg>("SPIT"),
    kind<CWTextToolDlg>("TEXT"),          kind<CWViewToolDlg>("VIEW"),
};

const PANEKIND *find(uint32_t code) {
  for (const PANEKIND &k : kKinds)
    if (k.code == code) return &k;
  return nullptr;
}

}  // namespace

CWToolOptionDlg *NewToolOptionPane(uint32_t code) {
  const PANEKIND *k = find(code);
  return k ? k->make() : nullptr;
}

int HasToolOptionPane(uint32_t code) { return find(code) ? 1 : 0; }

int IsToolOptionPaneOf(UCWindow *pane, uint32_t code) {
  const PANEKIND *k = find(code);
  // An op face pane passes this test for "OPLN" through its base class and is turned away only
  // below.
  if (!k || !pane || !k->is(pane)) return 0;
  // The op face pane is an op line pane, the polygon pane a shape pane: the derived class is no base's.
  if (code == ToolFourCC("OPLN") && dynamic_cast<CWOpFaceToolDlg *>(pane)) return 0;
  if (code == ToolFourCC("SHAP") && dynamic_cast<CWShapePolygonToolDlg *>(pane)) return 0;
  return 1;
}

UCWindow *CreateToolOptionPane(uint32_t code, CToolParam *param, UCWindow *parent) {
  std::unique_ptr<CWToolOptionDlg> pane(NewToolOptionPane(code));
  if (!pane) return nullptr;
  // The block is set before the window is created, so that it is there when the controls are first
  // filled from it.
  pane->SetParam(param);
  // On failure the unique_ptr deletes the pane; on success release hands it to the caller.
  if (!pane->Create(parent ? static_cast<HWND>(*parent) : nullptr)) return nullptr;
  return pane.release();
}

void AttachToolOptionPane(uint32_t code, CToolParam *param, UCWindow *pane) {
  // A null pane, an unknown code or a pane of another kind is left untouched. The pane does not
  // own the block, which has to outlive its use there.
  if (!IsToolOptionPaneOf(pane, code)) return;
  if (auto *dialog = dynamic_cast<CWToolOptionDlg *>(pane)) dialog->SetParam(param);
}
