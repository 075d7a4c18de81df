// Every user preference of the main program, kept in the settings section "PrefInfo": created with its
// defaults, loaded, pushed into the core library, edited page by page through a copy and saved.
#pragma once

#include <cstdint>

#include "common/length/uclength.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpageinfo.h"
#include "platform/ulw/ulwtypes.h"

class CUserEnvironment;
class QVLayer;
class UCRegKey;

inline constexpr int PREF_SCALE_STEPS = 30;
inline constexpr int PREF_CURSOR_GROUPS = 13;
inline constexpr int PREF_PRESSURE_POINTS = 8;

// The cursor group of a tool kind id, -1 for a tool without one.
int GetToolCursorGroup(uint32_t toolKind);

class CAppPreference {
 public:
  // One named value of the table: its dialog page, key and the member that holds it.
  struct Field {
    int page;
    const char *key;
    int32_t CAppPreference::*i;
    uint32_t CAppPreference::*u;
    double CAppPreference::*d;
    UCString CAppPreference::*s;
    UCFilePath CAppPreference::*p;
    UCLength CAppPreference::*l;
  };
  static const Field *GetFields(int &count);

  // The environment gives the work and profile folders of the defaults; none leaves them empty.
  explicit CAppPreference(const CUserEnvironment *environment = nullptr);
  CAppPreference(const CAppPreference &src);
  CAppPreference &operator=(const CAppPreference &src);
  virtual ~CAppPreference();

  void SetDefaults();
  int Load(const char *keyPath = nullptr);
  int Save(const char *keyPath = nullptr) const;
  void CopyFrom(const CAppPreference &other, int page);
  void PushToCore(QVMain &core) const;

  void GetLayerProperty(_LAYER_PROP &out, int layerKind) const;
  void SetLayerProperty(const _LAYER_PROP &prop, int layerKind);
  double GetThumbnailDPI() const { return m_otherThumbnailDPIIndex == 0 ? 75.0 : 37.5; }
  UCFilePath GetCMYKProfilePath() const;
  UCFilePath GetRGBProfilePath() const;
  SIZE GetLayerThumbnailSize(const QVLayer *layer) const;
  // (0, 0) and -1 for a tool without a cursor group.
  int GetToolCursor(uint32_t toolKind, int32_t &type, int32_t &direction) const;
  static int GetCursorTypeChoices(int group, int32_t *types);
  // The cursor resource of a cursor type in a direction (0-7, else 0); 0 for a type without one.
  static int GetCursorResource(int32_t type, int32_t direction);
  static constexpr int kCursorListCount = 9;
  static int32_t GetCursorListCode(int index);
  static int32_t GetCursorListText(int index);
  // Whether the last load found a stored pressure curve (program-wide).
  static int IsPressureCurveFound();

  const QVLayerPropertyArray &GetLayerProperties() const { return m_layerProperties; }
  const int32_t *GetScaleSteps() const { return m_scaleSteps; }
  int32_t GetScaleStep(int i) const { return m_scaleSteps[i]; }
  void SetScaleStep(int i, int32_t v) { m_scaleSteps[i] = v; }

  // Page 3: memory.
  int32_t m_memoryFolderSetting;
  UCFilePath m_memoryFolderPath;
  int32_t m_memoryAllocateProcess;
  int32_t m_memoryAllocatePercent;
  // Page 2: stories and the new story.
  int32_t m_storyLaunchProcess;
  int32_t m_storyAutoSave;
  int32_t m_storyAutoCreateNewPage;
  int32_t m_storyDClickNewWindow;
  int32_t m_otherThumbnailDPIIndex;
  int32_t m_storyThumbnailViewMode;
  int32_t m_storyNewStructure;
  UCFilePath m_storyNewPageTemplatePath;
  UCString m_storyNewTitle;
  UCString m_storyNewNombreFont;
  UCString m_storyNewNombreLeft;
  UCString m_storyNewNombreRight;
  int32_t m_storyNewEnding;
  int32_t m_storyNewStart;
  int32_t m_storyNewPageCount;
  int32_t m_storyNewViewNombre;
  int32_t m_storyNewStartNumber;
  int32_t m_storyNewResetNombre;
  int32_t m_storyNewResetInfo;
  uint32_t m_storyNewTitlePos;
  uint32_t m_storyNewAuthorPos;
  uint32_t m_storyNewNumberPos;
  uint32_t m_storyNewNombrePos;
  uint32_t m_storyNewReset;
  double m_storyNewNombreFontSize;
  QVPageInfo m_newPageInfo;
  // Page 4: page display, undo, frames.
  int32_t m_pageQualityType;
  int32_t m_pageTransparenceArea;
  uint32_t m_pageTransparenceColor;
  int32_t m_pageUseTransformPreview;
  int32_t m_pagePageViewLink;
  uint32_t m_pageTransformGuideColor;
  int32_t m_pageTransformGuideWidth;
  UCLength m_pageVertLayerMoveLength;
  UCLength m_pageHorzLayerMoveLength;
  double m_undoTime;
  int32_t m_undoCount;
  uint32_t m_frameColor;
  uint32_t m_textFrameColor;
  uint32_t m_3DFrameColor;
  int32_t m_showTextGuide;
  int32_t m_showTextFrameGuide;
  int32_t m_rulerFrameLineFillWhite;
  // Page 5: cursors.
  int32_t m_cursorType[PREF_CURSOR_GROUPS];
  int32_t m_cursorDirection[PREF_CURSOR_GROUPS];
  // Page 6: view scales.
  int32_t m_scaleAngleDegreeStepV2;
  double m_scaleAnglePrintScaleView;
  int32_t m_scaleViewScaleOriginCursor;
  // Page 7: rulers.
  UCLength m_rulerVertMoveLength;
  UCLength m_rulerHorzMoveLength;
  double m_rulerRotateDegree;
  double m_rulerZoom;
  int32_t m_rulerShowRulerDivision;
  uint32_t m_pageCurrentRulerColor;
  int32_t m_rulerEnableCancelVanish;
  int32_t m_rulerSnapEraser;
  // Page 8: frame lines.
  uint32_t m_rulerFrameLineColor;
  int32_t m_rulerTransparency;
  UCLength m_rulerFrameLineWidth;
  UCLength m_rulerHorzSetLength;
  UCLength m_rulerVertSetLength;
  UCLength m_rulerFrameMarginLength;
  // Page 9: the layer palette (and the layer presets).
  int32_t m_layerPaletteShowProperty;
  int32_t m_layerPaletteLClickPopup;
  int32_t m_layerPaletteToneTextCurrent;
  int32_t m_layerPaletteUseDocBitCount;
  int32_t m_layerPaletteThumbnailMode;
  // Page 10: tools (and the pressure curve).
  int32_t m_toolAlign;
  int32_t m_pageAutoScroll;
  int32_t m_pageHandToolWholeSizeView;
  int32_t m_toolFrickerReduction;
  int32_t m_toolScratchy;
  int32_t m_toolShift;
  int32_t m_toolSpecialOPCenter;
  int32_t m_toolUseDither;
  int32_t m_toolShiftMS;
  double m_toolSpecialOPRadian;
  POINT m_pressurePoints[PREF_PRESSURE_POINTS];
  int32_t m_pressurePointCount;
  // Page 11: printing.
  int32_t m_printSleep;
  int32_t m_printLowMemory;
  int32_t m_printLowMemory2;
  int32_t m_printCopiesByDriver;
  int32_t m_printUseGWorld;
  int32_t m_otherTwainCloseOnNative;
  int32_t m_printUseThreadCount;
  // Page 12: the tablet.
  int32_t m_tabletUseWintab;
  int32_t m_tabletUseTabletPC;
  int32_t m_tabletGetMousePos;
  int32_t m_tabletPadmoteCalibration;
  // Page 13: the user data folder for the next start.
  UCFilePath m_userDataFolder;
  // Page 14: everything else.
  int32_t m_otherTextUnit;
  uint32_t m_otherSelectedItemColor;
  int32_t m_otherGlobalLengthUnit;
  int32_t m_otherToolSetRightAlign;
  int32_t m_otherPropertyOpenAlign;
  UCString m_iccProfCMYKProfName;
  UCString m_iccProfRGBProfName;
  int32_t m_iccProfRenderingIntent;
  int32_t m_otherShowDynamicHelp;
  int32_t m_otherShowMovieGuide;
  int32_t m_otherSaveViewPref;
  int32_t m_otherAutoIMEON;
  int32_t m_otherIMEInlineOFF;
  int32_t m_otherIMEEditControll;
  int32_t m_introductionMode;
  UCString m_introductionServerDate;
  int64_t m_introductionLastTime;  // seconds; stored in 32 bits
  UCString m_introductionServiceAddress;  // scheme and host of the information service; none: no check

 private:
  void ReadSection(UCRegKey &key);
  void WriteSection(UCRegKey &key) const;
  void CopyPage(const CAppPreference &other, int page);

  const CUserEnvironment *m_environment;
  int32_t m_scaleSteps[PREF_SCALE_STEPS];
  QVLayerPropertyArray m_layerProperties;
};
