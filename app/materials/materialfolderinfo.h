// The descriptor of a material folder ("info.mfd"): what the main file is, its name, keywords, type
// text and resolution; it opens the main file and puts the material onto a page.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/layers/qvlayer.h"
#include "platform/win/windows.h"

class CPageView;
class CToolParam;
class IUCAbort;
class QVColorSet;
class QVPageDocument;
class UCPoint;
class UCVOffscreen;

// Kinds of main file; a descriptor holds exactly one.
enum : uint16_t {
  MATERIAL_KIND_STORY = 0x0001,
  MATERIAL_KIND_PAGE_FILE = 0x0002,
  MATERIAL_KIND_LAYER = 0x0004,
  MATERIAL_KIND_IMAGE = 0x0008,
  MATERIAL_KIND_OTHER = 0x0010,
  MATERIAL_KIND_WEB_DATA = 0x0020,
  MATERIAL_KIND_TONE = 0x0040,
  MATERIAL_KIND_COPIER_DATA = 0x0080,
  MATERIAL_KIND_COLOR_SET = 0x0100,
  MATERIAL_KIND_LAYER_SET = 0x1000,
  MATERIAL_KIND_FIXED_PICTURE = 0x2000,
  MATERIAL_KIND_PAGE = 0x4000,
  MATERIAL_KIND_TOOL = 0x8000,
};

inline constexpr const char *MATERIAL_DESCRIPTOR_NAME = "info.mfd";
inline constexpr const char *MATERIAL_ICON_NAME = "icon.jpg";
inline constexpr double MATERIAL_DEFAULT_RESOLUTION = 600.0;

// What a thumbnail tells of the item's full image.
struct BROWSEITEM_IMAGEINFO {
  int32_t width = 0;
  int32_t height = 0;
  double resolution = 0.0;
};

// Answers of the registrations.
enum : int32_t {
  MATERIAL_REGISTERED = 0,
  MATERIAL_REGISTER_FAILED = 1,
  MATERIAL_REGISTER_REFUSED = 2,
  MATERIAL_REGISTER_NO_FRAMES = 3,
};

struct MATERIALFOLDERINFO {
  MATERIALFOLDERINFO() = default;
  ~MATERIALFOLDERINFO();
  MATERIALFOLDERINFO(const MATERIALFOLDERINFO &) = delete;
  MATERIALFOLDERINFO &operator=(const MATERIALFOLDERINFO &) = delete;

  // 0 when the folder holds no "info.mfd"; a damaged one raises.
  int ReadFromFolder(const UCFilePath &folder);
  // Damaged sections, and main file names that would lead out of the folder, raise 0x2001000B.
  void Read();
  void Write();
  void GetFolderPath(UCFilePath &out) const;
  int IsTextMaterial() const;
  // The main image through its file plug-in (owned by the caller), or null.
  UCVOffscreen *ReadImage(IUCAbort *abort, double *resolution) const;
  UCVOffscreen *LoadIcon() const;
  // 1 when the main file was opened as a document or through the shell.
  int Open() const;
  // Layers made for the page from a layer file or a layer material, appended to out (which owns them).
  int ReadLayers(QVLayerPtrArray &out, QVPageDocument *page, int mode) const;
  // 1 when the kind is one a page takes; mode 1 places at the point, else at the cursor.
  int PasteToPage(CPageView *view, QVLayer *target, int mode, const UCPoint &point) const;

  // ---- registering: a new numbered "mt" folder in target holding the material; the descriptor is
  // written and left filled. Any answer but MATERIAL_REGISTERED removes the new folder, as does an
  // exception, which passes on.
  int Register(const UCFilePath &target, const UCFilePath &source, const char *givenName);
  int RegisterLayers(const UCFilePath &target, const QVLayerPtrArray &source);
  int RegisterPageMaterial(const UCFilePath &target, QVPageDocument *page, const char *givenName);
  // The set saved as "<variant>.qls" in the new folder ("color" without a variant name).
  int RegisterColorSet(const UCFilePath &target, QVColorSet *set, const char *givenName);
  // The tool settings written as "<name>.tos" in the new folder ("tool" without a name).
  int RegisterTool(const UCFilePath &target, CToolParam *param, const char *givenName);

  // A picture of the material fitted into width x height (the caller's), or null. With fill the
  // picture is white width x height at 144 dpi with the fitted picture at its place.
  UCVOffscreen *MakeThumbnail(int width, int height, int fill, IUCAbort *abort, BROWSEITEM_IMAGEINFO *info);
  // Layer materials draw their layer kind's picture (in its frame when large), the others the shell's
  // icon of their main file.
  void DrawIcon(HDC dc, const RECT &cell, int small) const;

  uint16_t materialKind = 0;
  uint32_t layerKind = 0;
  UCFilePath mainFilePath;
  UCFilePath descriptorPath;
  UCFilePath iconPath;
  UCString name;
  UCString keywords;
  UCString typeName;
  QVLayerPtrArray layers;
  double resolution = MATERIAL_DEFAULT_RESOLUTION;

 private:
  int ReadLayerFile(QVLayerPtrArray &out, QVPageDocument *page, int mode) const;
  int ReadLayerMaterial(QVLayerPtrArray &out, QVPageDocument *page, int mode) const;
};

uint16_t GetMaterialFileKind(const UCFilePath &path);
// Colour sets, fixed pictures and tools are previewed at the pane's own size.
int IsFixedPreviewKind(uint16_t kind);
// A 58 x 58 JPEG: an image of that size as it is, any other fitted and centred on white.
void WriteIconJPEG(UCVOffscreen *image, const UCFilePath &path);
// Creates the folder and its hidden "icon.jpg" from the image, or from the default folder picture.
void WriteFolderIcon(const UCFilePath &folder, UCVOffscreen *image);
// Copies the layer's file and those of its child layers into the folder; 0 when one is missing.
int CopyLayerFiles(const UCFilePath &folder, QVLayer *layer);
class QVStoryDocument;
// "<story> page N" or, for a spread, "<story> pages N-N+1".
UCString MakePageMaterialName(QVStoryDocument *story, int index, int spread);
// The path rebuilt from a relative text against the user's linked-material folder; 1 when it exists.
int ResolveMaterialPath(const UCString &relative, UCFilePath &out);
// 1 with the version byte when the file is web or copier data.
int ReadDataFileVersion(const UCFilePath &path, unsigned char &version);

// The colours of a colour set file (".qls") as cells in a white 24-bit picture of width x height at
// 150 dpi: rows of 16 cells of side width / 16 when they fit, else more columns of 1-pixel cells; the
// block centred. Null for another file or a set without colours; name takes the set's name.
UCVOffscreen *MakeColorSetThumbnail(const UCFilePath &path, int width, int height, UCString *name);
