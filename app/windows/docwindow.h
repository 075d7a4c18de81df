// Document windows: a kind, a close query with a preset and a last answer, a window-list id and the
// document operations that the page window carries out.
#pragma once

#include <cstdint>

#include "app/windows/basewindow.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/documents/qvpagedocument.h"

class CDocumentHandler;
class QVPageDocument;
class QVPageView;
class QVStoryLayer;
class QVStoryDocument;
class UCDocument;

class CDocWindow : public CBaseWindow {
 public:
  explicit CDocWindow(uint32_t kind);
  ~CDocWindow() override;

  // 0 when closing was cancelled.
  virtual int QueryClose() { return 1; }
  // Asks first; a refusal keeps the window.
  int Close() override;
  // The answer the next close gives instead of asking: 1 save, 0 do not save, -1 ask.
  void PresetCloseAnswer(int answer) { m_presetCloseAnswer = answer; }
  int GetPresetCloseAnswer() const { return m_presetCloseAnswer; }
  // After a close: 6 saved, 7 not saved, -1 none.
  int GetCloseAnswer() const { return m_closeAnswer; }
  // Destroys the window; the object goes with it.
  void DeleteWindow();
  int32_t GetWindowListId() const { return m_windowListId; }
  void SetWindowListId(int32_t id) { m_windowListId = id; }
  // The document the window shows, or none.
  virtual UCDocument *GetDocument() const { return nullptr; }
  // The story document a page of a story belongs to, or none.
  virtual UCDocument *GetStoryDocument() const { return nullptr; }

  // The document operations, carried out by the page window; a window without a document does nothing
  // and answers 3 (or 0). Done is 1, cancelled 2.
  // The page handler while a page is shown, else the story handler.
  virtual CDocumentHandler *GetDocumentHandler() const { return nullptr; }
  virtual int IsModified() const { return 0; }
  // info none: the new-page dialog asks.
  virtual int New(const NEWPAGEINFO *) { return 3; }
  virtual int OpenPage(const UCFilePath &) { return 3; }
  virtual int OpenStory(const UCFilePath &) { return 3; }
  // record: the story's creation record, none to ask for one.
  virtual int NewStory(const void *, int /*openFirstPage*/) { return 3; }
  // select: the entry becomes the story's only selected one.
  virtual int OpenStoryPage(QVStoryLayer *, int /*autoSave*/, int /*select*/) { return 3; }
  virtual int Save(int /*saveAs*/) { return 3; }
  virtual int SaveStoryAs(int /*option*/) { return 3; }
  virtual int Revert(int /*ask*/) { return 3; }

  // The application answers with the top document window's state for the commands it does not know
  // itself: without commands of its own, a document window has them off.
  int GetCommandState(int) override { return APPCMD_DISABLED; }

  void Create(HWND parent, const RECT *rect) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  void OnFinalMessage(HWND) override;

 protected:
  int32_t m_windowListId = 0;
  int32_t m_deleting = 0;
  int32_t m_presetCloseAnswer = -1;
  int32_t m_closeAnswer = -1;
};

// The object of a window that this program bound, as a document window; none for any other window.
CDocWindow *GetDocWindowFromHandle(HWND hwnd);

// The windows an in-process drag looks at in the application, in order: its palettes in z-order, its
// document windows from the front, the assistant's tab view, the document client.
int GetAppDragWindows(HWND *out, int max);
// The child windows of the assistant's selected tab view; none until the assistant gives them.
void SetTabViewWindows(CBaseWindow::DragWindowsProvider provider);
