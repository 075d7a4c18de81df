// One screen-tone material: its screen parameters, the images that image and pattern tones need (loaded
// on demand from the file that holds the tone), a JPEG thumbnail and a default name built from the
// parameters. Tone layers embed one; the material library keeps them as files of their own.
#pragma once

#include <cstdint>

#include "common/document/ucdocument.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uchandle.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulwtypes.h"
#include "platform/win/windef.h"

class IUCAbort;
class UCArchive;
class UCVOffscreen;
class QVDistortionOffscreen;
class QVToneWorkData;

inline constexpr uint32_t QVTONE_FILE_TYPE = 0x5156544E;  // 'QVTN'
inline constexpr uint16_t QVTONE_VERSION = 0x0200;
inline constexpr int QVTONE_MAX_CTRL_POINTS = 32;
// An imported file that is no decodable JPEG.
inline constexpr int QVTONE_ERROR_BAD_JPEG = 0x6001138A;

class QVTone : public UCDocument {
 public:
  // Tone types.
  enum : int32_t {
    TONE_HALFTONE = 1,
    TONE_GRADATION = 2,
    TONE_IMAGE = 3,
    TONE_VECTOR_PATTERN = 4,
    TONE_PATTERN = 5,
    TONE_MOSAIC = 6,
    TONE_GRAY = 7,
  };
  // The noise ("sand") screen.
  static constexpr int32_t SCREENING_NOISE = 7;

  // One drawing request; callers zero it and set what they need.
  struct _DRAWPARAM {
    UCVOffscreen *target;
    UCVOffscreen *mask;
    tagRECT maskExtent;
    QVDistortionOffscreen *distortion;
    int32_t distortionActive;
    int32_t noGapFill;
    tagPOINT layerOffset;
    tagRECT blockRect;
    tagPOINTD toneOrigin;
    tagPOINTD rotationCenter;
    double zoom;
    double resolution;
    int32_t opacity;
    int32_t colorOverride;
    uint32_t color;
    // 0 normal, 1 preview on a fresh image, 2 bilevel output.
    int32_t renderMode;
    int32_t premultiplied;
    int32_t lineRevision;
    double lineRevisionDpi;
  };

  // A stop of a colour gradation: four 8-bit channels (alpha on top) at a position 0..1.
  struct MULTI_GRAD_NODE_PARAM {
    uint32_t color;
    float position;
  };

  QVTone();
  QVTone(const QVTone &src);
  QVTone &operator=(const QVTone &src);
  ~QVTone() override;

  uint32_t GetEndianMode(int opening) const override;
  static uint32_t GetEndianModeStatic(int opening);
  // The material file's records ("tne", and the same bytes inside a tone layer's section). Images are
  // not decoded while reading: the reader records where they lie and the lazy readers fetch them.
  void Serialize(UCArchive &ar) override;
  void Write(UCArchive &ar);
  void Read(UCArchive &ar);
  // The older record format; always little-endian.
  void Read100(UCArchive &ar);
  // Whether the next word starts an older-format file; the archive stays where it was.
  static int IsVersion100Tone(UCArchive &ar);
  void ReadThumbnailInfo(UCArchive &ar);
  void WriteThumbnailInfo(UCArchive &ar);

  // ---- thumbnails and point density
  // 0 and 0 mean 30 x 30. Answers the render's result; the handle gets a packed 24-bit bitmap.
  int CreateThumbnail(UCHandle &out, int width, int height, IUCAbort *abort);
  void CreateThumbnailFile(const UCFilePath &path, int width, int height);
  // A 24-bit DIB section with a black frame; null when the render failed or was stopped.
  HBITMAP CreateThumbnailBitmap(int width, int height, IUCAbort *abort);
  int RenderThumbnail(UCVOffscreen *image, IUCAbort *abort);
  // The stored thumbnail's bytes; 0 when there are none.
  int ReadThumbnail(UCHandle &out);
  void GetPointDensityLock(QVToneWorkData &work);
  int GetPointDensity(int x, int y, const UCPoint &anglePoint, const UCPointD &toneOffset, QVToneWorkData &work);
  void GetPointDensityUnlock();

  // ---- parameters
  const UCString &GetName() const { return m_name; }
  void SetName(const char *name) { m_name = name ? name : ""; }
  const UCString &GetDescription() const { return m_description; }
  void SetDescription(const char *text) { m_description = text ? text : ""; }
  int32_t GetToneType() const { return m_toneType; }
  void SetToneType(int32_t type) { m_toneType = type; }
  int IsPatternTone() const { return m_toneType == TONE_VECTOR_PATTERN || m_toneType == TONE_PATTERN; }
  int IsMosaicTone() const { return m_toneType == TONE_MOSAIC; }
  int IsGrayTone() const { return m_toneType == TONE_GRAY; }
  int32_t GetViewType() const { return m_viewType; }
  void SetViewType(int32_t type) { m_viewType = type; }
  int32_t GetImageToneOptimize() const { return m_imageToneOptimize; }
  void SetImageToneOptimize(int32_t on) { m_imageToneOptimize = on; }
  int32_t GetDensity() const { return m_density; }
  void SetDensity(int32_t density) { m_density = density; }
  double GetLine() const { return m_line; }
  void SetLine(double line) { m_line = line; }
  int32_t GetScreeningAngle() const { return m_screeningAngle; }
  void SetScreeningAngle(int32_t degrees) { m_screeningAngle = degrees; }
  int IsScreeningCheck() const { return m_screeningCheck; }
  void SetScreeningCheck(int32_t on) { m_screeningCheck = on; }
  int32_t GetScreeningType() const { return m_screeningType; }
  void SetScreeningType(int32_t type) { m_screeningType = type; }
  uint32_t GetSpotColor() const { return m_spotColor; }
  void SetSpotColor(uint32_t color) { m_spotColor = color; }
  int32_t GetDefaultViewAngle() const { return m_defaultViewAngle; }
  void SetDefaultViewAngle(int32_t degrees) { m_defaultViewAngle = degrees; }
  int32_t GetNoiseSize() const { return m_noiseSize; }
  void SetNoiseSize(int32_t size) { m_noiseSize = size; }
  int32_t GetNoiseDw() const { return m_noiseDw; }
  void SetNoiseDw(int32_t value) { m_noiseDw = value; }
  int32_t GetGradationType() const { return m_gradationType; }
  void SetGradationType(int32_t type) { m_gradationType = type; }
  const tagPOINT &GetCtrlPoint(int index) const { return m_ctrlPoints[index]; }
  const tagPOINT *GetCtrlPointPtr() const { return m_ctrlPoints; }
  int32_t GetCtrlPointCount() const { return m_ctrlPointCount; }
  void SetCtrlPoint(int index, const tagPOINT &point);
  void SetCtrlPoint(const tagPOINT *points, int count);
  double GetRepeatSize() const { return m_repeatSize; }
  void SetRepeatSize(double size) { m_repeatSize = size; }
  double GetCircleFlatness() const { return m_circleFlatness; }
  void SetCircleFlatness(double percent) { m_circleFlatness = percent; }
  int32_t GetRepeatType() const { return m_repeatType; }
  void SetRepeatType(int32_t type) { m_repeatType = type; }
  int32_t GetRepeatLineCount() const { return m_repeatLineCount; }
  void SetRepeatLineCount(int32_t count) { m_repeatLineCount = count; }
  int32_t GetImageContrast() const { return m_imageContrast; }
  void SetImageContrast(int32_t value) { m_imageContrast = value; }
  int32_t GetImageBrightness() const { return m_imageBrightness; }
  void SetImageBrightness(int32_t value) { m_imageBrightness = value; }
  double GetImageResolution() const { return m_imageResolution; }
  // Clamped to 10..2000; answers the move of the tone offset that keeps the pattern fixed under point
  // while it scales about origin.
  UCPointD SetImageResolution(double resolution, const UCPointD &point = UCPointD(), const UCPointD &origin = UCPointD());
  const UCString &GetOriginalImageName() const { return m_sourceImageName; }
  void SetOriginaiImageName(const char *name) { m_sourceImageName = name ? name : ""; }
  int32_t GetJPEGSize() const { return m_jpegSize; }
  int32_t GetImageWidth() const { return m_imageWidth; }
  int32_t GetImageHeight() const { return m_imageHeight; }
  const UCRect &GetPatternExtent() const { return m_patternExtent; }
  int IsUseToneLayer() const { return m_useToneLayer; }
  void SetUseToneLayer(int32_t on) { m_useToneLayer = on; }
  int IsLineRevision() const { return m_lineRevision; }
  void SetLineRevision(int32_t on) { m_lineRevision = on; }
  double GetLineRevisionDpi() const { return m_lineRevisionDpi; }
  void SetLineRevisionDpi(double dpi) { m_lineRevisionDpi = dpi; }
  // 1 when the drawing changes.
  int SetLineRevisionData(int32_t revision, double dpi);
  const UCFilePath &GetOrgItemPath() const { return m_orgItemPath; }
  void SetOrgItemPath(const UCFilePath &path) { m_orgItemPath = path; }
  int IsTonePreview() const { return m_tonePreview; }
  void SetTonePreview(int32_t on) { m_tonePreview = on; }
  uint32_t GetLegacyVersion() const { return m_legacyVersion; }
  void SetLegacyVersion(uint32_t version) { m_legacyVersion = version; }
  // The stream positions the file reader records; 0 = none.
  void SetJPEGPosition(uint32_t jpeg, int32_t jpegSize) { m_jpegPos = jpeg, m_jpegSize = jpegSize; }
  void SetPatternPositions(uint32_t image, uint32_t mask) { m_patternImagePos = image, m_maskPos = mask; }
  const int32_t *GetLegacyPatternFields() const { return m_legacyFields; }
  void SetLegacyPatternFields(const int32_t fields[6]);

  // ---- images
  UCVOffscreen *GetOffImage() const { return m_offImage; }
  UCVOffscreen *GetGrayImage() const { return m_grayImage; }
  UCVOffscreen *GetMaskPattern() const { return m_maskPattern; }
  UCVOffscreen *GetPatternCache() const { return m_patternCache; }
  const UCHandle &GetJPEGData() const { return m_jpegData; }
  const UCHandle &GetJPEGThumbnailData() const { return m_jpegThumbData; }
  void SetPatternOffscreen(UCVOffscreen *image, UCVOffscreen *mask);
  void SetPatternOffscreen2(UCVOffscreen *image, UCVOffscreen *mask);
  void SetGrayOffscreen(UCVOffscreen *image);
  void SetJPEGHandle(const UCHandle &jpeg, const UCHandle &thumbnail);
  void SetJPEGFilePath(const UCFilePath &path);
  void RemoveJPEG();
  UCVOffscreen *GetJPEGOffscreen(IUCAbort *abort);
  UCVOffscreen *GetJPEGThumbnail();
  int ReadImageInfo(int withThumbnail, IUCAbort *abort = nullptr);
  int IsValidJPEG() const;
  int HaveMaskPattern() const { return m_maskPattern != nullptr || m_maskPos != 0; }
  uint64_t GetUsedMemory(int flag) const;
  void RefreshPatternCache(int create, double angle, double step);
  // The lazy readers: 1 when the data are there afterwards, 0 when the tone's file cannot give them.
  int ReadJPEG();
  int ReadJPEGThumbnail();
  int ReadPatternImage(IUCAbort *abort);
  int ReadPatternMask(IUCAbort *abort);
  int ReadPatternImageAndMask(IUCAbort *abort);
  // Reads what still lies only in the tone's file and forgets the positions, so a copy of the tone
  // never reads from a file that has since changed or belongs to another layer.
  void HoldImages();
  // The same from the archive the tone was just read from, when that is not the tone's own file.
  void ReadImagesFrom(UCArchive &ar);
  uint32_t GetThumbnailPosition() const { return m_thumbnailPos; }
  int32_t GetThumbnailSize() const { return m_thumbnailSize; }
  uint32_t GetJPEGPosition() const { return m_jpegPos; }
  uint32_t GetJPEGThumbnailPosition() const { return m_jpegThumbPos; }
  int32_t GetJPEGThumbnailSize() const { return m_jpegThumbSize; }
  uint32_t GetPatternImagePosition() const { return m_patternImagePos; }
  uint32_t GetMaskPosition() const { return m_maskPos; }

  // ---- names and tests
  int GetDefaultName(UCString &out) const;
  void SetDefaultName();
  int CanUseTone() const;
  int IsSamePattern(const QVTone &other) const;
  int IsVersion100Tone() const;
  int IsNotLayerTone() const;

  // ---- temporaries
  void PushTemporary(const UCFilePath &folder);
  void PopTemporary();
  void DeleteTemporary();
  const UCFilePath &GetTemporaryPath() const { return m_temporaryPath; }

  void Destroy();
  void InitMembers();
  void CopyMembers(const QVTone &src);

 private:
  static void DeleteImage(UCVOffscreen *&image);
  // The older records; each answers the bytes it consumed after its type word.
  uint32_t ReadHalfTone100(UCArchive &ar, uint32_t version);
  uint32_t ReadGradation100(UCArchive &ar, uint32_t version);
  uint32_t ReadJPEGData100(UCArchive &ar, uint32_t version);
  uint32_t ReadBMPPatternData100(UCArchive &ar, uint32_t version);
  uint32_t SkipRecord100(UCArchive &ar);
  // One image of the older pattern record: mask 0 for the pattern, 1 for its mask.
  UCVOffscreen *ReadLegacyPattern(int mask, IUCAbort *abort);
  // Opens the tone's file at position for a lazy read; 0 when there is no such file.
  int OpenLazy(class UCArchiveFile &ar, uint32_t position) const;
  void ForgetPositions();

  UCString m_name;
  UCString m_description;
  int32_t m_toneType = TONE_HALFTONE;
  int32_t m_viewType = 1;
  int32_t m_imageToneOptimize = 0;
  int32_t m_density = 30;
  double m_line = 60.0;
  int32_t m_screeningAngle = 45;
  int32_t m_screeningCheck = 1;
  int32_t m_screeningType = 1;
  uint32_t m_spotColor = 0;
  int32_t m_defaultViewAngle = 0;
  int32_t m_noiseSize = 100;
  int32_t m_noiseDw = 0;
  int32_t m_gradationType = 1;
  tagPOINT m_ctrlPoints[QVTONE_MAX_CTRL_POINTS] = {};
  int32_t m_ctrlPointCount = 2;
  double m_repeatSize = 5.0;
  double m_circleFlatness = 100.0;
  int32_t m_repeatType = 1;
  int32_t m_repeatLineCount = 80;
  int32_t m_imageContrast = 0;
  int32_t m_imageBrightness = 0;
  double m_imageResolution = 100.0;
  UCString m_sourceImageName;
  int32_t m_jpegSize = 0;
  int32_t m_jpegThumbSize = 0;
  int32_t m_imageWidth = 0;
  int32_t m_imageHeight = 0;
  uint32_t m_jpegPos = 0;
  uint32_t m_jpegThumbPos = 0;
  UCHandle m_jpegData;
  UCHandle m_jpegThumbData;
  uint32_t m_thumbnailPos = 0;
  int32_t m_thumbnailSize = 0;
  UCVOffscreen *m_offImage = nullptr;
  UCVOffscreen *m_grayImage = nullptr;
  UCVOffscreen *m_jpegThumbImage = nullptr;
  UCRect m_patternExtent;
  UCVOffscreen *m_maskPattern = nullptr;
  UCVOffscreen *m_patternCache = nullptr;
  double m_cacheAngle = 0;
  double m_cacheStep = 0;
  int32_t m_cacheBitCount = 0;
  UCRect m_legacyPatternRect;
  int32_t m_legacyFields[6] = {};
  uint32_t m_patternImagePos = 0;
  uint32_t m_maskPos = 0;
  int32_t m_useToneLayer = 0;
  uint32_t m_legacyVersion = 0;
  int32_t m_lineRevision = 1;
  double m_lineRevisionDpi = 600.0;
  UCFilePath m_orgItemPath;
  int32_t m_tonePreview = 0;
  UCFilePath m_temporaryPath;
  double m_densityFlatness = 0;
  void *m_densityTable = nullptr;
  void *m_densityHandle = nullptr;
};
