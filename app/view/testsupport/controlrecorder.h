// Control layers that note every call the view makes of them, with set answers.
#pragma once

#include <string>
#include <vector>

#include "app/canvas/bitmapcontrol.h"
#include "app/controls/resourceid.h"
#include "app/view/pageview.h"

struct ControlLog {
  std::vector<std::string> calls;
};

class RecordingControl : public CRulerManipulator {
 public:
  RecordingControl(ControlLog *log, const char *name) : m_log(log), m_name(name) {}
  int enabled = 1;
  int takesPress = 0;
  int takesHover = 0;
  int takesCapturedMove = 0;
  int releaseAnswer = 0;
  int takesKey = 0;
  int active = 0;
  int cursorId = 0;

  int IsEnabledForView(CPageView *) override { return enabled; }
  int TestPress(int x, int y, CPageView *) override { return Note("press", x, y, takesPress); }
  int TestSecondPress(int x, int y, CPageView *) override { return Note("second", x, y, takesPress); }
  int TestMove(int x, int y, int, CResourceID &cursor, CPageView *) override {
    if (cursorId) cursor = CResourceID(cursorId, 0);
    return Note("hover", x, y, takesHover);
  }
  int CapturedMove(int x, int y, CPageView *) override { return Note("captured", x, y, takesCapturedMove); }
  int Release(int x, int y, CPageView *) override { return Note("release", x, y, releaseAnswer); }
  int TestKey(int key, int, CPageView *) override { return Note("key", key, 0, takesKey); }
  int IsActive(CPageView *) override { return active; }
  void BitmapRender(QVBitmap *, CPageView *, const UCRect &) override { m_log->calls.push_back(m_name + " render"); }
  void BitmapBlendRender(QVBitmap &, CPageView *, const UCRect &, const QVBitmap &) override {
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

// Fills every slot of the view with a recording control named c0 to c9.
inline std::vector<RecordingControl *> FillWithRecorders(CPageView &view, ControlLog &log) {
  std::vector<RecordingControl *> out;
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) {
    auto *c = new RecordingControl(&log, ("c" + std::to_string(i)).c_str());
    view.SetControlLayer(i, c);
    out.push_back(c);
  }
  return out;
}
