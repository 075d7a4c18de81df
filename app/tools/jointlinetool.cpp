/*
 * Joins nearby line ends inside the marked area, by strokes on vector layers and by pixels on the
 * others. The settings are in two parts, one for marking the area and one for the joint, and
 * loading, saving and correcting go to both. GetFilterParam hands the area part to the base class,
 * and ApplyFilter works from the inherited m_layer, m_changed and m_color, which must be set by
 * then. When something was joined, it widens m_changed and records one undo item; otherwise it
 * returns 0 and records nothing.
 */
#include "app/tools/jointlinetool.h"

#include <cstring>

#include "app/history/doitembitmap.h"
#include "app/history/doitemvector.h"
#include "app/dialogs/rasterbrushpanes.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageview.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4vjl.h"
#include "core/vector/qvvectorrjl.h"

namespace {

constexpr uint32_t kVectorLayer = 0x80001;

const QVLengthRange &widthRange() { return GetToolValueRanges().jointWidth; }

UCRect unite(const UCRect &a, const UCRect &b) {
  // An empty rectangle must not take part, or its corners would stretch the result, for example to
  // the origin.
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return UCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

}  // namespace

CJointLineParam::CJointLineParam() { SetDefault(); }

void CJointLineParam::SetDefault() {
  m_jointColor = 0;
  widthRange().GetPrefUnitLengthDef(m_jointWidth, 600);
}

int CJointLineParam::CorrectWrongValue() {
  int n = 0;
  // An unknown colour falls back to 0 and not to the nearest end, so 5 becomes 0, not 2.
  if (m_jointColor < 0 || m_jointColor > 2) {
    m_jointColor = 0;
    n = 1;
  }
  n |= widthRange().CorrectWrongValue(m_jointWidth, 0);
  return n;
}

int CJointLineParam::Load(UCPreferenceFile &file) {
  try {
    // A missing entry also gives 0, so the value held before the load does not survive.
    if (!file.GetPreferenceFile("JointColor", m_jointColor) || m_jointColor < 0 || m_jointColor > 2) m_jointColor = 0;
    ReadLengthInRange(file, "JointWidth", m_jointWidth, widthRange());
  } catch (...) {
    return 0;
  }
  return 1;
}

void CJointLineParam::Save(UCPreferenceFile &file) {
  try {
    file.SetPreferenceFile("JointColor", m_jointColor);
    WriteLength(file, "JointWidth", m_jointWidth);
  } catch (...) {
  }
}

void CJointLineParam::CopyFrom(const CCommonParamBase &other) {
  const auto *o = dynamic_cast<const CJointLineParam *>(&other);
  if (!o) return;
  m_flags = o->m_flags;
  m_jointColor = o->m_jointColor;
  m_jointWidth = o->m_jointWidth;
}

CJointLineToolParam::CJointLineToolParam() : CToolParam(FindToolKindInfo(ToolFourCC("JINT"))) {}

void CJointLineToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) {
  panes.SetSize(0);
  for (int i = 0; i < GetPaneCount(); ++i) {
    PANEINFO info;
    GetPaneInfo(info, i);
    PANEVIEWSTATE s;
    s.kind = info.kind;
    panes.Add(s);
  }
}

int CJointLineToolParam::GetPaneInfo(PANEINFO &info, int index) {
  static const struct {
    char kind[5];
    int32_t caption;
  } panes[] = {{"STNG", 0}, {"FLTR", 15507}, {"JINT", 6023}};
  // The 3 must agree with the table above and with GetPaneCount, which GetDefaultPanes uses as its
  // loop limit.
  if (index < 0 || index >= 3) return 0;
  info.kind = ToolFourCC(panes[index].kind);
  info.style = 3;
  info.title[0] = 0;
  if (panes[index].caption) {
    UCString text;
    text.LoadStringA(static_cast<unsigned>(panes[index].caption));
    std::strncpy(info.title, text, sizeof info.title - 1);
    // strncpy writes no terminator when the text fills the buffer, so the last byte is set by
    // hand.
    info.title[sizeof info.title - 1] = 0;
  }
  return 1;
}

UCWindow *CJointLineToolParam::CreatePane(UCWindow *parent, int index) {
  return CreateJointLinePane(this, &m_area, &m_joint, parent, index);
}

void CJointLineToolParam::AttachPane(UCWindow *dialog, int index) {
  AttachJointLinePane(this, &m_area, &m_joint, dialog, index);
}

int CJointLineToolParam::CorrectWrongValue() {
  int n = m_area.CorrectWrongValue();
  // Kept as a separate statement with |= so that the joint part is corrected even when the area
  // part already reported a change.
  n |= m_joint.CorrectWrongValue();
  return n;
}

void CJointLineToolParam::ReadValues(UCPreferenceFile &file) {
  m_area.Load(file);
  m_joint.Load(file);
}

void CJointLineToolParam::WriteValues(UCPreferenceFile &file) {
  m_area.Save(file);
  m_joint.Save(file);
}

CJointLineTool::CJointLineTool() : CFilterTool(ToolFourCC("JINT"), 6023) {}

CFilterToolParam *CJointLineTool::GetFilterParam() {
  auto *p = dynamic_cast<CJointLineToolParam *>(m_param);
  return p ? &p->m_area : nullptr;
}

int CJointLineTool::ApplyFilter(CPageView *view, UCVOffscreen *mask, int wholeRect) {
  auto *p = dynamic_cast<CJointLineToolParam *>(m_param);
  QVLayer *layer = m_layer;
  if (!p || !layer || m_changed.IsRectEmpty()) return 0;
  UCWaitCursor wait;
  // The setting is a length, but the joiners compare distances in this layer's pixels.
  const double limit = p->m_joint.m_jointWidth.GetAsPixel(layer->GetResolution());
  // When the whole rectangle is marked, no mask is needed and m_changed alone bounds the search.
  UCVOffscreen *area = wholeRect == 1 ? nullptr : mask;
  UCRect reported;
  if (layer->GetLayerType() == kVectorLayer) {
    QVVec4VJL joint;
    joint.Init();
    if (!joint.JointLine(layer, m_changed, p->m_joint.m_jointColor, m_color, 2, limit, reported, area)) return 0;
    // The vector joiner reports in sixteenths of a pixel. The division drops the fraction, so the
    // rectangle gets a margin of 1 pixel at the low side and 2 at the high side: 336 to 368
    // becomes 20 to 25.
    const UCRect px(reported.left / 16 - 1, reported.top / 16 - 1, reported.right / 16 + 2, reported.bottom / 16 + 2);
    m_changed = unite(m_changed, px);
    auto *vector = dynamic_cast<QVVectorV4Layer *>(layer);
    if (vector) {
      vector->DrawOffscreen(px, nullptr);
      CDoItemVector::Record(view, vector, px, GetNameID());
    }
    return 1;
  }
  QVVectorRJL joint;
  joint.Init();
  // The colour choice depends on the layer's depth: 0 becomes 3 on an 8-bit layer but stays 0 on a
  // 32-bit one.
  const int kind = QVVectorRJL::AdjustJointColor(p->m_joint.m_jointColor, layer->GetBitCount());
  if (!joint.JointLine(layer, m_changed, kind, m_color, 1, limit, reported, area)) return 0;
  m_changed = unite(m_changed, reported);
  // Records only the joiner's own rectangle, not the wider m_changed, so the undo item covers no
  // more than the joints.
  CDoItemBitmapLayer::Record(view, layer, reported, GetNameID());
  return 1;
}
