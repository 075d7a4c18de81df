// The geometry of a page as a value: canvas size and resolution, single page or two-page spread, the
// finish frame (tombow) with its bleed (the tombow ditch), the inner frame (edge) with its offset, the
// paper preset, the unit shown to the user and the page-mode word. Lengths keep the unit they were given
// in; computations are in millimetres unless a member says otherwise.
//
// Sections of qvpageinfo.cpp: resolutions, sizes and presets, margins, stored forms, texts and files.
// Rectangles for output and the preview are in qvpageinfopos.cpp.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

class UCArchive;
class UCFilePath;
class UCGdi;
class UCRegKey;

// Page-mode bits.
enum : uint32_t {
  QVPAGEMODE_EDGE_BY_SIZE = 0x01,
  QVPAGEMODE_EDGE_BY_MARGIN = 0x02,
  QVPAGEMODE_LEFT_PAGE = 0x04,
  QVPAGEMODE_RIGHT_PAGE = 0x08,
  QVPAGEMODE_BITS_2 = 0x10,
  QVPAGEMODE_BITS_8 = 0x20,
  QVPAGEMODE_BITS_32 = 0x40,
  QVPAGEMODE_BITS_MASK = 0x70,
};

// Paper presets; 9 is recognised by CalcPaperType only.
enum : int32_t {
  QVPAPER_CUSTOM = 0,
  QVPAPER_A4 = 1,
  QVPAPER_A5 = 2,
  QVPAPER_A6 = 3,
  QVPAPER_B4 = 4,
  QVPAPER_B5 = 5,
  QVPAPER_B6 = 6,
  QVPAPER_POSTCARD = 7,
  QVPAPER_A3 = 8,
  QVPAPER_329X483 = 9,
};

class QVPageInfo {
 public:
  // A4 portrait, 600 pixels per inch, a single page.
  QVPageInfo();
  QVPageInfo(const QVPageInfo &src) = default;
  QVPageInfo &operator=(const QVPageInfo &src) = default;
  virtual ~QVPageInfo();
  // Reads when the archive is loading, else writes.
  virtual void Serialize(UCArchive &ar);
  void CopyMembers(const QVPageInfo &src) { *this = src; }

  double GetBaseResolution() const { return m_baseResolution; }
  // Also derives the offset resolution and the three reduced ones.
  void SetBaseResolution(double resolution);
  double GetOffsetResolution() const { return m_offsetResolution; }
  double GetLowResolution() const { return m_lowResolution; }
  double GetLowerResolution() const { return m_lowerResolution; }
  double GetLowestResolution() const { return m_lowestResolution; }

  // 1 a single page, 0 a two-page spread.
  int32_t GetStructure() const { return m_structure; }
  // With adjust, the width is halved (to single) or doubled (to a spread) in the page's unit.
  void SetStructure(int32_t structure, int adjust);
  int GetPageCount() const { return m_structure == 0 ? 2 : 1; }

  int IsTombowMerge() const { return m_tombowMerge != 0; }
  int32_t GetTombowMergeSwitch() const { return m_tombowMerge; }
  const UCLength &GetTombowMerge() const { return m_tombowMergeDitch; }
  // 1 and the merge ditch in mm when merging, else 0 and 0.
  int GetTombowMerge(double &mm) const;
  void SetTombowMerge(int32_t merge, const UCLength &ditch);

  UCLength GetWidth() const { return m_width; }
  UCLength GetHeight() const { return m_height; }
  UCLength GetPaperHeight() const { return m_height; }
  // The width of one page: half the width of a spread.
  UCLength GetPaperWidth() const;
  // Custom paper, oriented by the sides.
  void SetPageSize(const UCLength &width, const UCLength &height);
  void SetWidth(const UCLength &width) { SetPageSize(width, m_height); }
  void SetHeight(const UCLength &height) { SetPageSize(m_width, height); }
  int GetWidthAsPixel() const { return m_width.GetAsPixel(m_baseResolution); }
  int GetHeightAsPixel() const { return m_height.GetAsPixel(m_baseResolution); }
  UCSize GetBaseSize() const { return UCSize(GetWidthAsPixel(), GetHeightAsPixel()); }

  int32_t GetPaperType() const { return m_paperType; }
  int32_t GetOrientation() const { return m_orientation; }
  // Types 1 to 8 set the paper, both frames and the ditch (orientation 1 swaps the paper's sides only).
  void SetPaperType(int32_t type, int32_t orientation);
  // The preset whose paper matches the page within 1 mm, else 0.
  int32_t CalcPaperType() const;

  // With dimension disabled the frames collapse to the paper and the ditch is 0 mm.
  UCLength GetTombowWidth() const;
  UCLength GetTombowHeight() const;
  UCLength GetTombowDitch() const;
  UCLength GetEdgeWidth() const;
  UCLength GetEdgeHeight() const;
  // The finish frame with the bleed on both sides.
  UCLength GetOutTombowWidth() const;
  UCLength GetOutTombowHeight() const;
  void SetTombowWidth(const UCLength &v) { m_tombowWidth = v; }
  void SetTombowHeight(const UCLength &v) { m_tombowHeight = v; }
  void SetTombowDitch(const UCLength &v) { m_tombowDitch = v; }
  void SetEdgeWidth(const UCLength &v) { m_edgeWidth = v; }
  void SetEdgeHeight(const UCLength &v) { m_edgeHeight = v; }
  UCLength GetEdgeOffsetX() const { return m_edgeOffsetX; }
  UCLength GetEdgeOffsetY() const { return m_edgeOffsetY; }
  void SetEdgeOffsetX(const UCLength &v) { m_edgeOffsetX = v; }
  void SetEdgeOffsetY(const UCLength &v) { m_edgeOffsetY = v; }
  // Fits both frames to the paper (5 mm ditch); the offsets stay.
  void SetAlignPageSize();
  // Snaps lengths within 0.3 mm of a preset size to that size.
  void ConvertLength();

  // Distances between the finish frame and the inner frame, in the page's unit.
  UCLength GetHeadMargin() const;
  UCLength GetTailMargin() const;
  UCLength GetInnerMargin() const;
  UCLength GetOuterMargin() const;
  // Each keeps the opposite margin.
  void SetHeadMargin(const UCLength &margin);
  void SetTailMargin(const UCLength &margin);
  void SetOuterMargin(const UCLength &margin);
  void SetInnerMargin(const UCLength &margin);

  uint32_t GetPageMode() const { return m_pageMode; }
  void SetPageMode(uint32_t mode) { m_pageMode = mode; }
  void ModifyPageMode(uint32_t mask, uint32_t bits) { m_pageMode = bits | (m_pageMode & ~mask); }
  int IsLeftPage() const { return (m_pageMode & QVPAGEMODE_LEFT_PAGE) != 0; }
  int IsRightPage() const { return (m_pageMode & QVPAGEMODE_RIGHT_PAGE) != 0; }
  void SetLeftPage() { ModifyPageMode(QVPAGEMODE_LEFT_PAGE | QVPAGEMODE_RIGHT_PAGE, QVPAGEMODE_LEFT_PAGE); }
  void SetRightPage() { ModifyPageMode(QVPAGEMODE_LEFT_PAGE | QVPAGEMODE_RIGHT_PAGE, QVPAGEMODE_RIGHT_PAGE); }

  int IsEnableDimension() const { return m_enableDimension != 0; }
  void EnableDimension(int32_t enable) { m_enableDimension = enable; }
  int32_t GetUnit() const { return m_unit; }
  void SetUnit(int32_t unit) { m_unit = unit; }
  void GetName(UCString &out) const { out = m_name; }
  void SetName(const UCString &name) { m_name = name; }
  void GetMemo(UCString &out) const { out = m_memo; }
  void SetMemo(const UCString &memo) { m_memo = memo; }

  // Output rectangles in pixels of an output scaled by percent; side 0 the left page, 1 the right one,
  // any other value both. An absent half gets flag 0 and an empty rectangle.
  void GetFinishPos(double percent, int side, int finishOnly, int withDitch, int &leftOn, UCRect &left,
                    int &rightOn, UCRect &right) const;
  // The finish frame with a fixed 5 mm around it.
  void GetFinishPosForNCP(double percent, int side, int &leftOn, UCRect &left, int &rightOn, UCRect &right) const;
  // The inner frame's size centred on each finish frame.
  void GetEdgePos(double percent, int side, int &leftOn, UCRect &left, int &rightOn, UCRect &right) const;

  // The page fitted into box and centred.
  void CalcPreviewRect(UCRect &out, const RECT &box) const;
  // The page, its crop marks and its inner frame as a small picture.
  void DrawGDI(UCGdi &gdi, const RECT &box, int fill) const;

  // kind 0 the page size, 1 the finish frame, 2 the inner frame, 3 the ditch, in the page's unit.
  void FormatString(UCString &out, int kind) const;
  // The page sizes of both, taken as single pages, within 1 mm.
  int IsEqualSize(const QVPageInfo &other) const;
  static int IsEqualLength(const UCLength &a, const UCLength &b, double resolution, double toleranceMM);
  // The first visible ".qpg" file of a page folder.
  static int GetPageFileFromFolder(UCFilePath &out, const UCFilePath &folder);

  // Archive form: one section; fields missing at its end keep the values held before. A damaged form
  // raises 0x2001000B and changes nothing.
  void Read(UCArchive &ar);
  void Write(UCArchive &ar) const;
  // Whether the base resolution lies within the limits below, the structure and the unit are known ones,
  // every length has a size in millimetres and at most kMostPixels pixels at the base resolution, and the
  // page is a pixel or more each way: what Read takes as a geometry.
  bool IsSound() const;
  static constexpr double kLeastResolution = 1, kMostResolution = 100000;
  static constexpr double kMostPixels = 1 << 18;
  // Settings-store form under the names "PageBaseResolution" to "PageMode"; missing values keep theirs,
  // and stored values that together give no page (IsSound) are all left unread.
  void RegQueryValueA(UCRegKey &key);
  void RegSetValueA(UCRegKey &key) const;

 private:
  void QueryValues(UCRegKey &key);
  double InUnit(const UCLength &length) const;
  UCLength FromUnit(double value) const;
  UCLength Millimetres(double mm) const { return UCLength(mm, 2, m_baseResolution); }
  int ScaledPixels(const UCLength &length, double percent) const;

  double m_baseResolution = 600;
  double m_offsetResolution = 1200;
  double m_lowResolution = 600;
  double m_lowerResolution = 300;
  double m_lowestResolution = 150;
  int32_t m_structure = 1;
  int32_t m_tombowMerge = 0;
  UCLength m_tombowMergeDitch;
  UCLength m_width;
  UCLength m_height;
  int32_t m_paperType = QVPAPER_A4;
  int32_t m_orientation = 0;
  UCLength m_tombowWidth;
  UCLength m_tombowHeight;
  UCLength m_tombowDitch;
  UCLength m_edgeWidth;
  UCLength m_edgeHeight;
  UCLength m_edgeOffsetX;
  UCLength m_edgeOffsetY;
  uint32_t m_pageMode = 0x15;
  int32_t m_enableDimension = 1;
  int32_t m_unit;
  UCString m_name;
  UCString m_memo;
};
