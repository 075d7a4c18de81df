// The print settings: which pages at which size, rotation, separation of spreads, the paper, the
// printer, where the left and right pages (and up to four further placements each) go on the paper,
// and the output details of printing. Page files and group layers store only the document form.
#pragma once

#include <cassert>
#include <cstdint>

#include "common/string/ucstring.h"
#include "core/documents/qvoutputdetails.h"

class QVPageInfo;
class UCArchive;
class UCRegKey;

// One page's place on the paper, in millimetres.
struct QVPrintPlacement {
  int32_t enable;
  double centerX;
  double centerY;
  double width;
  double height;
};

inline constexpr int QVPRINT_PLACEMENTS = 5;  // placement 0 and four further ones per side

class QVPrintSettings {
 public:
  QVPrintSettings() { InitStruct(); }
  QVPrintSettings(const QVPrintSettings &src) = default;
  QVPrintSettings &operator=(const QVPrintSettings &src) = default;
  virtual ~QVPrintSettings();

  void InitStruct();
  void ClearPaperSettings();
  void ClearLeftData();
  void ClearRightData();
  // The equal-size setting (6) becomes 0.
  void ResetEqualSize();
  int IsPaperReduction() const;
  int IsMultiInPaper() const;

  // Placement i (0 to 4) of each side.
  QVPrintPlacement &GetLeftData(int i) {
    assert(i >= 0 && i < QVPRINT_PLACEMENTS);
    return i == 0 ? m_left0 : m_left[i - 1];
  }
  QVPrintPlacement &GetRightData(int i) {
    assert(i >= 0 && i < QVPRINT_PLACEMENTS);
    return i == 0 ? m_right0 : m_right[i - 1];
  }
  const QVPrintPlacement &GetLeftData(int i) const { return const_cast<QVPrintSettings *>(this)->GetLeftData(i); }
  const QVPrintPlacement &GetRightData(int i) const { return const_cast<QVPrintSettings *>(this)->GetRightData(i); }

  // The placements moved to the other page of the page's spread.
  void CopyLeftToRightData(const QVPageInfo *page);
  void CopyRightToLeftData(const QVPageInfo *page);

  // The document form; word is the caller's own, stored at the front. A damaged form raises
  // 0x2001000B and changes nothing.
  void ReadForDocument(UCArchive &ar, int32_t &word);
  void WriteForDocument(UCArchive &ar, int32_t &word) const;
  // Mode 0 copies every placement, 1 only the enabled ones' values; the enable flags always.
  void CopyForDocument(QVPrintSettings &target, int mode) const;
  // 1 when the document part differs; placements disabled here are not compared.
  int CompForDocument(const QVPrintSettings &other) const;

  // A missing value keeps its field.
  void RegQueryValueA(UCRegKey &key);
  void RegSetValueA(UCRegKey &key) const;

  // The host's words, stored in no form.
  uint32_t m_srcKind;     // 0 a story, 1 a page, 2 a target layer
  uint32_t m_singlePage;  // 1 when the source is one page document alone
  uint32_t m_spread;      // 1 when both pages of a spread are printed
  // 1 when the page has a selection to print; kept in memory only.
  int32_t m_selection;
  uint32_t m_outputPage;
  uint32_t m_outputSize;
  uint32_t m_rotate;
  uint32_t m_separate;
  int32_t m_separateCount;
  int32_t m_paperWidth;
  int32_t m_paperHeight;
  double m_paperResolution;
  UCString m_printerName;
  QVPrintPlacement m_left0;
  QVPrintPlacement m_right0;
  QVPrintPlacement m_left[QVPRINT_PLACEMENTS - 1];
  QVPrintPlacement m_right[QVPRINT_PLACEMENTS - 1];
  QVOutputDetails m_details;

 private:
  static double SpreadShift(const QVPageInfo *page);
};
