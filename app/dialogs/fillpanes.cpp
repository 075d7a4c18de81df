/*
 * Shows and edits the flood settings of a bucket or wand block, and the bucket's own options.
 * DataToControls sets up ranges and toggles, UpdateControls copies the block into the controls and
 * greys what the switches turn off, and ProcessWindowMessage writes a change straight back into
 * the block. The block is reached through m_param and may be of another kind, so UpdateControls
 * and the message handlers cast it first and leave it alone when the cast fails.
 */
#include "app/dialogs/fillpanes.h"

#include "app/dialogs/dialogitems.h"
#include "common/window/ucwcombobox.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/buckettool.h"
#include "app/tools/selecttool.h"
#include "app/tools/toolranges.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

// The order is the stored value: combo entry n is written as m_referLayerType n, so moving an
// entry would change what existing settings mean.
constexpr UINT kLayerTypeTexts[4] = {15041, 15042, 15043, 15075};

}  // namespace

// The result points into the block and is valid only as long as the block is. A null param gives
// null, as dynamic_cast passes null through.
CFloodParam *FloodOf(CToolParam *param) {
  if (auto *bucket = dynamic_cast<CBucketToolParam *>(param)) return &bucket->m_flood;
  if (auto *wand = dynamic_cast<CSelectWandToolParam *>(param)) return &wand->m_flood;
  return nullptr;
}

// ---- CWFillReferToolDlg

void CWFillReferToolDlg::AttachControls() {
  AttachControl(kCloseGap, m_closeGap);
  AttachControl(kColorMargin, m_colorMargin);
  AttachControl(kSoak, m_soak);
}

int CWFillReferToolDlg::DataToControls() {
  UCWComboBox types(GetDlgItem(m_hWnd, kLayerType));
  for (UINT id : kLayerTypeTexts) {
    UCString text;
    text.LoadStringA(id);
    types.AddString(text);
  }
  const TOOLVALUERANGES &ranges = GetToolValueRanges();
  m_closeGap.InitFromLengthRange(m_hWnd, 100, ranges.floodCloseGap, 0);
  m_colorMargin.InitDoubleRange(m_hWnd, 101, ranges.floodColorMargin, 0, VALUE_UNIT_NONE, "%.1f", 1);
  InitToggle(m_soak, 1237, 15071);
  return CWToolOptionDlg::DataToControls();
}

// Changes enabling only. The stored choices stay as they are while greyed and come back unchanged
// when the switch is set again.
void CWFillReferToolDlg::ApplyMultiLayer(const CFloodParam &flood) {
  for (int id : {static_cast<int>(kLayerType), static_cast<int>(kNotDraft), static_cast<int>(kNotText),
                 static_cast<int>(kLayerTypeLabel)})
    EnableDlgItem(m_hWnd, id, flood.m_referMultiLayer);
  // The wand always may take the centre lines; the bucket only when it looks through layers.
  const int bucket = dynamic_cast<CBucketToolParam *>(m_param) != nullptr;
  EnableDlgItem(m_hWnd, kVectorCenter, !bucket || flood.m_referMultiLayer);
}

void CWFillReferToolDlg::UpdateControls() {
  CFloodParam *flood = FloodOf(m_param);
  if (!flood || !m_hWnd) return;
  // These two controls appear only when the record's flags say that it carries the setting.
  ShowDlgItem(m_hWnd, kUseFrame, (flood->GetFlags() & FLOOD_HAS_FRAME) != 0);
  ShowDlgItem(m_hWnd, kSoak, (flood->GetFlags() & FLOOD_HAS_SOAK) != 0);
  CheckDlgItem(m_hWnd, kMultiLayer, flood->m_referMultiLayer);
  CheckDlgItem(m_hWnd, kNotDraft, flood->m_notReferDraft);
  CheckDlgItem(m_hWnd, kNotText, flood->m_notReferText);
  CheckDlgItem(m_hWnd, kVectorCenter, flood->m_vectorCenter);
  CheckDlgItem(m_hWnd, kUseFrame, flood->m_useFrame);
  UCWComboBox(GetDlgItem(m_hWnd, kLayerType)).SetCurSel(flood->m_referLayerType);
  m_colorMargin.SetDouble(flood->m_colorMargin, "%.1f");
  ApplyMultiLayer(*flood);
  EnableDlgItem(m_hWnd, kCloseGapUse, 1);
  CheckDlgItem(m_hWnd, kCloseGapUse, flood->m_closeGapUse);
  // Enabled or disabled before the text is set: setting an edit's text can send EN_CHANGE at once,
  // and the handler ignores that while the edit is disabled.
  m_closeGap.Enable(flood->m_closeGapUse);
  m_closeGap.SetLength(flood->m_closeGap);
  EnableDlgItem(m_hWnd, kSoak, flood->m_closeGapUse);
  m_soak.SetCheck(flood->m_soakIntoNarrowArea ? 1 : 0, 1);
}

BOOL CWFillReferToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  // Only commands sent to this window under map 0 are handled here, and only for a bucket or wand
  // block; the rest falls through to the base pane.
  CFloodParam *flood = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? FloodOf(m_param) : nullptr;
  if (flood) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
      // These boxes govern no other control, so storing the check is all they need. The switches
      // below also have to renew the enabling of their group.
      int32_t *box = id == kNotDraft ? &flood->m_notReferDraft
                     : id == kNotText ? &flood->m_notReferText
                     : id == kVectorCenter ? &flood->m_vectorCenter
                     : id == kUseFrame ? &flood->m_useFrame
                                       : nullptr;
      if (box) {
        *box = DlgItemChecked(m_hWnd, id);
        return MessageHandled(result);
      }
      if (id == kMultiLayer) {
        flood->m_referMultiLayer = DlgItemChecked(m_hWnd, id);
        ApplyMultiLayer(*flood);
        return MessageHandled(result);
      }
      if (id == kCloseGapUse) {
        flood->m_closeGapUse = DlgItemChecked(m_hWnd, id);
        // The gap edit, its slider and the soak button depend on this switch, so the whole pane is
        // refreshed from the block.
        UpdateControls();
        return MessageHandled(result);
      }
      if (id == kSoak) {
        // The stored value is flipped and the button set to match, so the block decides and not
        // the button.
        flood->m_soakIntoNarrowArea = flood->m_soakIntoNarrowArea ? 0 : 1;
        m_soak.SetCheck(flood->m_soakIntoNarrowArea, 1);
        return MessageHandled(result);
      }
    }
    if (code == CBN_SELCHANGE && id == kLayerType) {
      const int sel = UCWComboBox(GetDlgItem(m_hWnd, kLayerType)).GetCurSel();
      // GetCurSel gives -1 when nothing is selected; the stored type is then kept.
      if (sel >= 0 && sel <= 3) flood->m_referLayerType = sel;
      return MessageHandled(result);
    }
    if (code == EN_CHANGE && id == kColorMargin) {
      if (IsWindowEnabled(m_colorMargin)) {
        // Starts from the stored value, so a read that leaves v untouched stores the old tolerance
        // again.
        double v = flood->m_colorMargin;
        m_colorMargin.GetDouble(v, 0);
        flood->m_colorMargin = v;
      }
      return MessageHandled(result);
    }
    if (code == EN_CHANGE && id == kCloseGap) {
      // While the gap is switched off the edit is disabled, and text arriving in it must not
      // change the stored length.
      if (IsWindowEnabled(m_closeGap)) m_closeGap.GetLength(flood->m_closeGap, 0);
      return MessageHandled(result);
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWBuckerToolDlg

void CWBuckerToolDlg::AttachControls() {
  AttachControl(kOpacity, m_opacity);
  AttachControl(kExpand, m_expand);
  AttachControl(kExpandToDark, m_toDark);
  AttachControl(kDragFill, m_dragFill);
}

int CWBuckerToolDlg::DataToControls() {
  const TOOLVALUERANGES &ranges = GetToolValueRanges();
  m_opacity.InitIntRange(m_hWnd, 100, ranges.colorOpacity, 0, VALUE_UNIT_PERCENT);
  m_expand.InitFromLengthRange(m_hWnd, 101, ranges.floodExpand, 0);
  // Hidden in this pane, though the code below still fills them and answers their messages.
  for (int id : {static_cast<int>(kAntiAlias), static_cast<int>(kExpandToDark), static_cast<int>(kDragFill)})
    ShowDlgItem(m_hWnd, id, 0);
  InitToggle(m_toDark, 1235, 15072);
  InitToggle(m_dragFill, 1236, 15083);
  return CWToolOptionDlg::DataToControls();
}

void CWBuckerToolDlg::UpdateControls() {
  auto *bucket = dynamic_cast<CBucketToolParam *>(m_param);
  if (!bucket || !m_hWnd) return;
  m_opacity.SetInt(bucket->m_color.m_opacity);
  CheckDlgItem(m_hWnd, kAntiAlias, bucket->m_antiAlias);
  CheckDlgItem(m_hWnd, kKeepAlpha, bucket->m_keepAlpha);
  CheckDlgItem(m_hWnd, kContinuous, bucket->m_flood.m_pixelContinuous);
  CheckDlgItem(m_hWnd, kExpandUse, bucket->m_flood.m_expandUse);
  m_dragFill.SetCheck(bucket->m_dragFill ? 1 : 0, 1);
  // The growth length and the option beside it follow the growth switch, whatever the layer.
  m_expand.Enable(bucket->m_flood.m_expandUse);
  EnableDlgItem(m_hWnd, kExpandToDark, bucket->m_flood.m_expandUse);
  m_expand.SetLength(bucket->m_flood.m_expand);
  m_toDark.SetCheck(bucket->m_flood.m_expandToDark ? 1 : 0, 1);
  // Opacity, anti-aliasing and transparency depend on the current layer and not on the block.
  // Without a layer their enabling stays as it was.
  UpdateLayerEnabling(GetToolOptionLayer());
}

void CWBuckerToolDlg::UpdateLayerEnabling(QVLayer *layer) {
  if (!layer || !m_hWnd || !dynamic_cast<CBucketToolParam *>(m_param)) return;
  // A 1-bit QVKIND_RASTER_V3 layer gets opacity only while dithering is on, and never
  // anti-aliasing or transparency. At 8 or 24 bits opacity and anti-aliasing are enabled, and only
  // at 32 bits transparency as well.
  const int bits = layer->GetBitCount();
  if (bits < 8) {
    m_opacity.Enable(layer->GetLayerType() == QVKIND_RASTER_V3 && IsToolDitherOn());
    EnableDlgItem(m_hWnd, kAntiAlias, 0);
    EnableDlgItem(m_hWnd, kKeepAlpha, 0);
  } else {
    m_opacity.Enable(1);
    EnableDlgItem(m_hWnd, kAntiAlias, 1);
    EnableDlgItem(m_hWnd, kKeepAlpha, bits == 32);
  }
  EnableDlgItem(m_hWnd, kDragFill, 1);
}

void CWBuckerToolDlg::OnEvent(int type, intptr_t value, void *pointer) {
  // For these two events only the enabling is renewed, the values in the controls are left alone,
  // and the base pane is not called.
  if ((type == 1 || type == 7) && m_hWnd) {
    UpdateLayerEnabling(GetToolOptionLayer());
    return;
  }
  CWToolOptionDlg::OnEvent(type, value, pointer);
}

BOOL CWBuckerToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  auto *bucket = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? dynamic_cast<CBucketToolParam *>(m_param) : nullptr;
  if (bucket) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == EN_CHANGE && id == kOpacity) {
      int v = bucket->m_color.m_opacity;
      m_opacity.GetInt(v, 0);
      bucket->m_color.m_opacity = v;
      CBaseApp *app = GetApp();
      // The opacity is stored before the colour slots are updated. A quiet pane, or a run without
      // an app, stores the value and skips the update.
      if (CAppColorSet *colours = app && !IsQuiet() ? app->GetColorSlots() : nullptr) colours->UpdateForCurrentLayer();
      return MessageHandled(result);
    }
    if (code == EN_CHANGE && id == kExpand) {
      if (IsWindowEnabled(m_expand)) m_expand.GetLength(bucket->m_flood.m_expand, 0);
      return MessageHandled(result);
    }
    if (code == BN_CLICKED) {
      int32_t *box = id == kAntiAlias ? &bucket->m_antiAlias
                     : id == kKeepAlpha ? &bucket->m_keepAlpha
                     : id == kContinuous ? &bucket->m_flood.m_pixelContinuous
                                         : nullptr;
      if (box) {
        *box = DlgItemChecked(m_hWnd, id);
        return MessageHandled(result);
      }
      if (id == kExpandUse) {
        bucket->m_flood.m_expandUse = DlgItemChecked(m_hWnd, id);
        // Refreshes the pane so that the growth edit and its option are enabled or greyed with the
        // switch.
        UpdateControls();
        return MessageHandled(result);
      }
      if (id == kExpandToDark) {
        bucket->m_flood.m_expandToDark = bucket->m_flood.m_expandToDark ? 0 : 1;
        m_toDark.SetCheck(bucket->m_flood.m_expandToDark, 1);
        return MessageHandled(result);
      }
      if (id == kDragFill) {
        // The new value is the opposite of the button's state, which UpdateControls and the next
        // line keep equal to the block.
        bucket->m_dragFill = m_dragFill.GetCheck() ? 0 : 1;
        m_dragFill.SetCheck(bucket->m_dragFill, 1);
        return MessageHandled(result);
      }
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
