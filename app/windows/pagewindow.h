// The page window: a document window of the main frame showing one page in its page view. It holds a
// reference to the page's handler, as its view does; opening, making, saving, reverting and closing the
// page go through it.
#pragma once

#include <cstdint>

#include "app/windows/docwindow.h"

class CPageDocHandler;
class CPageEditView;
class CPageInfoPane;
class CStoryDocHandler;
class CStoryView;
class CTabCtrl;
class QVStoryLayer;

// Asked before the page is read again from its file.
inline constexpr unsigned PAGE_ALERT_REVERT = 0xD080000Fu;
// A story's page saved under a new name: the copy's path; the story's page keeps its changes.
inline constexpr unsigned PAGE_ALERT_SAVED_AS_COPY = 0x84800172u;

class CPageWindow : public CDocWindow {
 public:
  CPageWindow();
  ~CPageWindow() override;

  // The two factories of what the window shows: a handler holding one reference, an empty page.
  virtual CPageDocHandler *CreatePageDocHandler();
  virtual QVPageDocument *CreatePageDocument();
  // The view the window shows its page in.
  virtual CPageEditView *CreatePageView();

  // 1 opened; the page is read aside first, so a failure leaves the window as it was and passes the
  // error on.
  int OpenPage(const UCFilePath &path) override;
  // info none: the page dialog's remembered description. 1 made.
  int New(const NEWPAGEINFO *info) override;
  // 1 saved, 2 cancelled; a new page or save-as asks for the path.
  int Save(int saveAs) override;
  // 1 read again, 2 when the question was answered No; a failed read keeps every window on the old page.
  int Revert(int ask) override;
  int IsModified() const override;
  // The preset answer, else the save question; 0 when cancelled or when saving failed.
  int QueryClose() override;

  // The view commands (rotation, mirrors, zoom) of the page view; the rest as a document window.
  int GetCommandState(int id) override;
  int DoCommand(int id) override;

  int OpenStory(const UCFilePath &path) override;
  int NewStory(const void *record, int openFirstPage) override;

  CDocumentHandler *GetDocumentHandler() const override;
  CPageDocHandler *GetPageDocHandler() const { return m_pageHandler; }
  QVPageDocument *GetPageDocument() const;
  CPageEditView *GetPageView() const { return m_pageView; }
  int IsPageViewShown() const;
  // The story/page switch: 1 page view, 0 story view, -1 without a switch.
  virtual int GetViewMode() const;
  // The story of a story page; none for a single page.
  virtual CStoryDocHandler *GetStoryDocHandler() const { return m_storyHandler; }
  UCDocument *GetDocument() const override;
  UCDocument *GetStoryDocument() const override;

  // The window and its view show the handler from now on; the old one goes with its last reference.
  void SetPageDocHandler(CPageDocHandler *handler);
  void UpdateTitle();
  // Refreshes the strip of view controls below the view and lays the window out.
  void UpdateViewControls();

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // ---- stories (pagewindowstory.cpp): the story view, the story list and page information beside the
  // page, and the switch between them in the view bar
  CStoryView *GetStoryView() const { return m_storyView; }
  CPageInfoPane *GetPageInfoPane() const { return m_infoPane; }
  int IsStoryListShown() const { return m_listShown; }
  int IsPageInfoShown() const { return m_pageInfoShown; }
  int IsStoryListFit() const { return m_listFit; }
  void SetStoryListShown(int on);
  void SetPageInfoShown(int on);
  void SetStoryListFit(int on);
  // 0 story view, 1 page view (only with a page open).
  void SetViewMode(int mode);
  // 1 opened, 2 cancelled, 3 for a blank entry.
  int OpenStoryPage(QVStoryLayer *entry, int autoSave, int select) override;
  int OpenStoryPageInNewWindow(QVStoryLayer *entry);
  // saveMode 0 save, 1 discard, 2 ask; answer 6 saved, 7 not. 1 closed (also without a page), 2
  // cancelled, 3 while the view shows a folder of the page.
  int ClosePage(int saveMode, int *answer);
  QVStoryLayer *GetNeighbourPage(int next);
  int GoToNeighbourPage(int next, int autoSave, int select);
  int SaveStoryAs(int option) override;
  // The story entry whose page the window shows, or none.
  QVStoryLayer *GetShownEntry() const;
  // The window shows this story from now on (a reference is taken), on its story view.
  void SetStoryDocHandler(CStoryDocHandler *handler);

 protected:
  // The story's save-as path (a story file in the folder it is copied to): 1 chosen, 2 cancelled.
  virtual int RunSaveStoryDialog(UCFilePath &path);
  // The story written at the path chosen for it, its modified pages asked about first.
  int SaveStoryTo(const UCFilePath &path);
  void LayoutStory();
  void UpdateStoryTitle();
  // The open-page record of the page shown goes, the story handler kept.
  void ForgetOpenPage();
  // A story page read again: its record follows the new handler.
  void RebindStoryPage(CPageDocHandler *old, CPageDocHandler *now);
  void ReleaseStory();
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

  CStoryDocHandler *m_storyHandler = nullptr;
  CStoryView *m_storyView = nullptr;
  CPageInfoPane *m_infoPane = nullptr;
  CTabCtrl *m_viewSwitch = nullptr;
  int32_t m_listShown = 1;
  int32_t m_pageInfoShown = 1;
  int32_t m_listFit = 0;

 protected:
  // What the save dialog answered besides the path: the kind (1 story, 2 page), whether a copy is saved
  // and in which older version.
  struct SaveChoice {
    int32_t kind = 2;
    int32_t copy = 0;
    int32_t older = 0;
    uint16_t version = 0x400;
  };
  // The save dialog for a page, offering the copy and version choices (and the story's kind in a story)
  // when saving as: 1 with the path chosen, 2 cancelled.
  virtual int RunSaveDialog(UCFilePath &path, int saveAs, SaveChoice &choice);
  // Makes the window when it has none, titles it with the path's file name, shows and activates it.
  int ShowDocument(const UCFilePath &path);
  // The window made, the view bound to the handler, titled, shown and activated.
  int ShowPage(CPageDocHandler *handler);
  void OnSize(int width, int height) override;
  void OnDestroy() override;
  void Unbind();
  void ShowAndActivate();
  // The active window's shown page view takes the application's tablet, in the mode the current tool
  // wants; an inactive one lets go of it.
  void SyncTablet(int active);
  // 1 while the document area has this window active.
  int IsActiveDocument() const;
  // The view let go of its target layer, which left the page: the view shows the whole page. A window
  // that stands for that layer alone may close instead; it must touch nothing of itself once deleted.
  virtual void OnTargetLayerGone();
  // 1 while another page window shows this window's page, so that closing this one loses nothing.
  int IsPageShownElsewhere() const;

  CPageDocHandler *m_pageHandler = nullptr;
  CPageEditView *m_pageView = nullptr;
};

// The page window bound to its window class: a document window of the main frame's client.
class CPageWindowObject : public CPageWindow {
 public:
  void GetWndClassName(UCString &name) override { name = "CPageWindow"; }
  void GetWndClassInfo(WNDCLASSEXA &wc) override;

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
};

// The page windows in z-order that hold a page handler and show their page view; none at the end.
CPageWindow *GetActivePageWindow();
CPageWindow *GetNextPageWindow(CPageWindow *window);
// The document window in front while it shows a page with its view; none while the one in front shows
// something else (a story's page list). Undo and its history act on this page.
CPageWindow *GetFrontPageWindow();
