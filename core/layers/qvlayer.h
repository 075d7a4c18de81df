// The base of every layer of a page. A layer is a document of its own, kept in one layer file: the
// common header, its image with the reduced copies, then its kind's class section. Its class is chosen
// by the 32-bit kind word (qvlayerkind.h).
//
// Opacities (GetTransparency, GetMaskTransparency) run 0-256 inside the layer, 256 opaque; the percent
// forms convert to 0-100.
//
// Sections of the implementation: qvlayer.cpp (fields, coordinates, flags), qvlayerkind.cpp (kind
// words, extensions and the factory), qvlayerfile.cpp (the layer file, file names and parking of the
// image), qvlayerthumbnail.cpp (mip levels and thumbnails of the layer).
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/documents/qvdocument.h"
#include "core/layers/qvaliasid.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayeroffscreen.h"

class QVBitmap;
class QVDummyLayerManager;
class QVLayer;
class QVLayerArray;
class QVPageDocument;
class QVPageInfo;
class QVPageView;
class QVRulerObject;
class QVRulerDataBase;
class UCGdi;
class UCVOffscreen;
struct _LAYER_PROP;
struct _RENDERLAYERINFO;

using QVLayerPtrArray = UCTArray<QVLayer *>;
using QVRulerCallback = void (*)(QVRulerObject *);

inline constexpr uint32_t QVLAYER_FILE_TYPE = 0x51564C59u;  // 'QVLY'
inline constexpr uint16_t QVLAYER_VERSION = 0x500;
inline constexpr uint32_t QVLAYER_LUMORA_NOT_SET = 0xFFFFFFFFu;

// Parts of a preset that ResetProperty applies.
enum : uint32_t {
  QVPROP_RESET_NAME = 0x1,
  QVPROP_RESET_RESOLUTION = 0x2,
  QVPROP_RESET_BITCOUNT = 0x4,
  QVPROP_RESET_OPACITY = 0x8,
  QVPROP_RESET_COLORIZE = 0x10,
  QVPROP_RESET_MAINCOLOR = 0x20,
  QVPROP_RESET_SUBCOLOR = 0x40,
  QVPROP_RESET_PALETTECOLOR = 0x80,
  QVPROP_RESET_LOCK = 0x100,
  QVPROP_RESET_MASKAREA = 0x200,
  QVPROP_RESET_PRINTABILITY = 0x400,
  QVPROP_RESET_MASKCOLOR = 0x800,
};

// Settings of a tone that the lock scopes record and give back (tone and third-generation raster kinds).
struct QVLayerToneSettings {
  uint32_t spotColor = 0x00FFFFFF;
  int32_t viewType = 0;
  int32_t density = 0;
  int32_t brightness = 0;
  int32_t lineRevision = 0;
  double lineRevisionResolution = 0;
};

class QVLayer : public QVDocument {
 public:
  // One pass of checking layers for saving at an older version, and what the pass made to write.
  struct CHECKANDCONVERTINFO {
    uint16_t saveVersion = 0x500;
    int layerCount = 0;
    int inGroup = 0;
    // Set for the members a folder conversion checks.
    int nested = 0;
    int templateSeen = 0;
    // Written in place of the checked layer; owned by the caller.
    QVLayer *converted = nullptr;
    // Written after it; owned by the caller.
    QVLayerPtrArray extraLayers;
    int checkOnly = 0;
  };

  ~QVLayer() override;
  QVLayer(const QVLayer &) = delete;
  QVLayer &operator=(const QVLayer &) = delete;

  // ---- kinds and factory (qvlayerkind.cpp)

  // A new empty layer of the kind: its class, page, next id and kind word. A kind without a class
  // gives a placeholder standing for it (placeholder 1) or null (0).
  static QVLayer *CreateLayer(uint32_t kind, uint32_t printability, QVPageDocument *page, int placeholder);
  // The layer of the kind word in the header of the layer file at the archive's position, which stays.
  static QVLayer *CreateLayer(UCArchive &ar, QVPageDocument *page, int placeholder);
  // The layer read whole from its file, or null on any failure.
  static QVLayer *CreateLayerAndSerialize(UCFilePath &path, QVPageDocument *page, int placeholder);
  static uint32_t GetLayerTypeFromFile(const UCFilePath &path);
  // Ids run 0 to 0x7FFFFFFE, then start again.
  static int32_t NextLayerID();
  static void ResetLayerIDCounter(int32_t next = 0);

  uint32_t GetLayerType() const { return m_kind; }
  void SetLayerType(uint32_t kind) { m_kind = kind; }
  // The extension of the kind word without a dot; unchanged for a kind without one.
  virtual void GetExtension(UCString &out) const;
  int IsDerivedBitmap() const;
  int IsDerivedVector() const { return IsVectorLayer(); }

  // ---- document operations

  int IsNewDocument() const override { return QVDocument::IsNewDocument(); }
  // Also 1 when the visibility differs from the one recorded at reading or saving.
  int IsModified() const override;
  void Serialize(UCArchive &ar) override;
  // The layer file (qvlayerfile.cpp). A damaged file raises 0x2001000B and leaves the layer as it was.
  void Read(UCArchive &ar);
  void Write(UCArchive &ar);
  // The image is read as stored blocks and decoded when first drawn. Decodes it now; blocks that cannot
  // be decoded leave the layer without its image and reduced copies, so it draws as empty, and answer
  // their error (0x2001000B for damaged data). 0 when there was nothing left to decode.
  int DecodeStoredImage();

  // ---- virtual operations of every kind

  virtual uint32_t GetLayerClass() const { return qvGetLayerClass(m_kind); }
  virtual uint32_t GetLayerCategory() const { return GetLayerClass(); }
  virtual void SetLayerCategory(uint32_t) {}
  virtual int IsMaskLayer() const { return m_kind == QVKIND_MASK; }
  virtual int IsSelectAreaLayer() const { return m_kind == QVKIND_SELECT_AREA; }
  virtual int IsRulerLayer() const;
  virtual int IsGuideLayer() const { return m_kind == QVKIND_GUIDE; }
  virtual int IsGroupLayer() const;
  virtual int IsFolderLayer() const;
  virtual int IsBitmapFolderLayer() const;
  virtual int IsNormalFolderLayer() const { return IsFolderLayer() && !IsBitmapFolderLayer(); }
  virtual int IsAliasLayer() const { return m_kind == QVKIND_ALIAS; }
  virtual int IsRulerInLayer() const;
  virtual int CanRulerInLayer() const;
  virtual int IsFrameLineLayer() const { return m_kind == QVKIND_FRAME_LINE || m_kind == QVKIND_FRAME_FOLDER; }
  virtual int IsFrameLineInLayer() const { return m_kind == QVKIND_FRAME_LINE && GetLayerCategory() == 1; }
  virtual int IsRulerFunction() const;
  virtual int GetHaveEffectLayer() const { return 0; }
  virtual int IsGradationLayer() const { return 0; }
  virtual int IsIndexColorLayer() const { return 0; }
  virtual int IsIntersect(double resolution, const _RENDERLAYERINFO &info);
  virtual int IsBalloonLayer() const { return 0; }
  virtual int IsToneFunction() const { return 0; }
  virtual int IsTextFunction() const { return m_kind == QVKIND_TEXT || m_kind == QVKIND_TEXT_FRAME_V4; }
  virtual int IsVectorLayer() const { return m_kind == QVKIND_VECTOR || m_kind == QVKIND_VECTOR_V4; }
  virtual int IsVisibility() const { return m_visibility; }
  virtual void SetVisibility(int visible) { m_visibility = visible; }
  // Locking with 0 also ends a dummy lock.
  virtual void Lock(int lock);
  virtual int IsLocked() const { return m_locked; }
  virtual int CanColorize() const { return m_canColorize; }
  virtual int CanMerge() const;
  virtual uint32_t GetLumoraAttribute() const;
  // Indents run 0-255, the size of the tables indexed by them.
  virtual void SetPaletteIndent(int indent) { m_paletteIndent = indent < 0 ? 0 : indent > 255 ? 255 : indent; }
  virtual void SetNewLayer(int on) { m_newLayer = on; }
  virtual int IsNewLayer() const { return m_newLayer; }
  virtual int CanBlendMode() const { return 0; }
  virtual void SetOffset(const UCLength &x, const UCLength &y);
  virtual void SetOffset(const UCPoint &offset);
  virtual void OffsetOffset(const UCPoint &delta);
  virtual void AdjustOffset(const UCPoint &) {}
  virtual int IsSelected() const { return m_selected; }
  virtual void Select(int on) { m_selected = on; }
  virtual int IsUpperVisibility() const { return m_upperVisibility; }
  virtual void SetUpperVisibility(int on) { m_upperVisibility = on; }
  virtual int IsUpperLocked() const { return m_upperLocked; }
  virtual void UpperLock(int on) { m_upperLocked = on; }
  virtual int IsUpperSelected() const { return m_upperSelected; }
  virtual void UpperSelect(int on) { m_upperSelected = on; }
  virtual int IsEssentialSelected() const;
  virtual int IsEssentialVisibility() const;
  virtual int IsEssentialLocked() const;
  virtual void SetPageDocument(QVPageDocument *page);
  virtual void GetContainLayer(QVLayerPtrArray &out) { out.Add(this); }
  virtual void GetContainLayerWithSelf(QVLayerPtrArray &out) { out.Add(this); }
  virtual int GetContainLayerCount() const { return 1; }
  virtual double GetContainLayerResolution(int forContent) const;
  virtual int GetContainLayerFrame() const { return m_kind == QVKIND_FRAME_GROUP; }
  virtual void GetVisibleContainLayer(QVLayerPtrArray &out, int essential);
  virtual int SearchAlpha(UCPoint *, int) { return 0; }
  virtual int SearchPixel(UCPoint *, int) { return 0; }
  virtual void GetExtentRect(RECT &out) { out = RECT{0, 0, 0, 0}; }
  virtual int GetInscribedRect(UCRect &, int) { return 0; }
  virtual int IsEmptyTextLinkIndex(unsigned index) const { return index != m_specialTextLinkIndex; }
  virtual void RefreshExtentBlock();
  virtual void Create(int width, int height, int bitCount, double resolution, UCString name);
  // Frees the thumbnail, and the image unless it is shared.
  virtual void Destroy();
  virtual UCVOffscreen *GetOffscreenImage() const { return m_image; }
  virtual void SetOffscreenImage(UCVOffscreen *image) { m_image = image; }
  virtual void DeleteOutputImage();
  virtual void Render(UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) {}
  virtual void RenderWithDummy(QVDummyLayerManager *, UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) {}
  virtual void BitmapRender(QVBitmap *, QVPageView *, const UCRect &) {}
  virtual void BitmapBlendRender(QVBitmap &bitmap, QVPageView *view, const UCRect &rect, const QVBitmap &under);
  virtual int BitmapBlendRenderImpl(QVBitmap &, QVPageView *, const UCRect &, const QVBitmap &) { return 0; }
  virtual void RenderThumbnail(UCVOffscreen *, int) {}
  // Unloads the image's blocks when memory runs below the threshold (0: 20 MiB) or by force.
  virtual void Unload(int force, unsigned threshold);
  virtual uint64_t GetUsedMemory(int) const { return 0; }
  virtual int AllocateRect(const UCRect &, UCPoint *) { return 0; }
  virtual void CutOuterArea(UCRect) {}
  virtual void LayerResolutionConvert(QVLayer **, int, int, double, UCString, int) {}
  virtual int IsUseSetting() const { return 0; }
  virtual int IsUseSpecialAttribute() const { return 0; }
  // The first member of a new bitmap folder; null until ruler kinds are registered.
  virtual QVLayer *CreateLowerRuler(uint32_t kind);
  virtual void CreateLowerRaster(QVLayerPtrArray &out, uint32_t kind);
  // Parks the image and mip levels in a temporary file of the folder, and takes them back.
  virtual void PushTemporary(UCFilePath &folder);
  virtual void PopTemporary();
  virtual void DeleteTemporary();
  virtual void ChangeLayerPath(UCFilePath &pageFolder);
  virtual int IsOwnLayerFile(UCFilePath &path) const;
  // The class section; the base writes one empty section.
  virtual void ReadSelf(UCArchive &ar);
  virtual void WriteSelf(UCArchive &ar);

  // Questions about other kinds, answered "not this kind" until their classes exist.
  virtual QVLayerArray *GetLayerArray() { return nullptr; }
  virtual int IsOpen() const { return 0; }
  virtual int GetSimpleRender() const { return 0; }
  virtual void SetSimpleRender(int) {}
  virtual int GetToneSettings(QVLayerToneSettings &) const { return 0; }
  virtual void SetToneSettings(const QVLayerToneSettings &) {}
  virtual void GetMonoTraceType(int &type, int &threshold) const { type = threshold = 0; }
  virtual void SetMonoTraceType(int, int) {}
  virtual void SetRulerAddCallback(QVRulerCallback) {}
  virtual void SetRulerDelCallback(QVRulerCallback) {}
  virtual void CreateVectorObject() {}
  // Conversions for the older save versions; null when the layer cannot take the older form.
  virtual int CanConvertToGroup() const { return 0; }
  virtual QVLayer *ConvertToGroup(CHECKANDCONVERTINFO &, int) { return nullptr; }
  virtual QVLayer *ConvertToFrameGroup(CHECKANDCONVERTINFO &) { return nullptr; }
  virtual QVLayer *ConvertV2Layer() { return nullptr; }
  virtual QVLayer *ConvertV3Layer() { return nullptr; }
  // Sets the record's converted layer (null on failure) and appends the text layers it makes.
  virtual void ConvertToRasterAndText(CHECKANDCONVERTINFO &info, QVLayerPtrArray &) { info.converted = nullptr; }
  // The older vector layer's strokes from this current vector layer; extra layers may be appended.
  virtual void ConvertVectorTo(QVLayer &, QVLayerPtrArray &) {}
  // Folders.
  virtual void SetOpen(int) {}
  virtual void OpenClose(int) {}
  virtual int IsEdit() const { return 0; }
  virtual int IsUsePreview() const { return 0; }
  virtual int IsClippingMask() const { return 0; }
  virtual uint32_t GetExtraDataType() const { return 0; }
  virtual QVRulerObject *Get3DVanishObject() const { return nullptr; }
  // The panel frame area in layer pixels; empty when no frame limits the layer.
  virtual UCRect GetFrameArea() const { return UCRect(); }
  virtual int GetLayerizeRuler() const { return 0; }
  virtual void SetLayerizeRuler(int) {}
  virtual int GetInvisibleRuler() const { return 0; }
  virtual void SetInvisibleRuler(int) {}
  virtual int IsInvisibleRuler() const { return 0; }
  virtual int IsInvisibleFrame() const { return 0; }
  virtual int IsSeparateFrame() const { return 0; }
  // Tones (tone layers and the 8-bit third-generation raster kind).
  virtual int GetToneType() const { return 0; }
  virtual void SetToneType(int) {}
  virtual void CreateGrayTone() {}
  // The tone of the other layer becomes this layer's, its image information read again.
  virtual void AssignTone(const QVLayer &) {}
  virtual int IsVisibleMaskArea() const { return 0; }
  virtual void SetVisibleMaskArea(int) {}
  virtual void DisposeWorkData() {}
  // Texts and balloons.
  virtual uint32_t GetTextAttribute() const { return 0; }
  virtual void SetTextAttribute(uint32_t) {}
  virtual QVLayer *GetTextLayer() const { return nullptr; }
  virtual void SetFrameVisible(int visible) { SetVisibility(visible); }
  // Rulers: the objects of the layer's ruler.
  virtual int GetRulerCount() const { return 0; }
  virtual QVRulerObject *GetRulerObject(int) const { return nullptr; }
  // The live ruler data of a ruler-carrying layer; null for the other kinds.
  virtual QVRulerDataBase *GetRulerData() { return nullptr; }
  // What the page renderer asks of folders and text folders: whether a folder draws its preview instead
  // of its members, the image its members draw into (the work target for a folder without a cache of
  // its own), a frame folder's frame, and a text folder's lower text.
  virtual int CanUsePreview(QVPageView *, uint32_t) const { return 0; }
  virtual UCVOffscreen *GetRenderCache(UCVOffscreen *workTarget) { return workTarget; }
  virtual void FrameRender(UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &, int) {}
  virtual void LowerTextRender(UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) {}
  void GetTypeRuler(UCTArray<QVRulerObject *> &out, int type) const;

 protected:
  virtual void CreateMipmap() {}
  virtual int NeedRefreshMipmap();

 public:
  // ---- identity and names

  void GetName(UCString &out) const { out = m_name; }
  const UCString &GetName() const { return m_name; }
  void SetName(const char *name) { m_name = name ? name : ""; }
  // At most 64 bytes, never half a double-byte character.
  void NameNormalize();
  int32_t GetLayerID() const { return m_layerID; }
  void SetLayerID(int32_t id) { m_layerID = id; }
  QVAliasID &GetAliasID() { return m_aliasID; }
  const QVAliasID &GetAliasID() const { return m_aliasID; }
  void CreateAliasID() {
    if (!m_aliasID.IsCreatedID()) m_aliasID.CreateID();
  }

  // ---- geometry

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void SetWidth(int w) { m_width = w; }
  void SetHeight(int h) { m_height = h; }
  UCSize GetSize() const { return UCSize(m_width, m_height); }
  double GetResolution() const { return m_resolution; }
  void SetResolution(double r) { m_resolution = r; }
  int GetBitCount() const { return m_bitCount; }
  void SetBitCount(int b) { m_bitCount = b; }
  const UCPoint &GetOffset() const { return m_offset; }
  void GetOffset(UCLength *x, UCLength *y) const;
  // The page's offset resolution when the layer's own is 0.
  double GetOffsetResolution() const;
  void SetOffsetResolution(double r) { m_offsetResolution = r; }
  double GetDocumentOffsetResolution() const;
  UCPoint GetRealOffset() const;
  UCRect GetOffsetRect() const;
  const UCRect &GetExtentOff() const { return m_extent; }
  void SetExtentOff(const UCRect &r) { m_extent = r; }
  const UCRect &GetExtentBlock() const { return m_extentBlock; }
  void SetExtentBlock(const UCRect &r) { m_extentBlock = r; }

  int ScalarInchToLayer(double inches) const { return static_cast<int>(inches * m_resolution); }
  double ScalarLayerToInch(int v) const { return v / m_resolution; }
  void PosInchToLayer(const UCPointD &in, UCPoint &out) const;
  void PosInchToLayer(const UCPointD &in, UCPointF &out) const;
  void PosInchToLayer(const UCPointD &in, UCPointD &out) const;
  void PosInchToOffscr(const UCPointD &in, UCPoint &out) const { PosInchToLayer(in, out); }
  void PosInchToOffscr(const UCPointD &in, UCPointD &out) const { PosInchToLayer(in, out); }
  void PosLayerToInch(const UCPoint &in, UCPointD &out) const;
  void PosLayerToInch(const UCPointD &in, UCPointD &out) const;
  void PosOffscrToLayer(const UCPoint &in, UCPoint &out) const { out = in; }
  void PosOffscrToLayer(const UCPointD &in, UCPointD &out) const { out = in; }
  void PosLayerToOffscr(const UCPoint &in, UCPoint &out) const { out = in; }
  void PosLayerToOffscr(const UCPointD &in, UCPointD &out) const { out = in; }
  void RectInchToLayer(const UCRectD &in, UCRect &out) const;
  void RectInchToOffscr(const UCRectD &in, UCRect &out) const { RectInchToLayer(in, out); }
  void RectLayerToInch(const UCRect &in, UCRectD &out) const;
  void RectOffscrToInch(const UCRect &in, UCRectD &out) const { RectLayerToInch(in, out); }
  void RectLayerToOffscr(const UCRect &in, UCRect &out) const { out = in; }
  void RectOffscrToLayer(const UCRect &in, UCRect &out) const { out = in; }

  // page = (layer x O / R + offset) x B / O, O and B the page's offset and base resolutions.
  UCPoint LayerToPage(const UCPoint &p) const;
  UCPointD LayerToPage(const UCPointD &p) const;
  UCRect LayerToPage(const UCRect &r) const;
  UCRectD LayerToPage(const UCRectD &r) const;
  UCPoint PageToLayer(const UCPoint &p) const;
  UCPointD PageToLayer(const UCPointD &p) const;
  UCRect PageToLayer(const UCRect &r) const;
  UCRectD PageToLayer(const UCRectD &r) const;
  UCPoint LayerToLayer(const UCPoint &p, const QVLayer &other) const;
  UCPointD LayerToLayer(const UCPointD &p, const QVLayer &other) const;
  UCRect LayerToLayer(const UCRect &r, const QVLayer &other) const;
  UCRectD LayerToLayer(const UCRectD &r, const QVLayer &other) const;
  // Left and top rounded down, right and bottom up.
  UCRect ConvertRect(const UCRect &r, double resolution) const;
  static int GetScaleType(double a, double b);

  // ---- colours and opacity

  uint32_t GetMainColor() const { return m_mainColor; }
  void SetMainColor(uint32_t c) { m_mainColor = c; }
  uint32_t GetSubColor() const { return m_subColor; }
  void SetSubColor(uint32_t c) { m_subColor = c; }
  uint32_t GetMaskColor() const { return m_maskColor; }
  void SetMaskColor(uint32_t c) { m_maskColor = c; }
  int GetUseMainColor() const { return m_useMainColor; }
  void SetUseMainColor(int on) { m_useMainColor = on; }
  int GetUseSubColor() const { return m_useSubColor; }
  void SetUseSubColor(int on) { m_useSubColor = on; }
  uint32_t GetPaletteColor() const { return m_paletteColor; }
  void SetPaletteColor(uint32_t c) { m_paletteColor = c; }
  int GetTransparency(int percent = 0) const;
  void SetTransparency(int value, int percent = 0);
  int GetMaskTransparency(int percent = 0) const;
  void SetMaskTransparency(int value, int percent = 0);
  uint32_t GetBlendMode() const { return m_blendMode; }
  void SetBlendMode(uint32_t mode) { m_blendMode = mode; }
  int IsColorize() const { return m_colorize; }
  void Colorize(int on) { m_colorize = on; }
  void Colorize() { m_colorize = !m_colorize; }
  void DrawColorIcon(UCGdi *gdi, UCRect rect);

  // ---- flags

  int IsDrawable() const { return m_drawable; }
  void SetDrawable(int on) { m_drawable = on; }
  int CanDrawing() const;
  void DummyLock() { m_dummyLocked = 1; }
  int IsDummyLocked() const { return m_dummyLocked; }
  int GetPrintRender() const { return m_printRender; }
  void SetPrintRender(int on) { m_printRender = on; }
  uint32_t GetPrintability() const { return m_printability; }
  void SetPrintability(uint32_t p) { m_printability = p; }
  int IsModifiable() const { return m_modifiable; }
  void SetModifiable(int on) { m_modifiable = on; }
  int CanLock() const { return m_canLock; }
  int HaveThumbnail() const { return m_haveThumbnail; }
  int HaveSetting() const { return m_haveSetting; }
  int IsCommonLayer() const { return m_commonLayer; }
  void SetCommonLayer(int on) { m_commonLayer = on; }
  int IsReferLayer() const { return m_referLayer; }
  void SetReferLayer(int on) { m_referLayer = on; }
  int IsSettingTemp() const { return m_settingTemp; }
  void SetSettingTemp(int on) { m_settingTemp = on; }
  int GetNoReadImage() const { return m_noReadImage; }
  void SetNoReadImage(int on) { m_noReadImage = on; }
  int GetVisibleAtRead() const { return m_visibleAtRead; }
  int GetPreviewRevision() const { return m_previewRevision; }
  void SetPreviewRevision(int v) { m_previewRevision = v; }
  uint32_t GetFillingType() const { return m_fillingType; }
  void SetFillingType(uint32_t t) { m_fillingType = t; }
  void SetFillingNormal() { m_fillingType = 0; }
  void SetFillingHalf() { m_fillingType = 1; }
  int GetPaletteIndent() const { return m_paletteIndent; }

  // ---- attributes

  int32_t GetLegacyAttribute() const { return m_legacyAttribute; }
  uint32_t GetSpecialAttribute() const { return m_specialAttribute; }
  void SetSpecialAttribute(uint32_t a) { m_specialAttribute = a; }
  uint32_t GetSpecialLanguage() const { return m_specialLanguage; }
  void SetSpecialLanguage(uint32_t n) { m_specialLanguage = n; }
  uint32_t GetSpecialLanguageIndex() const { return m_specialLanguageIndex; }
  void SetSpecialLanguageIndex(uint32_t n) { m_specialLanguageIndex = n; }
  uint32_t GetSpecialTextLinkIndex() const { return m_specialTextLinkIndex; }
  void SetSpecialTextLinkIndex(uint32_t n) { m_specialTextLinkIndex = n; }
  // Codes of the languages 1-10; 0 for any other number.
  uint32_t GetSpecialLanguageCode() const;
  void SetSpecialLanguageCode(uint32_t code);
  // "ALL" for 0 and unknown numbers.
  void GetSpecialLanguageName(UCString &out) const;
  void SetLumoraAttribute(uint32_t a) { m_lumoraAttribute = a; }
  static uint32_t GetOrgLumoraAttribute() { return QVLAYER_LUMORA_NOT_SET; }
  uint32_t GetOrgSpecialAttribute() const;
  int CanAttachLumoraAttribute() const;
  int IsAttachLumoraAttribute() const { return CanAttachLumoraAttribute() && m_lumoraAttribute != QVLAYER_LUMORA_NOT_SET; }

  // ---- page and rendering

  QVPageDocument *GetPageDocument() const { return m_page; }
  QVPageInfo *GetPageInfo() const;
  void SetPageFolderPath(const UCFilePath &folder) { m_pageFolder = folder; }
  const UCRect &GetRenderClipArea() const { return m_renderClipArea; }
  void SetRenderClipArea(const UCRect &r) { m_renderClipArea = r; }
  // The sides scaled from the given resolution to the layer's, truncated.
  void SetRenderClipArea(const UCRect &r, double resolution);
  void ClearRenderClipArea() { m_renderClipArea.SetRectEmpty(); }
  // Only null or a mask layer is taken.
  void SetRenderMask(QVLayer *mask);
  QVLayer *GetRenderMask() const { return m_renderMask; }
  void AttachOffscreenImage(UCVOffscreen *image) { m_image = image; }
  void SetImageShared(int shared) { m_imageShared = shared; }
  int IsImageShared() const { return m_imageShared; }
  QVLayerOffscreen &GetLowOffscreen() { return m_mipLevels; }
  // The five words of the derived kinds that layer list entries carry.
  const uint32_t *GetKindWords() const { return m_kindWords; }

  // The layers enclosing this one in its page's list, walking the folder tree upwards.
  int IsThisParentLayer(QVLayer *layer) const;
  // Whether changing the current layer from one to the other needs the page drawn again (masks and
  // open frame folders show differently around the current layer).
  static int NeedRenderWithCurrentChange(QVLayer *oldLayer, QVLayer *newLayer);
  // The same answer; also unites into rect, in page pixels, the areas the change must redraw.
  static int NeedRenderWithCurrentChange(QVLayer *oldLayer, QVLayer *newLayer, UCRect &rect);
  QVLayer *IsFrameChild() const;
  QVLayer *GetSelectedParentLayer() const;

  // ---- properties (qvlayerproperty.cpp)

  // The factory defaults of the user-interface kind; a kind without defaults leaves the record.
  static void GetDefaultLayerProperty(_LAYER_PROP *prop, int kind);
  // Applies the parts of the layer's preset that the QVPROP_RESET flags select.
  void ResetProperty(uint32_t flags);
  void GetProperty(_LAYER_PROP &out) const;
  static void CopyProperty(QVLayer *dst, QVLayer *src);
  // Also the names of a group's members, pairwise as far as both lists reach.
  static void CopyLayerName(QVLayer *dst, QVLayer *src);
  // A new layer of the same kind with the base's state; size, resolution, image, lock, selection and
  // alias identity are the kinds' to copy. Null when the factory does not know the kind.
  virtual QVLayer *CopyLayer(int, QVPageDocument *page, uint32_t, int);

  // ---- saving down (qvlayerconvert.cpp)

  // 1 when the layer can be saved at the record's version; unless the record only checks, the record
  // then holds what to write in its place.
  int CheckAndConvertLayer(CHECKANDCONVERTINFO &info);
  void IsLayerMerge(QVLayer *other, int &canMerge, int &needsConversion) const;

  // ---- layer files (qvlayerfile.cpp)

  // The next free numbered file of the page's "layer" folder, created empty at once.
  void SetNewLayerPath();
  // The same in the given layer folder.
  void SetNewLayerPathIn(const UCFilePath &layerFolder);

  // ---- thumbnails (qvlayerthumbnail.cpp)

  void CreateThumbnail(int width, int height);
  QVLayerThumbnail *UpdateTumbnail(SIZE size, int checkModified, int force);
  void RenderThumbnail();
  void DrawThumbnail(UCGdi *gdi, UCRect rect, SIZE size);
  void DestroyThumbnail();
  QVLayerThumbnail *GetThumbnail() const { return m_thumbnail; }

  // Drop-target highlight the host sets while something is dragged over a page view: 0x10 the whole
  // page, 0x11 the left page of a spread, 0x12 the right page.
  uint32_t GetHighlightFlags() const { return m_highlightFlags; }
  void SetHighlightFlags(uint32_t flags) { m_highlightFlags = flags; }

 protected:
  QVLayer();
  // Names a copy with the copy suffix, made unique in the page when it had the suffix already.
  virtual void AddCopyFooter(int flag, QVLayer *reference);

  // Flags the kinds set in their constructors.
  int m_canLock = 1;
  int m_canColorize = 1;
  int m_haveThumbnail = 1;
  int m_haveSetting = 0;

 private:
  struct Header;
  void CaptureHeader(Header &h) const;
  void ApplyHeader(const Header &h);
  double PageOffsetResolution() const;
  double PageBaseResolution() const;
  QVLayerArray *PageLayers() const;

  UCVOffscreen *m_image = nullptr;
  QVLayerOffscreen m_mipLevels;
  int m_previewRevision = 0;
  int m_bitCount = 0;
  UCRect m_extent;
  UCRect m_extentBlock;
  UCFilePath m_pageFolder;
  int m_settingTemp = 0;

 protected:
  uint32_t m_kindWords[5] = {0, 0, 0xFF000000u, 0xFFFFFFFFu, 255};

 private:
  UCString m_name;
  int32_t m_layerID = 0;
  uint32_t m_kind = 0;

 protected:
  uint32_t m_kindState = 0;
  uint32_t m_category = 0;

 private:
  int m_drawable = 0;
  int32_t m_legacyAttribute = 0;
  uint32_t m_specialAttribute = 0;
  uint32_t m_specialLanguage = 0;
  uint32_t m_specialLanguageIndex = 0;
  uint32_t m_specialTextLinkIndex = 0;
  uint32_t m_lumoraAttribute = QVLAYER_LUMORA_NOT_SET;
  uint32_t m_blendMode = 0;
  int m_referLayer = 0;
  uint32_t m_mainColor = 0;
  uint32_t m_subColor = 0x00FFFFFF;
  uint32_t m_maskColor = 0x00FFFFFF;
  int m_useMainColor = 1;
  int m_useSubColor = 1;
  uint32_t m_paletteColor = 0x00FFFFFF;
  int m_opacity = 256;
  int m_maskOpacity = 256;
  int m_visibility = 1;
  uint32_t m_printability = 0;
  int m_colorize = 0;
  int m_locked = 0;
  int m_dummyLocked = 0;
  int m_printRender = 0;
  int m_upperVisibility = 1;
  int m_upperSelected = 0;
  int m_upperLocked = 0;
  int m_modifiable = 1;
  int m_commonLayer = 0;
  int m_newLayer = 0;
  int m_selected = 0;
  int m_width = 0;
  int m_height = 0;
  double m_resolution = 0;
  UCPoint m_offset;
  double m_offsetResolution = 0;
  UCLength m_offsetX;
  UCLength m_offsetY;
  int m_paletteIndent = 0;
  QVPageDocument *m_page = nullptr;
  UCRect m_renderClipArea;
  QVLayer *m_renderMask = nullptr;
  QVLayerThumbnail *m_thumbnail = nullptr;
  int m_noReadImage = 0;
  int m_visibleAtRead = -1;
  UCFilePath m_temporaryPath;
  int m_imageShared = 0;
  QVAliasID m_aliasID;

 protected:
  uint32_t m_kindState2 = 0;

 private:
  uint32_t m_fillingType = 0;

 public:
  // ---- render settings: what a render array draws the layer with (opacity 0-256)
  int IsInRender() const { return m_inRender; }
  void SetInRender(int on) { m_inRender = on; }
  int GetRenderColorize() const { return m_renderColorize; }
  uint32_t GetRenderMainColor() const { return m_renderMainColor; }
  uint32_t GetRenderSubColor() const { return m_renderSubColor; }
  int GetRenderTransparency() const { return m_renderOpacity; }
  void SetRenderSettings(int colorize, uint32_t mainColor, uint32_t subColor, int opacity) {
    m_renderColorize = colorize;
    m_renderMainColor = mainColor;
    m_renderSubColor = subColor;
    m_renderOpacity = opacity;
  }

 private:
  int m_inRender = 0;
  int m_renderColorize = 0;
  uint32_t m_renderMainColor = 0;
  uint32_t m_renderSubColor = 0x00FFFFFF;
  int m_renderOpacity = 256;
  uint32_t m_highlightFlags = 0;
};
