// The one instance of the core library. The host makes it at start with QVMain::Initialize, writes its
// drawing preferences into the public fields whenever they change, and ends it with QVMain::Terminate;
// every core operation reaches it through QVMain::GetMain. Its own settings live under the key "QVCore"
// of the host's settings folder and are read once at start and written once at the end.
#pragma once

#include <cstdint>

#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulwtypes.h"

class QVDummyLayerManager;
class QVLayer;
class QVFPIManager;
class QVLPIManager;
class QVPrintSettings;
class QVVectorSetting;
class QVWriteSettings;
class UCStringResource;
class UCRegKey;
class UCWFontList;
struct _LAYER_PROP;

using QVLayerPropertyArray = UCTArray<_LAYER_PROP *>;

// The start-up record the host fills in; read once by Initialize.
struct QVMAININITIALIZE {
  uint32_t productCode;      // creator code of every document the library makes ('QVTD')
  uint32_t reserved1;
  int32_t localeCode;        // default font sizes, length unit and text direction
  uint32_t editionWord;      // written after every document head; selects the byte order
  uint32_t reserved2;
  UCFilePath *settingsFolder;  // null or missing: no settings are read or written
  UCFilePath *textFile;        // the text table when textResource is null
  HMODULE resourceModule;
  HRSRC textResource;          // text table 2 of the resource library
  UCWFontList *fontList;
};

inline constexpr uint32_t QVMAIN_EDITION_DEFAULT = 0x80000000u;

class QVMain {
 public:
  // Defaults throughout; the new object becomes the instance.
  QVMain();
  ~QVMain();
  QVMain(const QVMain &) = delete;
  QVMain &operator=(const QVMain &) = delete;

  // Makes the instance from the record (a failure leaves none); an instance made before is ended first.
  static void Initialize(const QVMAININITIALIZE &init);
  // Writes the settings back and destroys the instance; the instance is gone even when writing fails.
  static void Terminate();
  static QVMain *GetMain();

  // By the locale code: 0 gives 9 points; 1 and 4 give 12; 3 gives 10; others 0.
  static int GetDefaultFontSize();
  static double GetDefaultNombreFontSize();
  // 3 (inches) for locale 1, else 1 (centimetres).
  static int GetDefaultLengthUnit();
  static bool IsDefaultTextVertical();

  // The read (flag non-zero) or write byte order of documents: 4 little-endian, 8 big-endian.
  uint32_t GetEndianMode(int read) const { return read ? m_readEndianMode : m_writeEndianMode; }
  // Returns the order in force before.
  uint32_t SetEndianMode(uint32_t mode, int read);

  // The edition and language kinds the host gave (second and third words of the start-up record).
  uint32_t GetEditionKind() const { return m_reserved1; }
  int32_t GetLanguageKind() const { return m_localeCode; }

  // The filter plug-ins' settings folder, made again when it is missing; 0 when there is none.
  int GetFilterSettingsFolder(UCFilePath &out) const;
  UCStringResource *GetStringResource() const { return m_stringResource; }

  // Layer presets, one per preset kind in the list's order. The static forms work on any array (the
  // host keeps a copy of its own); reading needs the array's records there already.
  static void InitLayerPropertyArray(QVLayerPropertyArray &array);
  static void DeleteLayerPropertyArray(QVLayerPropertyArray &array);
  static void CopyLayerPropertyArray(QVLayerPropertyArray &dst, const QVLayerPropertyArray &src);
  static void RegQueryLayerProperty(UCRegKey &key, QVLayerPropertyArray &array);
  static void RegSetLayerProperty(UCRegKey &key, const QVLayerPropertyArray &array);
  // A kind outside the list gives a cleared record, and is not set.
  void GetLayerProperty(_LAYER_PROP &out, int kind) const;
  void SetLayerProperty(const _LAYER_PROP &prop, int kind);
  void GetLayerProperty(_LAYER_PROP &out, QVLayer *layer) const;
  void SetLayerProperty(const _LAYER_PROP &prop, QVLayer *layer);
  void GetLayerPropertyArray(QVLayerPropertyArray &dst) const { CopyLayerPropertyArray(dst, m_layerProperties); }
  void SetLayerPropertyArray(const QVLayerPropertyArray &src) { CopyLayerPropertyArray(m_layerProperties, src); }

 protected:
  void RegQueryValueA();
  void RegSetValueA();

 public:
  uint32_t m_productCode = 0;
  uint32_t m_reserved1 = 0;
  int32_t m_localeCode = 0;
  uint32_t m_editionWord = QVMAIN_EDITION_DEFAULT;
  uint32_t m_reserved2 = 0;
  uint32_t m_readEndianMode = 4;
  uint32_t m_writeEndianMode = 4;
  // Set: documents decode every image they hold before writing, not only what a reader cannot fetch later.
  int32_t m_fullLoad = 0;
  UCFilePath m_settingsFolder;
  UCFilePath m_filterSettingsFolder;
  QVFPIManager *m_fpiManager = nullptr;  // not owned
  QVLPIManager *m_lpiManager = nullptr;  // not owned
  QVWriteSettings *m_writeSettings = nullptr;
  QVPrintSettings *m_printSettings = nullptr;
  QVVectorSetting *m_vectorSetting = nullptr;
  QVDummyLayerManager *m_dummyLayerManager = nullptr;
  UCStringResource *m_stringResource = nullptr;
  int32_t m_colorSelectArea = 0;
  UCLength m_frameMargin{10, 2};
  // What a new frame folder keeps between its panels and its frame area.
  UCLength m_frameSpace{5, 2};
  UCLength m_frameLineWidth{1, 2};
  UCLength m_frameLineDitch{5, 2};
  UCLength m_horzFrameGap{3, 2};
  UCLength m_vertFrameGap{5, 2};
  uint32_t m_frameLineColor = 0xFFC00000u;
  int32_t m_rulerTransparency = 80;
  int32_t m_showRulerDivision = 1;
  int32_t m_reserved3 = 0;
  int32_t m_parallelRulerMode = 0;
  int32_t m_globalLengthUnit = 2;
  int32_t m_thumbnailSizeMode = 1;
  uint32_t m_currentRulerColor = 0x8000;
  int32_t m_reserved4 = 192;
  // New raster layers take the page's default bit count; the layer files read the same field.
  int32_t m_useDocBitCount = 1;
  uint32_t m_frameColor = 0;
  uint32_t m_textFrameColor = 0;
  uint32_t m_3DFrameColor = 0;
  int32_t m_showTextGuide = 0;
  int32_t m_showTextFrameGuide = 0;
  int32_t m_frameLineFillWhite = 0;
  UCFilePath m_cmykProfile;
  UCFilePath m_rgbProfile;
  int32_t m_renderingIntent = 0;
  UCWFontList *m_fontList = nullptr;  // not owned
  // Layer files read their image again after saving it; set by the host, not stored.
  int32_t m_reloadAfterSave = 0;
  // Selection changes re-render the page instead of only its overlay; set by the host, not stored.
  int32_t m_selectionRerender = 0;
  QVLayerPropertyArray m_layerProperties;
};
