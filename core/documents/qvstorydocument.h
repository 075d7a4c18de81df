// A story: an ordered list of page entries kept in a story folder, with the story's title, author,
// subtitle and number, the book layout, the page-number (nombre) settings and the geometry new pages
// take. Page numbers count pages, not entries: a single page holds one, a spread two.
//
// Sections of the implementation: qvstorydocument.cpp (entries, page numbers, layout, selection, page
// operations, views), qvstoryfile.cpp (the story file, renumbering of the page folders, saving under
// another path).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/memory/uctarray.h"
#include "core/documents/qvdocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvstorypage.h"

class QVPageDocument;
class QVPageView;
class QVLayer;
class QVSaveJournal;

inline constexpr uint32_t QVSTORY_FILE_TYPE = 0x51565354u;  // 'QVST'
inline constexpr uint16_t QVSTORY_VERSION = 0x500;
// A page folder could not be renamed (the folder is its one argument).
inline constexpr unsigned QVALERT_PAGE_FOLDER_RENAME = 0x42800386u;

using QVStoryLayerPtrArray = UCTPtrArray<QVStoryLayer *>;

class QVStoryDocument : public QVDocument {
 public:
  struct CREATESTRUCT {
    CREATESTRUCT() { Init(); }
    CREATESTRUCT(const CREATESTRUCT &) = default;
    CREATESTRUCT &operator=(const CREATESTRUCT &) = default;
    void Init();

    UCFilePath parentFolder;
    // Also the story file's name.
    UCString folderName;
    UCString title;
    int32_t storyNumber = 0;
    UCString author;
    UCString subTitle;
    int32_t pageEnding = 1;
    int32_t pageStart = 0;
    // 1 single pages, 0 two-page spreads.
    int32_t pageStructure = 1;
    int32_t pageCount = 1;
    int32_t spare = 1;
    QVPageInfo pageInfo;
    UCFilePath templateFolder;
    double thumbnailResolution = 37.5;
    uint32_t titlePos = 0;
    uint32_t authorPos = 0;
    uint32_t numberPos = 2;
    int32_t viewNombre = 1;
    uint32_t nombrePos = 1;
    double nombreFontSize = 0;
    UCString nombreFont;
    UCString nombreLeft;
    UCString nombreRight;
    int32_t startNumber = 1;
    int32_t resetNombre = 1;
    int32_t resetInfo = 1;
    uint32_t reset = 0;
  };

  QVStoryDocument();
  ~QVStoryDocument() override;
  QVStoryDocument(const QVStoryDocument &) = delete;
  QVStoryDocument &operator=(const QVStoryDocument &) = delete;

  static int32_t GetDefaultPageEnding();
  static int32_t GetDefaultPageStart();
  static void GetDefaultNombreFont(UCString &out);

  // ---- settings
  void GetTitle(UCString &out) const { out = m_title; }
  void SetTitle(const char *t) { m_title = t ? t : ""; }
  int32_t GetStoryNumber() const { return m_storyNumber; }
  void SetStoryNumber(int32_t n) { m_storyNumber = n; }
  void GetAuthor(UCString &out) const { out = m_author; }
  void SetAuthor(const char *t) { m_author = t ? t : ""; }
  void GetSubTitle(UCString &out) const { out = m_subTitle; }
  void SetSubTitle(const char *t) { m_subTitle = t ? t : ""; }
  int32_t GetPageEnding() const { return m_pageEnding; }
  void SetPageEnding(int32_t e) { m_pageEnding = e; }
  // In the imposition view the opposite of the page ending.
  int32_t GetPageStart() const;
  void SetPageStart(int32_t s) { m_pageStart = s; }
  int32_t GetPageView() const { return m_pageView; }
  // Clears every entry's marks.
  void SetPageView(int32_t view);
  // In the imposition view the blank entries count too.
  int32_t GetPageCount() const;
  void SetPageCount(int32_t n) { m_pageCount = n; }
  uint32_t GetTitlePos() const { return m_titlePos; }
  void SetTitlePos(uint32_t p) { m_titlePos = p; }
  uint32_t GetAuthorPos() const { return m_authorPos; }
  void SetAuthorPos(uint32_t p) { m_authorPos = p; }
  uint32_t GetNumberPos() const { return m_numberPos; }
  void SetNumberPos(uint32_t p) { m_numberPos = p; }
  int32_t GetViewNombre() const { return m_viewNombre; }
  void SetViewNombre(int32_t v) { m_viewNombre = v; }
  uint32_t GetNombrePos() const { return m_nombrePos; }
  void SetNombrePos(uint32_t p) { m_nombrePos = p; }
  double GetNombreFontSize() const { return m_nombreFontSize; }
  void SetNombreFontSize(double s) { m_nombreFontSize = s; }
  void GetNombreFont(UCString &out) const { out = m_nombreFont; }
  void SetNombreFont(const char *t) { m_nombreFont = t ? t : ""; }
  void GetNombreLeft(UCString &out) const { out = m_nombreLeft; }
  void SetNombreLeft(const char *t) { m_nombreLeft = t ? t : ""; }
  void GetNombreRight(UCString &out) const { out = m_nombreRight; }
  void SetNombreRight(const char *t) { m_nombreRight = t ? t : ""; }
  int32_t GetStartNumber() const { return m_startNumber; }
  void SetStartNumber(int32_t n) { m_startNumber = n; }
  int32_t GetResetNombre() const { return m_resetNombre; }
  void SetResetNombre(int32_t v) { m_resetNombre = v; }
  int32_t GetResetInfo() const { return m_resetInfo; }
  void SetResetInfo(int32_t v) { m_resetInfo = v; }
  uint32_t GetReset() const { return m_reset; }
  void SetReset(uint32_t v) { m_reset = v; }
  QVPageInfo *GetPageInfo() { return &m_pageInfo; }
  // Copies, then marks it a left page.
  void SetPageInfo(const QVPageInfo &info);

  // ---- entries
  QVStoryLayerPtrArray &GetLayerArray() { return m_entries; }
  QVStoryLayer *GetLayer(int index) const;
  int GetLayerCount(int visibleOnly = 0) const;
  int GetBlankPageCount() const;
  int IsIncludeStructure() const;
  // Takes ownership.
  void AddStoryLayer(QVStoryLayer *entry);
  // The page folder is not touched.
  void DeleteLayer(int index);
  void Destroy();
  void GetFolderPath(UCFilePath &out) const;
  void SetFolderPath(const UCFilePath &folder);

  // ---- page numbers (from 0 unless said otherwise)
  int PageToIndex(int page) const;
  int IndexToPage(int index, int skipBlank) const;
  QVStoryLayer *GetLayerFromPage(int page) const;
  int GetPageNumberFromLayer(int &page, const QVStoryLayer *entry, int skipBlank) const;
  int GetPageNumberFromDocument(int &page, const QVPageDocument *pageDocument, int skipBlank) const;
  QVStoryLayer *GetLayerFromPageFile(const UCFilePath &path) const;

  // ---- book layout; n counted from 1
  int IsLeftPage(int page) const;
  // 4 left, 8 right; with flag 0 left, 1 right.
  int GetBookLayout(int n, int flag) const;
  int CanCombine(int n) const;
  int GetFormeMinPageCount() const;
  void AlignPageLeftRight();
  void GetInsertTextPos(QVPageDocument *page, QVPageView *view, int n, QVLayer *layer, const UCRect &previous);

  // ---- selection
  int GetSelectedLayerCount() const;
  int GetFirstSelectedIndex() const;
  QVStoryLayer *GetSelectedLayer(int i) const;
  QVStoryLayer *GetFirstSelectedLayer() const { return GetSelectedLayer(0); }
  QVStoryLayer *GetCurrentLayer() const;
  void SelectPage(int page, int select, int keepOthers);
  // Shift extends the selection, Ctrl toggles the clicked entry.
  void ClickPage(int page);

  // ---- page operations
  int InsertPage(int count, int position, int32_t structure);
  int InsertPageFromInfo(int count, int position, const QVPageInfo &info);
  int InsertPageFromFile(int count, int position, const UCFilePath *templateFolder);
  QVStoryLayer *InsertSinglePage(int position, int createPage);
  int CreateAllPage(int withStoryInfo);
  int CombinePage(int index, double thumbnailResolution);
  int ChangeViewMode(int32_t mode, int leastPages);
  // Gives the page folders their page numbers and saves the story file, as one unit: 0, with every
  // folder back in place, on failure; after a crash the next open puts the folders back, or on to
  // their new names when the story file already lists them.
  int AlignPageFolderNumber(int showMessage);

  // ---- documents (qvstoryfile.cpp)
  // param: a CREATESTRUCT.
  int OnNewDocument(void *param) override;
  // Also settles what an unfinished earlier save of the story left in its folder.
  int OnOpenDocument(UCFilePath &path) override;
  // Under another path the new story folder is built under a hidden temporary name beside it and takes
  // its name in one step at the end (an existing folder of that name is replaced whole); a failure or a
  // crash leaves no folder of that name behind.
  int OnSaveDocument(UCFilePath *path) override;
  // Saves the pages (open pages of the story's entries) and the story file as one unit: each page is
  // saved into a copy of its page folder under a new name, the story file's replacement switches the
  // entries to them, and only then are the old page folders deleted. A failure or a crash leaves the
  // old story with its old pages.
  int SaveWithPages(const std::vector<QVPageDocument *> &pages);
  void Serialize(UCArchive &ar) override;
  // Saving for an older version (0x300, 0x400) re-saves every page under another path.
  void SetSerializeVersion(uint16_t version) override;
  void ClearSerializeVersion() override;

  // Tests make a step fail: called before each folder rename and each page folder copied or re-saved
  // by a save under another path (and before the new folder takes its name), and before each page
  // folder copied and the story file's commit by a save with pages. Null restores the default.
  using FileStepHook = std::function<void(const UCFilePath &)>;
  static void SetFileStepHook(FileStepHook hook);

 private:
  void Read(UCArchive &ar);
  void Write(UCArchive &ar);
  QVStoryLayer *NewEntry(int32_t structure, const QVPageInfo &info);
  void InsertEntries(std::vector<QVStoryLayer *> &made, int position);
  // count new entries put in at the position, each with the template folder's contents when one is given;
  // when one cannot be made, none goes in.
  int InsertNewEntries(int count, int position, int32_t structure, const QVPageInfo &info,
                       const UCFilePath *templateFolder);
  void SaveInPlace();
  void PointEntriesAt(const UCFilePath &folder);
  void SaveUnderPath(UCFilePath &path);
  // The page folder names a story file lists; false when it exists and cannot be read.
  static bool ListFolders(const UCFilePath &storyFile, std::vector<UCString> &names);
  // Finishes or undoes a renumbering of the story's page folders that never ended.
  static void SettleRenumbering(const UCFilePath &storyFile);
  int SaveWithPagesJournaled(const std::vector<QVPageDocument *> &pages, QVSaveJournal &journal,
                             const std::vector<UCString> *listed);
  std::vector<UCString> FolderNames();

  UCString m_title;
  int32_t m_storyNumber = 0;
  UCString m_author;
  UCString m_subTitle;
  int32_t m_pageEnding;
  int32_t m_pageStart;
  int32_t m_pageView = 0;
  int32_t m_pageCount = 1;
  uint32_t m_titlePos = 0;
  uint32_t m_authorPos = 0;
  uint32_t m_numberPos = 2;
  int32_t m_viewNombre = 1;
  uint32_t m_nombrePos = 1;
  double m_nombreFontSize;
  UCString m_nombreFont;
  UCString m_nombreLeft;
  UCString m_nombreRight;
  int32_t m_startNumber = 1;
  int32_t m_resetNombre = 1;
  int32_t m_resetInfo = 1;
  uint32_t m_reset = 0;
  QVStoryLayerPtrArray m_entries;
  QVPageInfo m_pageInfo;
  int32_t m_olderVersionSet = 0;
  // The journal of a failed save with pages, held while the story in memory uses the page folders
  // that save made.
  std::unique_ptr<QVSaveJournal> m_heldJournal;
};
