// What the controls ask of the page view and its handler.
#pragma once

class CPageView;

// Redraws the view's overlay (0x10000), page image (0x20000) or both.
void ControlUpdateView(CPageView *view, int code);
// The same in every window of the view's page.
void ControlUpdateAllViews(CPageView *view, int code);
// The wait cursor while a filter draws its result again.
void ControlWaitCursor();
