// One entry of the material library as every view sees it: a file or folder on disk, or a virtual
// folder (a root, favourites, histories, search results). An item answers what it is, resolved
// lazily from the disk, how it is named and ordered, what its children are, and carries the file
// operations of the library.
#pragma once

#include <cstdint>
#include <memory>

#include "app/materials/materialfolderinfo.h"
#include "app/materials/tonefolder.h"
#include "common/file/ucfindfile.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/time/uctime.h"
#include "platform/win/windows.h"

class CItemLink;
class IUCAbort;
class QVTone;
struct IShellFolder;
struct IEnumIDList;
struct ITEMIDLIST;
class UCVOffscreen;

enum : int32_t {
  ITEMKIND_TONE_FOLDER = 2,
  ITEMKIND_ICON_FOLDER = 3,
  ITEMKIND_MATERIAL = 4,
  ITEMKIND_STORY = 5,
  ITEMKIND_PAGE = 6,
  ITEMKIND_PLUGIN_IMAGE = 7,
  ITEMKIND_TONE = 8,
  ITEMKIND_OTHER = 9,
  ITEMKIND_UNRESOLVED = 10,
};

enum : int32_t {
  VIRTUAL_NONE = 0,
  VIRTUAL_TONE_ROOT = 1,
  VIRTUAL_MATERIAL_ROOT = 2,
  VIRTUAL_TONE_FAVORITES = 3,
  VIRTUAL_MATERIAL_FAVORITES = 4,
  VIRTUAL_TONE_HISTORY = 5,
  VIRTUAL_MATERIAL_HISTORY = 6,
  VIRTUAL_TONE_FOUND = 7,
  VIRTUAL_MATERIAL_FOUND = 8,
  VIRTUAL_FRAME_LINES = 10,
  VIRTUAL_BALLOONS = 12,
};

// SetThumbnail takes the picture only with this flag.
inline constexpr uint32_t BROWSEITEM_THUMBNAIL_IMAGE = 0x2000;

enum : int32_t {
  STOREKIND_NONE = 0,
  STOREKIND_FACTORY_TONE = 1,
  STOREKIND_USER_TONE = 2,
  STOREKIND_FACTORY_MATERIAL = 3,
  STOREKIND_USER_MATERIAL = 4,
};

// Drawing flags.
enum : uint32_t {
  BROWSEITEM_DRAW_THUMBNAIL = 0x0001,
  BROWSEITEM_DRAW_ICON = 0x0002,
  BROWSEITEM_DRAW_OPEN_ICON = 0x0004,
  BROWSEITEM_DRAW_CENTRE = 0x1000,
  BROWSEITEM_DRAW_IMAGE = 0x2000,
  BROWSEITEM_DRAW_GHOST = 0x4000,
};

// The alert of a name that is taken.
inline constexpr uint32_t BROWSEITEM_ALERT_NAME_TAKEN = 0x82800166u;

class CBrowseItem {
 public:
  CBrowseItem();
  explicit CBrowseItem(const UCFilePath &path);
  CBrowseItem(const CBrowseItem &src);
  CBrowseItem &operator=(const CBrowseItem &src);
  virtual ~CBrowseItem();

  // 0 when the path does not exist (the item is then left as it was).
  int SetPath(const UCFilePath &path);
  // A virtual folder of the kind; an empty name takes the kind's own.
  void SetVirtual(int32_t kind, const char *name = nullptr);
  void SetDisplayName(const char *name);
  void Assign(const CBrowseItem &src) { *this = src; }
  void Reset();
  // Forgets everything resolved or loaded, so that the item looks at the disk again.
  void Invalidate() { ClearCache(); }

  int32_t GetItemKind();
  int32_t GetVirtualKind() const { return m_virtualKind; }
  int IsVirtual() const { return m_virtualKind != VIRTUAL_NONE; }
  int IsToneFolder() { return GetItemKind() == ITEMKIND_TONE_FOLDER; }
  int IsIconFolder() { return GetItemKind() == ITEMKIND_ICON_FOLDER; }
  int IsMaterial() { return GetItemKind() == ITEMKIND_MATERIAL; }
  int IsPlugInImage() { return GetItemKind() == ITEMKIND_PLUGIN_IMAGE; }
  int IsTone() { return GetItemKind() == ITEMKIND_TONE; }

  // Null unless a tone (8) that reads; a tone that does not read turns the item to 9.
  QVTone *GetTone();
  // Null unless a material (4) whose descriptor reads; one that does not turns the item to 9.
  MATERIALFOLDERINFO *GetMaterialInfo();
  // The tone folder of a tone folder item, or of the folder a tone lies in.
  CToneFolder *GetToneFolder();
  const UCFilePath &GetDescriptorPath() const { return m_descriptorPath; }
  const UCFilePath &GetIconPath() const { return m_iconPath; }

  int GetFilePath(UCFilePath &out) const;
  const UCFilePath &GetPath() const { return m_path; }
  // Bound to the shell: its parent folder there and its id lists, absolute and relative to that parent.
  int IsShellItem() const { return m_parentFolder && m_absoluteList && m_relativeList; }
  int IsShared() const;
  // A ".lnk" file or a symbolic link.
  int IsShortcut() const;
  int IsSame(const CBrowseItem &other) const;
  int IsFolder() const;
  int Exists() const;
  int GetStoreKind() const;
  int IsToneStore() const;
  int IsMaterialStore() const;
  int IsStoreKind5() const { return GetStoreKind() == 5; }
  int IsSystemItem() const;
  int IsProtected();
  int IsOpenInWindow() const;
  int GetFindData(UCFindData &out) const;
  int GetFileSize(uint64_t &out);
  int GetFileTime(UCTime &out);
  UCString GetDisplayName();
  UCString GetTypeName();
  // Real folders first, then files and materials by name without regard to case, then virtual folders.
  int Compare(CBrowseItem &other);

  // New items the caller owns; null at the end. failed is set when the folder cannot be listed.
  CBrowseItem *FindFirstChild(int *failed = nullptr);
  CBrowseItem *FindNextChild();
  int HasSubFolders();
  // The hidden "icon.jpg" of a folder of a material store.
  int GetFolderIconPath(UCFilePath &out) const;

  // ---- thumbnails
  int HasThumbnail() const { return m_thumbnail != nullptr; }
  UCVOffscreen *GetThumbnail() const { return m_thumbnail.get(); }
  // With BROWSEITEM_THUMBNAIL_IMAGE an icon folder, material, plug-in image or tone takes the picture
  // (1); otherwise the caller keeps it (0).
  int SetThumbnail(UCVOffscreen *image, uint32_t flags);
  void SetImageInfo(const BROWSEITEM_IMAGEINFO &info) { m_imageInfo = std::make_unique<BROWSEITEM_IMAGEINFO>(info); }
  const BROWSEITEM_IMAGEINFO *GetImageInfo() const { return m_imageInfo.get(); }
  // A new picture fitted into width x height (the caller's), or null; a picture that cannot be had
  // turns a plug-in image, material or tone to kind 9.
  UCVOffscreen *MakeThumbnail(int width, int height, IUCAbort *abort, BROWSEITEM_IMAGEINFO &info);
  // 1 when the item's folder has a thumbnail cache (always for kinds that keep none); out, when given,
  // takes the cached picture (the caller's) or null when it is missing or older than the file. A
  // read-only file, or a tone in a locked folder, cannot change, so its picture is taken whatever its
  // time. An icon folder gives its "icon.jpg"; one without turns to kind 9 and answers 0.
  int QueryThumbnailCache(UCVOffscreen **out, BROWSEITEM_IMAGEINFO *info = nullptr);
  // Asks the writable flag QueryThumbnailCache passes to the cache.
  int IsThumbnailWritable();
  // info as the cache keeps it with the picture.
  UCVOffscreen *LoadCachedThumbnail(BROWSEITEM_IMAGEINFO *info = nullptr);
  void StoreThumbnailCache(UCVOffscreen *image, const BROWSEITEM_IMAGEINFO *info = nullptr);
  int ReadImageInfo(BROWSEITEM_IMAGEINFO &info);

  // ---- drawing into a cell; each answers 1 when it drew (DrawIcon 0 for a virtual kind without a
  // picture, DrawTone 0 without a tone).
  int Draw(HDC dc, const RECT &cell, uint32_t flags);
  int DrawTone(HDC dc, const RECT &cell, uint32_t flags);
  int DrawIcon(HDC dc, const RECT &cell, uint32_t flags);
  // The item's entry in the shell's system image list; 0 for virtual items.
  int GetSystemIconIndex(uint32_t flags);

  // ---- file operations
  int Open();
  int ShowInProperty(int keepTab);
  int Rename(const char *newName);
  int CopyInto(const UCFilePath &folder, const char *name, UCFilePath *copied);
  int Delete(int toTrash);

 private:
  void ClearCache();
  void ResolveKind();
  CBrowseItem *NextRootChild();
  CBrowseItem *NextRealChild();
  CBrowseItem *NextShellChild();
  void BindShell();
  void ReleaseShell();
  // The shell's attributes of the item among those asked; 0 for an unbound item.
  unsigned long ShellAttributes(unsigned long asked) const;

  UCFilePath m_path;
  UCFindFile m_children;
  int m_childrenOpen = 0;
  int32_t m_itemKind = ITEMKIND_UNRESOLVED;
  UCString m_displayName;
  int m_hasDisplayName = 0;
  UCString m_givenName;
  UCString m_typeName;
  int m_hasTypeName = 0;
  uint64_t m_fileSize = 0;
  int m_sizeFailed = 0;
  UCTime m_fileTime;
  int m_timeFailed = 0;
  std::unique_ptr<CToneFolder> m_toneFolder;
  UCFilePath m_descriptorPath;
  std::unique_ptr<QVTone> m_tone;
  UCFilePath m_iconPath;
  std::unique_ptr<MATERIALFOLDERINFO> m_materialInfo;
  int32_t m_virtualKind = VIRTUAL_NONE;
  int32_t m_childCursor = 0;
  std::unique_ptr<CItemLink> m_childList;
  struct ThumbnailDeleter {
    void operator()(UCVOffscreen *image) const;
  };
  std::unique_ptr<UCVOffscreen, ThumbnailDeleter> m_thumbnail;
  std::unique_ptr<BROWSEITEM_IMAGEINFO> m_imageInfo;
  int m_iconIndex = -1;
  uint32_t m_iconFlags = 0;
  // The path stays beside the shell binding: it is the path of the absolute list, kept so that the
  // file-system queries need not ask the shell each time.
  IShellFolder *m_parentFolder = nullptr;
  IShellFolder *m_ownFolder = nullptr;
  ITEMIDLIST *m_absoluteList = nullptr;
  ITEMIDLIST *m_relativeList = nullptr;
  IEnumIDList *m_shellChildren = nullptr;
};

int GetStoreKindOfPath(const UCFilePath &path);
// The first file (not folder) of the folder with the extension.
int FindFileOfExtension(UCFilePath &out, const UCFilePath &folder, const char *extension);
int GetExistingChildPath(UCFilePath &out, const UCFilePath &folder, const char *name);
// The first "name(n).ext" beside the path that is free; 0 when the path does not exist.
int MakeNumberedCopyPath(UCFilePath &path);
