// One entry of a story's page list: a single page, a two-page spread, or a blank placeholder of the
// imposition view. It knows its page folder inside the story folder, finds the page file and the
// thumbnail there, keeps a copy of the page's geometry and the story window's marks and order key.
#pragma once

#include <cstdint>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/documents/qvpageinfo.h"
#include "platform/ulw/ulwtypes.h"

class UCArchive;
class IUCAbort;
class UCVOffscreen;

// Entry marks.
enum : int32_t {
  QVSTORYLAYER_SELECTED = 0x1,
  QVSTORYLAYER_CURRENT = 0x2,
};

class QVStoryLayer {
 public:
  // A source file the entry came from; only read, kept and written back.
  struct XMLORGFILEINFO {
    UCFilePath relativePath;
    UCFilePath absolutePath;
    int64_t length = 0;
    // tm fields: seconds, minutes, hours, day of month, month, year since 1900, day of week, day of
    // year, daylight flag.
    int32_t created[9] = {};
    int32_t modified[9] = {};
    int32_t noUpdate = 0;
  };

  // A blank placeholder.
  QVStoryLayer();
  // A page entry of the story folder; its page folder is made at once when createFolder is non-zero.
  QVStoryLayer(const UCFilePath &storyFolder, int createFolder);
  // The cached thumbnail is never shared: a copy starts without one.
  QVStoryLayer(const QVStoryLayer &src);
  QVStoryLayer &operator=(const QVStoryLayer &src);
  virtual ~QVStoryLayer();

  int IsBlank() const { return m_blank; }
  void GetStoryFolderPath(UCFilePath &out) const { out = m_storyFolder; }
  void SetStoryFolderPath(const UCFilePath &folder) { m_storyFolder = folder; }
  // Index 0 memo 0, any other memo 1.
  void GetMemo(UCString &out, int index) const { out = index == 0 ? m_memo[0] : m_memo[1]; }
  void SetMemo(const char *text, int index) { (index == 0 ? m_memo[0] : m_memo[1]) = text ? text : ""; }

  // Chooses and remembers a sequence name when none is set yet.
  void GetPageFolderName(UCString &out);
  // Also forgets the page file name found before.
  void SetPageFolderName(const char *name);
  int32_t GetStructure() const { return m_structure; }
  void SetStructure(int32_t structure);
  int IsDoubleStructure() const { return m_structure == 0; }

  int IsSelected() const { return (m_marks & QVSTORYLAYER_SELECTED) != 0; }
  int IsCurrent() const { return (m_marks & QVSTORYLAYER_CURRENT) != 0; }
  void Select(int on) { m_marks = on ? QVSTORYLAYER_SELECTED : 0; }
  void SetCurrent() {
    if (m_marks & QVSTORYLAYER_SELECTED) m_marks |= QVSTORYLAYER_CURRENT;
  }
  void ClearCurrent() { m_marks &= ~QVSTORYLAYER_CURRENT; }

  int32_t GetAlignIndex() const { return m_alignIndex; }
  void SetAlignIndex(int32_t index) { m_alignIndex = index; }

  QVPageInfo *GetPageInfo() { return &m_pageInfo; }
  const QVPageInfo *GetPageInfo() const { return &m_pageInfo; }
  // Copies, then applies the entry's structure.
  void SetPageInfo(const QVPageInfo &info);
  // Also writes the geometry into the page file; a new base resolution clears the page first.
  void ChangePageInfo(const QVPageInfo &info);

  // ---- paths
  void GetPageFolderPath(UCFilePath &out);
  // Empty when the page folder does not exist.
  void GetPageFilePath(UCFilePath &out);
  void GetThumbnailFilePath(UCFilePath &out);
  void CreatePageFolder();
  int IsExistencePage();
  int IsPageFolderLocking();

  // ---- pages
  int CreatePage();
  // 1 done, 0 for a blank entry, -1 when the deletion failed.
  int DeletePage(int toRecycleBin);
  int ClearPage(int toRecycleBin);
  void CopyPageTemplateFolder(const UCFilePath &templateFolder);

  // ---- thumbnails
  UCVOffscreen *GetThumbnail() const { return m_thumbnail; }
  void SetThumbnail(UCVOffscreen *image);
  void ClearThumbnail();
  // The caller owns the image; null when there is no thumbnail, it cannot be decoded or abort (polled
  // while decoding) stopped it.
  UCVOffscreen *LoadThumbnail(IUCAbort *abort = nullptr);
  int CheckRefreshThumbnail();

  // ---- windows that show the page
  void AddDisplayWindow(HWND window);
  void RemoveDisplayWindow(HWND window);
  int IsDisplay(HWND window) const;

  // ---- archive form
  void Serialize(UCArchive &ar);
  void Read(UCArchive &ar);
  void Write(UCArchive &ar);

 private:
  void CopyFields(const QVStoryLayer &src);

  int32_t m_blank = 1;
  UCFilePath m_storyFolder;
  UCString m_memo[2];
  UCString m_folderName;
  UCString m_pageFileName;
  int32_t m_structure = 1;
  int32_t m_marks = 0;
  UCVOffscreen *m_thumbnail = nullptr;
  int64_t m_thumbnailTime = 0;
  int32_t m_alignIndex = 0;
  QVPageInfo m_pageInfo;
  std::vector<HWND> m_windows;
  UCFilePath m_sourcePath;
  XMLORGFILEINFO m_sources[2];
};
