// The new-layer and simple tone dialogs in their least form: plain templates holding the values the
// layer commands read.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "app/dialogs/modalloopdlg.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

class CPageDocHandler;
class QVLayer;
class QVPageView;

// What the new-layer dialog asks and answers.
struct NEWLAYERDLG_VALUES {
  int32_t bitCount = -1;
  double resolution = 600.0;
  uint32_t layerKind = 0;
  uint32_t kindWord = 0;
  UCString name;
  int32_t draft = 0;
  int32_t threshold = 127;
  uint32_t monoTraceType = 3;
  // The merge and type-change modes: "NewLayerLeaveLayer", the tracing of a vector result and the
  // threshold conversion of 1- and 2-bit results.
  int32_t leaveLayer = 0;
  UCLength maxLineWidth{2, 2};
  int32_t samplingLevel = 4;
  int32_t vectorizeWhite = 0;
  int32_t checkLineEdge = 0;
  int32_t useSHD = 0;
  double shdResolution = 600.0;
  int32_t shdThreshold = 0;
  int32_t shdThresholdSize = 127;
};

// The dialog's values from a merge or type-change record's settings, which name their fields alike.
template <class Settings>
NEWLAYERDLG_VALUES NewLayerValuesOf(const Settings &s, int32_t leaveLayer) {
  NEWLAYERDLG_VALUES v;
  v.bitCount = s.bitCount;
  v.resolution = s.resolution;
  v.layerKind = static_cast<uint32_t>(s.layerKind);
  v.kindWord = s.kindWord;
  v.name = s.name;
  v.draft = s.draft;
  v.threshold = s.threshold;
  v.monoTraceType = s.monoTraceType;
  v.leaveLayer = leaveLayer;
  v.maxLineWidth = s.vectorize.maxLineWidth;
  v.samplingLevel = s.vectorize.samplingLevel;
  v.vectorizeWhite = s.vectorize.vectorizeWhite;
  v.checkLineEdge = s.vectorize.checkLineEdge;
  return v;
}

// Modes of the merge and type-change commands, given to the conversion constructor (5 and 6 mean other
// categories to the creation commands).
enum : int32_t {
  NEWLAYERDLG_MERGE_RASTER = 2,
  NEWLAYERDLG_MERGE_SELECT = 3,
  NEWLAYERDLG_MERGE_RULER = 4,
  NEWLAYERDLG_TYPE_CHANGE = 5,
  NEWLAYERDLG_TYPE_CHANGE_KEEP = 6,  // the source must stay
};

class CWNewLayerDlg : public UCWDialogImplT<UCWindow> {
 public:
  // defaultBitCount -1: the kind's preset; mode: the category the kinds are offered from.
  CWNewLayerDlg(QVPageView *view, const UCLength &width, const UCLength &height, int32_t defaultBitCount,
                double pageResolution, int32_t mode);
  // The merge and type-change modes; a layer resolution above 0 is offered first.
  CWNewLayerDlg(QVPageView *view, const UCLength &width, const UCLength &height, int32_t defaultBitCount,
                double pageResolution, int32_t mode, int32_t flag, double layerResolution);
  int GetTemplateID() override { return 2460; }
  int DataToControls() override;
  int ValidateControls() override;

  // Fills the dialog from a record's values before it runs.
  void Preset(const NEWLAYERDLG_VALUES &values);
  // The name offered in place of the kind's preset name.
  void SetInitialName(const UCString &name) { m_initialName = name; }
  // The kind word of a dialog kind; 0 for a kind the dialog does not offer.
  static uint32_t GetLayerKindToType(uint32_t layerKind);
  // Whether the category mode offers the kind.
  static int IsOffered(int32_t mode, uint32_t layerKind);
  // The same for the merge and type-change modes.
  static int IsOfferedToConvert(int32_t mode, uint32_t layerKind);
  int Offers(uint32_t layerKind) const {
    return m_typeChange ? IsOfferedToConvert(m_mode, layerKind) : IsOffered(m_mode, layerKind);
  }
  // The kept-layer answer: always 1 in mode 6 of the type change, else the check box.
  int32_t GetLeaveLayer() const;

  NEWLAYERDLG_VALUES m_values;
  int32_t m_mode;

 private:
  QVPageView *m_view;
  UCLength m_width, m_height;
  double m_pageResolution;
  int m_preset = 0;
  int m_typeChange = 0;
  UCString m_initialName;
};
