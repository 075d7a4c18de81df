// The magic wand and bucket engine: finds a region of a page from a seed point, or the closed areas of a
// given area, by the colours of one or more reference layers, and writes it into a target image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CDoItemSelectArea;
class CPageView;
class CSelectArea;
class QVLayer;
class QVLayerArray;
class QVPageDocument;
class UCVOffscreen;

// What the selection tools hand over for a wand restriction.
struct CSelectWandParams {
  uint32_t flags = 0;
  int32_t lengths[2] = {0, 0};
  int32_t lengthSet[2] = {0, 0};
};

class CSelectWand {
 public:
  // One bit per pixel, rows of whole bytes, the leftmost pixel in the high bit.
  struct Bitmap {
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> bits;
    void Create(int w, int h);
    bool Get(int x, int y) const { return (bits[size_t(y) * size_t(stride) + size_t(x >> 3)] >> (7 - (x & 7))) & 1; }
    void Set(int x, int y, bool on) {
      uint8_t &b = bits[size_t(y) * size_t(stride) + size_t(x >> 3)];
      const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
      b = on ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
    }
    uint8_t *Row(int y) { return bits.data() + size_t(y) * size_t(stride); }
    const uint8_t *Row(int y) const { return bits.data() + size_t(y) * size_t(stride); }
    UCRect Bounds() const;
    // The set pixels' box within r.
    UCRect Bounds(const UCRect &r) const;
    // Copies the bytes holding r's pixels from another bitmap of the same size.
    void CopyBytes(const Bitmap &from, const UCRect &r);
    void ClearBytes(const UCRect &r);
  };
  // The seed fill's stack record; 32-bit fields so that wide work rectangles fill correctly.
  struct SeedScanLine {
    int32_t row, left, right, step;
  };

  explicit CSelectWand(uint32_t flags = 0);
  CSelectWand(const CSelectWand &) = delete;
  CSelectWand &operator=(const CSelectWand &) = delete;
  virtual ~CSelectWand();

  // Gathers the references and the work rectangle; 1 when a work area remains.
  int Execute(CPageView *view, QVPageDocument *page, QVLayer *targetLayer, CSelectArea *area, UCVOffscreen *target,
              QVLayer *single);
  // Seed fill at the point (target pixels); gap and expand in pixels, margin in percent. The record, when
  // given, saves the selection under the written rectangle first. 1 when a region was written.
  int FillAt(const UCPoint &point, uint32_t colour, int closeGap, double margin, int expand, int alpha, UCRect &out,
             CSelectArea *area, CDoItemSelectArea *record);
  int PickColor(const UCPoint &point, uint32_t &colour);
  // The closed areas inside the area image (null: everywhere) within rect (target pixels).
  int FillArea(UCVOffscreen *areaImage, const UCRect &rect, uint32_t colour, int closeGap, double margin, int expand,
               int alpha, UCRect &out);

  // Writes the closed areas inside the area image (null: everywhere) within rect whose box is at most
  // largest pixels wide and high; their box centres (target pixels) are appended to the list when given.
  int FillSmallAreas(UCVOffscreen *areaImage, const UCRect &rect, uint32_t colour, int largest, UCRect &out,
                     std::vector<UCPoint> *centres);

  const std::vector<QVLayer *> &GetReferences() const { return m_references; }
  int GetReferenceDepth() const;
  const UCRect &GetWorkRect() const { return m_work; }
  int IsTargetTone() const { return m_targetIsTone; }

 private:
  QVLayer *FrameFolder(CPageView *view, QVPageDocument *page, QVLayerArray *array) const;
  int PrepareBlockAt(int x, int y);
  void RenderReference(const UCRect &rect);
  void SampleSeedColor(const UCPoint &point);
  void BuildWallMap(const UCRect &rect);
  void ApplyMasks(const UCRect &rect);
  // Fills where the wall bit equals wallValue. With a limit, meeting its border or an unprepared block
  // answers 0.
  int SeedFill(Bitmap &region, const Bitmap &walls, UCPoint seed, int wallValue, int lazy, UCRect &out,
               int64_t *count, const UCRect *limit = nullptr);
  int SelectAllSimilar(const UCPoint &seed, UCRect &out);
  void PrepareAll();
  int FillFromAreaEdge(const Bitmap &area, UCRect &out);
  int FillClosedAreas(const Bitmap &area, UCRect &out, int closeGaps);
  int BeginArea(UCVOffscreen *areaImage, const UCRect &rect, Bitmap &area);
  void FindClosedAreas(const Bitmap &area);
  int KeepSmallAreas(const Bitmap &area, int largest, std::vector<UCPoint> *centres, UCRect &out);
  void InvertRegion();
  int FillClosingGaps(const UCPoint &seed, int soak, UCRect &out);
  void BuildGapMap(Bitmap &gap, const UCRect &rect);
  void SealGaps(const UCPoint &seed, UCRect &a);
  int FindGapSegments(UCRect &rect, std::vector<UCPoint> &segments);
  int TraceContourStep(UCPoint &point, int &direction, int clockwise, int &touch) const;
  void SoakRuns(Bitmap &output, int run, const UCRect &rect);
  void ErodeNearContacts(int rounds, int radius, const UCRect &rect);
  void AbsorbPockets(UCRect &out);
  void ExpandRegion(UCRect &rect, int towardsDark);
  void GrowRegion(const Bitmap &source, Bitmap &target, int e, UCRect &rect);
  void ExpandToDark(Bitmap &grown, int e, UCRect &rect);
  int IsNotLighter(const UCPoint &candidate, const UCPoint &neighbour, int plateau);
  void BuildCoverage(const Bitmap &grown, const UCRect &rect);
  void WriteResult(const UCRect &rect, uint32_t colour, int alpha);
  void WritePlain(const UCRect &rect, uint32_t colour, int alpha);
  void WriteSmoothRegion(const UCRect &rect, uint32_t colour);
  int EdgeCoverage(int inner, int threshold, int level);
  uint32_t ReferencePixel(int x, int y);
  void Reset();

  uint32_t m_flags;
  UCVOffscreen *m_reference = nullptr;
  UCVOffscreen *m_target = nullptr;
  QVLayer *m_targetLayer = nullptr;
  UCPoint m_offset;
  UCVOffscreen *m_selection = nullptr;
  UCPoint m_selectionOffset;
  Bitmap m_region, m_walls;
  Bitmap m_gap;  // thickened walls, kept for all the starts of one run
  int m_gapReady = 0;
  UCPoint m_origin;
  UCVOffscreen *m_coverage = nullptr;
  UCVOffscreen *m_merged = nullptr;
  UCVOffscreen *m_centre = nullptr;  // 1 bit: centre lines of vector references
  int m_centreLines = 0;
  CPageView *m_view = nullptr;
  std::vector<QVLayer *> m_references;
  std::vector<uint32_t> m_blockStates;
  UCRect m_work, m_page;
  int m_hasReverse = 0;
  int m_targetIsTone = 0;
  int m_depth = 0;
  uint32_t m_seedColour = 0;
  int m_seedLevel = 0;
  int m_seedSampled = 0;
  UCPoint m_seed;
  int m_erase = 0;
  int m_closeGap = 0;
  int m_margin = 0;
  int m_expand = 0;
  int m_outsideFillable = 0;
  uint32_t m_kindOverride = 0;
  std::vector<SeedScanLine> m_stack;
};
