// How a page is turned into output when it is exported or printed: which parts take part and in which
// colour, the area and colour mode, monochrome trace and revisions, tones, layer subsets and attribute
// numbers, and the file-format plug-in settings. A plain value record: presets, the settings store,
// archive groups and copying change it; the host's output workers give the codes their meaning.
#pragma once

#include <cstdint>

#include "core/documents/qvlayerlumorasubset.h"

class QVPageInfo;
class UCArchive;
class UCRegKey;

inline constexpr int QVOUTPUT_ATTRIBUTE_COUNT = 32;

class QVOutputDetails {
 public:
  QVOutputDetails() { InitStruct(); }
  QVOutputDetails(const QVOutputDetails &src) = default;
  QVOutputDetails &operator=(const QVOutputDetails &src) = default;
  virtual ~QVOutputDetails();

  void InitStruct();
  // Presets; a null page gives dimension flag 0. Fields a preset does not name keep their values.
  void SetDefault1(const QVPageInfo *page);
  void SetDefault2(const QVPageInfo *page);
  void SetDefault3(const QVPageInfo *page);
  void SetDefault4(const QVPageInfo *page) { SetDefault3(page); }
  void SetDefaultPrint(const QVPageInfo *page);
  void SetDefaultWrite(const QVPageInfo *page);
  void SetDefaultWrite2(const QVPageInfo *page);

  // A missing value keeps its field; the subsets are read anew.
  void RegQueryValueA(UCRegKey &key);
  void RegSetValueA(UCRegKey &key) const;

  // Archive groups. Reading a damaged group raises 0x2001000B and changes nothing.
  void ReadBaseInfo(UCArchive &ar);
  void WriteBaseInfo(UCArchive &ar) const;
  void ReadPSDInfo(UCArchive &ar);
  void WritePSDInfo(UCArchive &ar) const;
  // Adds the stored entries to the subsets held.
  void ReadSubsetInfo(UCArchive &ar);
  void WriteSubsetInfo(UCArchive &ar) const;
  void ReadLumoraAttributeInfo(UCArchive &ar);
  void WriteLumoraAttributeInfo(UCArchive &ar) const;
  void ReadFPISettingsInfo(UCArchive &ar);
  void WriteFPISettingsInfo(UCArchive &ar) const;
  void ReadAll(UCArchive &ar);
  void WriteAll(UCArchive &ar) const;

  int32_t m_draft;
  int32_t m_template;
  int32_t m_finish;
  int32_t m_paper;
  int32_t m_tone;
  int32_t m_toneMono;
  int32_t m_text;
  int32_t m_tombow;
  int32_t m_edge;
  int32_t m_grid;
  int32_t m_pageNumber;
  int32_t m_storyName;
  int32_t m_nombre;
  // Colour codes 0, 1 or 2.
  uint32_t m_draftColor;
  uint32_t m_templateColor;
  uint32_t m_textColor;
  uint32_t m_otherColor;
  uint32_t m_tombowColor;
  uint32_t m_edgeColor;
  uint32_t m_gridColor;
  uint32_t m_pageNumberColor;
  uint32_t m_storyNameColor;
  uint32_t m_nombreColor;
  int32_t m_reserved24;
  uint32_t m_area;
  uint32_t m_colorMode;
  int32_t m_reserved27;
  // The page's dimension flag.
  int32_t m_dimension;
  int32_t m_monoTraceType;
  int32_t m_monoTraceThreshold;
  int32_t m_revisionBlack;
  double m_revisionBlackValue;
  int32_t m_revisionWhite;
  double m_revisionWhiteValue;
  int32_t m_revisionTrans;
  int32_t m_toneViewType;
  int32_t m_toneLineType;
  // Set by the host before output; never stored.
  double m_outputResolution;
  int32_t m_mergeLayer;
  int32_t m_useLayerSet;
  int32_t m_layerClass;
  int32_t m_outputTextLayer;
  int32_t m_reserved43;
  int32_t m_quality;
  int32_t m_tiffCmykOutput;
  int32_t m_outputLayerMask;
  int32_t m_pngAlphaOutput;
  int32_t m_useSubset;
  QVLayerLumoraSubsetArray m_subsets;
  int32_t m_useLumoraAttribute;
  // Flag i: layers of attribute number i take part.
  int32_t m_lumoraAttribute[QVOUTPUT_ATTRIBUTE_COUNT];
  // 1 stands for the older flag being set.
  uint32_t m_autoColorSetting;
  // A layered export takes the hidden layers too, shown. Never stored.
  int32_t m_outputHiddenLayer;

 private:
  void CommonPreset(const QVPageInfo *page);
  void SetColorCodes(uint32_t code);
  void ReadBase(UCArchive &ar);
  void ReadPSD(UCArchive &ar);
  void ReadSubsets(UCArchive &ar);
  void ReadAttributes(UCArchive &ar);
  void ReadFPI(UCArchive &ar);
};
