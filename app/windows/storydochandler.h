// The owner of one story: its document, the thumbnail worker, the record of the story's pages that page
// windows have open, and the lists the print-ready export fills. The lock guards the entries' cached
// thumbnails, the story views the worker tells and the open pages; the export worker reads the open
// pages from its own thread.
#pragma once

#include <cstdint>
#include <vector>

#include "app/windows/documenthandler.h"
#include "app/windows/storythumbnailloader.h"
#include "common/memory/uctarray.h"
#include "common/thread/uccriticalsection.h"
#include "platform/ulw/ulwtypes.h"

class CPageDocHandler;
class QVPageDocument;
class QVPageView;
class QVStoryDocument;
class QVStoryLayer;
class UCFilePath;

inline constexpr unsigned QVALERT_STORY_READ_ONLY = 0x8280012Cu;
inline constexpr unsigned QVALERT_STORY_IMPOSITION = 0x80800150u;

class CStoryDocHandler : public CDocumentHandler {
 public:
  CStoryDocHandler();
  // The worker is stopped and joined before the document goes.
  ~CStoryDocHandler() override;

  // Takes the document over (none: the handler holds none).
  void SetDocument(QVStoryDocument *story);
  QVStoryDocument *GetStoryDocument() const { return m_story; }
  // The story as the person knows it: its file name without the extension, or the name a new story has.
  UCString GetDisplayName() const;
  UCCriticalSection &GetLock() { return m_lock; }

  // Windows that hear 5120 when a thumbnail is ready.
  void AddStoryView(HWND view);
  void RemoveStoryView(HWND view);

  void StopThumbnailLoader();
  void RestartThumbnailLoader();
  // Stops the worker for a change of the entries and starts it again when the change is over, also
  // when it fails.
  class LoaderPause {
   public:
    explicit LoaderPause(CStoryDocHandler &handler) : m_handler(handler) { handler.StopThumbnailLoader(); }
    ~LoaderPause() { m_handler.RestartThumbnailLoader(); }
    LoaderPause(const LoaderPause &) = delete;
    LoaderPause &operator=(const LoaderPause &) = delete;

   private:
    CStoryDocHandler &m_handler;
  };
  CStoryThumbnailLoader *GetThumbnailLoader() { return m_loader; }
  // A page of the story was saved: its thumbnail is read again.
  void OnPageSaved(QVStoryLayer *entry);
  // The story file and the given pages of the story saved as one unit (nothing given: the modified
  // pages open in windows); 1 saved. On failure the error goes on, the old story and its pages stay
  // on disk, and every page given stays modified.
  int SaveWithPages(std::vector<QVPageDocument *> pages);
  int SaveWithOpenPages();

  // 1 inserted; 3 after the read-only, imposition-view or page-limit alert.
  int InsertNewPage(int index);
  // A page file copied in as a new entry after the first selected one (appended without a selection);
  // 1 done, 3 refused after its alert.
  int ImportPageFile(const UCFilePath &path);
  // 1 when every page entry has the story's resolution and page size.
  int HasUniformPages();

  // ---- pages open in page windows: kept by the windows, one record for each window showing a page
  void AddOpenPage(QVStoryLayer *entry, CPageDocHandler *page);
  // Forgets one window's record of the page.
  void RemoveOpenPage(CPageDocHandler *page);
  struct OpenPage {
    QVStoryLayer *entry;
    CPageDocHandler *page;
  };
  std::vector<OpenPage> GetOpenPages();
  CPageDocHandler *FindOpenPage(const QVStoryLayer *entry);
  int IsAnyPageOpen();
  // The entry whose page the handler has open, or none.
  QVStoryLayer *FindOpenEntry(const CPageDocHandler *page);

  // Set when the story was made under a name of its own choosing and never saved elsewhere.
  int32_t isNewStory = 0;

  // ---- the print-ready export's results, by page number - 1; sized by the command
  int32_t noncomResolutionCount = 0;
  int32_t noncomColorCount = 0;
  UCTArray<double> noncomResolutions;
  UCTArray<int32_t> noncomColorModes;

 private:
  // 0 after the read-only or imposition-view alert.
  int CanChangeEntries();
  int ShowPageLimit(int pages);

  QVStoryDocument *m_story = nullptr;
  UCCriticalSection m_lock;
  std::vector<HWND> m_storyViews;
  std::vector<OpenPage> m_openPages;
  CStoryThumbnailLoader *m_loader = nullptr;
};

// The page to output, page numbered from 1. Without a story handler the view's own page (opened 0);
// else the document of a window that has the page open (opened 0), or the page read from its file with
// all layers and the story's texts (opened 1: the caller deletes it); none without the page or its file.
// The export worker calls it from its own thread.
QVPageDocument *GetOutputPageDocument(CStoryDocHandler *story, QVPageView *view, int page, int flags, int &opened);
// The same, reading only the layers of the kinds listed (all without a list); loaded 1 when read.
QVPageDocument *GetStoryPageDocument(CStoryDocHandler *story, QVPageView *view, int page, int flag, int &loaded,
                                     const UCTArray<uint32_t> *kinds);
