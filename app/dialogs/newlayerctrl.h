// The pane that describes a layer to be made: kind, name, resolution, bit count, printability and, for a
// picture brought into a raster layer, the conversion to fewer bits. Its hosts embed it as a child dialog;
// it also owns the mapping between the kinds a person chooses and the kind words that make layers.
#pragma once

#include <cstdint>
#include <vector>

#include "app/controls/flatbutton.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

class QVPageDocument;
class QVPageView;
class UCFilePath;

// What the host is doing.
enum : int16_t {
  NEWLAYER_CONTEXT_NEW = 0,
  NEWLAYER_CONTEXT_READ_IMAGE = 1,
  NEWLAYER_CONTEXT_MERGE_RASTER = 2,
  NEWLAYER_CONTEXT_MERGE_SELECT = 3,
  NEWLAYER_CONTEXT_MERGE_RULER = 4,
  NEWLAYER_CONTEXT_CHANGE = 5,
  NEWLAYER_CONTEXT_CHANGE_KEEP = 6,  // the source must stay
  NEWLAYER_CONTEXT_IMPORT = 8,
};

// The pane's notification codes, in the high word of WM_COMMAND.
enum : WORD {
  NEWLAYER_NOTIFY_KIND = 2,
  NEWLAYER_NOTIFY_BITCOUNT = 3,
  NEWLAYER_NOTIFY_RESOLUTION = 4,
  NEWLAYER_NOTIFY_TRACE = 5,
  NEWLAYER_NOTIFY_TRACE2 = 6,
  NEWLAYER_NOTIFY_PRINTABILITY = 7,
  NEWLAYER_NOTIFY_THRESHOLD = 8,
  NEWLAYER_NOTIFY_NAME = 9,
};

class CWNewLayerCtrl : public UCWDialogImplT<UCWindow> {
 public:
  // The host calls Init before the window opens.
  explicit CWNewLayerCtrl(QVPageView *host);
  CWNewLayerCtrl(QVPageView *host, const UCLength &width, const UCLength &height, int32_t bitCountHint,
                 double pageResolution, int16_t context, int32_t mode, double sourceResolution);
  ~CWNewLayerCtrl() override;

  int GetTemplateID() override { return m_context == NEWLAYER_CONTEXT_READ_IMAGE ? 1199 : 1014; }
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  virtual void FreeComboData();
  // 0 while a separator is chosen.
  virtual int Accept();
  virtual void EnableControls(int enable);

  void Init(const UCLength &width, const UCLength &height, int32_t bitCountHint, double pageResolution,
            int16_t context, int32_t mode);
  // Any other kind gives 0.
  static uint32_t GetLayerKindToType(int layerKind);
  // Any other kind word gives the raster kind.
  static int GetTypeToLayerKind(uint32_t kindWord);
  // The kinds offered for a context and mode; 0 entries are separators. currentKindWord: the kind word of
  // the host's current layer (0 for none).
  static std::vector<int> OfferedKinds(int16_t context, int32_t mode, uint32_t currentKindWord);
  // The settings value that remembers the kind word; null for none.
  static const char *KindValueName(int16_t context, int32_t mode);
  void SetLayerType(uint32_t kindWord);
  int GetKindIndex(int layerKind) const;
  int SkipSeparator(int index) const;
  int GetResolutionIndex(double resolution) const;
  int GetBitCountIndex(int bitCount) const;
  void OnKindChange(int index, int usePresets);
  void ReadControls();
  int GetThreshold();
  void EnableAll(int enable);

  int LoadSettings();
  void SaveSettings() const;

  QVPageView *m_host;
  UCLength m_width, m_height;
  int32_t m_bitCountHint = -1;
  double m_pageResolution = 600;
  int16_t m_context = 0;
  int32_t m_mode = 0;
  double m_sourceResolution = 600;
  std::vector<int> m_kinds;
  int m_layerKind = 0;
  uint32_t m_kindWord = 0;
  double m_resolution = 600;
  int32_t m_bitCount = 1;
  int32_t m_printability = 0;
  UCString m_name;
  int32_t m_threshold = 127;
  int32_t m_traceType = 3;
  int32_t m_traceType2 = 100;
  UCString m_autoName;
  int32_t m_nameFollows = 0;
  int32_t m_keepValues = 0;
  int32_t m_notify = 0;
  UCLength m_maxLineWidth{2, 2, 600};
  int32_t m_samplingLevel = 4;
  int32_t m_vectorizeWhite = 0;
  int32_t m_checkLineEdge = 0;
  int32_t m_useSHD = 0;
  double m_shdResolution = 600;
  int32_t m_shdThreshold = 0;
  int32_t m_shdThresholdSize = 128;
  // Where the settings live; null keeps them only for the run.
  const UCFilePath *m_settingsRoot;

 private:
  void Notify(WORD code);
  void Fill(int id, int layerKind, int usePresets);
  void ApplyConversionRules();
  void ApplySHDRule();
  int SHDCounts() const;
  QVPageDocument *Page() const;

  UCWEdit m_thresholdEdit;
  UCWPopupSlider m_slider;
  UCWFlatButton m_sliderButton;
  std::vector<HWND> m_disabled;
  int32_t m_filling = 0;
};

// What the layer commands give the new-layer dialog from a record and take back from it.
struct NEWLAYERDLG_VALUES {
  int32_t bitCount = -1;
  double resolution = 600.0;
  uint32_t layerKind = 0;
  uint32_t kindWord = 0;
  UCString name;
  int32_t draft = 0;  // the sketch printability
  int32_t threshold = 127;
  uint32_t monoTraceType = 3;
  int32_t leaveLayer = 0;
  UCLength maxLineWidth{2, 2};
  int32_t samplingLevel = 4;
  int32_t vectorizeWhite = 0;
  int32_t checkLineEdge = 0;
  int32_t useSHD = 0;
  double shdResolution = 600.0;
  int32_t shdThreshold = 0;
  int32_t shdThresholdSize = 128;
};

// The values from a merge or type-change record's settings, which name their fields alike.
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

// What the new-layer dialog is given.
struct NEWLAYERPARAM {
  QVPageView *host = nullptr;
  UCLength width{0, 2}, height{0, 2};
  int32_t bitCountHint = -1;
  double pageResolution = 600;
  int16_t context = NEWLAYER_CONTEXT_NEW;
  int32_t mode = 0;
  double sourceResolution = 0;
};

class CWNewLayerDlg : public UCWDialogImplT<UCWindow> {
 public:
  explicit CWNewLayerDlg(const NEWLAYERPARAM &param);
  int GetTemplateID() override { return 314; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // A recorded step's values, kept by the pane as given.
  void Preset(const NEWLAYERDLG_VALUES &values);
  // The name offered in place of the kind's preset name.
  void SetInitialName(const UCString &name) { m_pane.m_name = name; }
  // After OK.
  NEWLAYERDLG_VALUES Values() const;
  int32_t GetLeaveLayer() const { return m_keepSource; }
  // The merges' contexts, and the setting each context remembers its keep choice under.
  static bool IsMergeContext(int context);
  static const char *KeepValueName(int context);

  CWNewLayerCtrl m_pane;
  int32_t m_keepSource = 1;
  // Where the keep choices live; null remembers nothing.
  const UCFilePath *m_settingsRoot;

 private:
  int16_t m_context;
  int32_t m_rememberedKeep = 1;
};
