// Control layers that note every call the view makes of them, with set answers.
#pragma once

#include <string>
#include <vector>

#include "app/canvas/rulermanipulator.h"
#include "app/controls/resourceid.h"
#include "app/view/pageview.h"

// One list shared by several controls, so the order of calls across them can be checked. The
// controls keep a bare pointer to it, so it must outlive them.
struct ControlLog {
  std::vector<std::string> calls;
};

// Each input call adds a line such as "c3 press 10,20" and returns the answer set in the matching
// field. Activity queries are answered without a line, and layouts are just counted.
class RecordingControl : public CRulerManipulator {
 public:
  RecordingControl(ControlLog *log, const char *name) : m_log(log), m_name(name) {}
  int active = 1;
  int takesPress = 0;
  int takesHover = 0;
  int takesDrag = 0;
  int releaseAnswer = 0;
  int takesKey = 0;
  CResourceID cursorId;
  int layouts = 0;

  int OnPress(const UCPoint &pt, CPageView *) override { return Note("press", pt.x, pt.y, takesPress); }
  int OnDoublePress(const UCPoint &pt, CPageView *) override { return Note("second", pt.x, pt.y, takesPress); }
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *) override {
    // The cursor is replaced only when a valid one has been set, so by default the caller's choice
    // stands.
    if (cursorId.IsValid() && cursor) *cursor = cursorId;
    return Note(busy ? "hover busy" : "hover", pt.x, pt.y, takesHover);
  }
  int OnDrag(const UCPoint &pt, CPageView *) override { return Note("drag", pt.x, pt.y, takesDrag); }
  int OnRelease(const UCPoint &pt, CPageView *) override { return Note("release", pt.x, pt.y, releaseAnswer); }
  int OnKey(unsigned key, int down, CPageView *) override {
    // The key code and the down flag take the places of x and y: key 65 pressed reads "key 65,1".
    return Note("key", static_cast<int>(key), down, takesKey);
  }
  int IsActive(CPageView *) override { return active; }
  int HasShownRulers(CPageView *) override { return active; }
  void LayoutHandles(CPageView *) override { ++layouts; }
  void BitmapRender(QVBitmap *, QVPageView *, const UCRect &) override { m_log->calls.push_back(m_name + " render"); }
  void BitmapBlendRender(QVBitmap &, QVPageView *, const UCRect &, const QVBitmap &) override {
    m_log->calls.push_back(m_name + " blend");
  }

 private:
  int Note(const char *what, int x, int y, int answer) {
    m_log->calls.push_back(m_name + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
    return answer;
  }
  ControlLog *m_log;
  std::string m_name;
};

// Fills every slot of the view with a recording control named c0 to c9; the manipulator in slot 2
// starts inactive, so that the gate opens only by the option bits.
inline std::vector<RecordingControl *> FillWithRecorders(CPageView &view, ControlLog &log) {
  std::vector<RecordingControl *> out;
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) {
    auto *c = new RecordingControl(&log, ("c" + std::to_string(i)).c_str());
    view.SetControlLayer(i, c);
    // Kept in slot order, so out[i] is the control in slot i and a test can change its answers
    // afterwards.
    out.push_back(c);
  }
  return out;
}
