// The bucket: fills the region about the clicked point of the current raster layer with the drawing
// colour, found by the flood-fill engine over the reference layers; with drag fill, dragging on fills each
// further region of the first region's colour, all in one undo step.
#pragma once

#include <cstdint>

#include "app/tools/brushparam.h"
#include "app/tools/tool.h"

class CBucketToolParam : public CToolParam {
 public:
  explicit CBucketToolParam(const TOOLKINDINFO *descriptor);

  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override;
  int GetPaneCount() override;
  int GetPaneInfo(PANEINFO &info, int index) override;
  UCWindow *CreatePane(UCWindow *parent, int index) override;
  void AttachPane(UCWindow *dialog, int index) override;

  CFloodParam m_flood;
  CBrushColorParam m_color;
  int32_t m_antiAlias = 0;      // "BucketAntiAlias"
  int32_t m_keepAlpha = 0;      // "BucketnoChangeAlpha"
  int32_t m_dragFill = 0;       // "BucketDragFill"
  int32_t m_dragFillRead = 0;   // whether the last file held "BucketDragFill"
};

class CBucketTool : public CTool {
 public:
  static constexpr uint32_t kFillAlert = 0x408002C9u;

  CBucketTool();
  CToolParam *CreateParam() override;
  void GetIconID(CResourceID &out) override { out = CResourceID(20117, 1); }
  int GetHintText(UCString &text) override;
  int CanStart(CPageView *view) override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  // One fill at the event's page point; out receives the written rectangle in layer pixels. 1 when a
  // region was written (or the engine failed and said so).
  int Fill(const TOOL_EVENT &e, UCRect &out, uint32_t &seed, int first);
  // The colour and the engine's alpha argument of a fill into a layer of the depth.
  static void FillColour(uint32_t drawColour, int32_t opacity, int bits, int ditherRaster, uint32_t &colour,
                         int &alpha);

  CBucketToolParam *GetBucketParam() const { return dynamic_cast<CBucketToolParam *>(m_param); }
  const UCRect &GetDirtyRect() const { return m_dirty; }

 private:
  void Show(CPageView *view, QVLayer *layer, const UCRect &rect);

  TOOL_EVENT m_press{};
  UCRect m_dirty;
  uint32_t m_seed = 0xFFFFFFFFu;
};
