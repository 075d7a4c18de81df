// The view of a page window: bound to the page handler by a counted reference, it shows the whole page
// rendered to fit its client area, centred.
#pragma once

#include "app/windows/basewindow.h"

class CPageDocHandler;
class UCVOffscreen;

class CPageEditView : public CBaseWindow {
 public:
  CPageEditView();
  ~CPageEditView() override;

  // Takes a reference and registers with the handler; the handler already bound returns at once.
  void AttachDocHandler(CPageDocHandler *handler);
  // Unregisters and gives the reference back; 0 when nothing was bound.
  int DetachDocHandler();
  // Attaches a handler given, then makes the window as a child of parent unless it exists.
  void SetDocHandler(CPageDocHandler *handler, HWND parent);
  CPageDocHandler *GetDocHandler() const { return m_handler; }
  // Whether the view shows one folder of the page rather than the whole page.
  int HasFocusLayer() const { return 0; }

  // Renders the page again.
  void Update(int hint, void *param) override;
  // What the view shows: the page at this resolution, its image placed at the rectangle (client
  // coordinates); 0 and empty before anything was rendered.
  double GetViewResolution() const { return m_resolution; }
  RECT GetPageRect() const { return m_pageRect; }
  UCVOffscreen *GetImage() const { return m_image; }

 protected:
  void OnDestroy() override;
  void OnPaint() override;
  void OnSize(int width, int height) override;
  void Render();
  void DropImage();

  CPageDocHandler *m_handler = nullptr;
  UCVOffscreen *m_image = nullptr;
  double m_resolution = 0;
  RECT m_pageRect{0, 0, 0, 0};
};
