// The export-size settings: the unit, zoom or destination size and resolution a page is written at,
// the size of the source page and its crop-mark area, and the output details of the export.
#pragma once

#include <cstdint>

#include "common/length/uclength.h"
#include "core/documents/qvoutputdetails.h"

class QVPageInfo;
class UCArchive;
class UCRegKey;

class QVWriteSettings {
 public:
  QVWriteSettings() { InitStruct(); }
  QVWriteSettings(const QVWriteSettings &src) = default;
  QVWriteSettings &operator=(const QVWriteSettings &src) = default;
  virtual ~QVWriteSettings();

  void InitStruct();
  // The source sizes from the page; crop-mark sizes in centimetres.
  void SetSrcSize(const QVPageInfo *page);

  // Missing values keep theirs, with the defaults below for the size values.
  void RegQueryValueA(UCRegKey &key);
  void RegSetValueA(UCRegKey &key) const;
  // One section; each works only in its own direction but always opens and closes the section.
  // A damaged form raises 0x2001000B and changes nothing.
  void ReadForSettings(UCArchive &ar);
  void WriteForSettings(UCArchive &ar) const;

  // The host's words; the selection flag and word 4 travel in the archive form.
  uint32_t m_srcKind;     // 0 a story, 1 a page
  uint32_t m_singlePage;  // 1 when the source is one page document alone
  int32_t m_selection;    // 1 when the page's selection limits the output
  uint32_t m_hostWord4;
  uint32_t m_globalUnit;
  double m_zoom;  // percent
  uint32_t m_sizeBase;
  UCLength m_dstWidth;
  UCLength m_dstHeight;
  double m_dstResolution;
  UCLength m_srcWidth;
  UCLength m_srcHeight;
  // The crop-mark area with both ditches.
  UCLength m_srcTombowAreaWidth;
  UCLength m_srcTombowAreaHeight;
  UCLength m_srcTombowWidth;
  UCLength m_srcTombowHeight;
  // The selection's size in pixels at the page resolution, else the destination size.
  UCLength m_cropWidth;
  UCLength m_cropHeight;
  double m_srcResolution;
  QVOutputDetails m_details;
};
