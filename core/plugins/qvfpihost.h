// What the program hands to file-format plug-ins: the application, a layer over an image, and the
// progress and abort objects that do their work only while enabled.
#pragma once

#include <string>

#include "common/thread/ucabort.h"
#include "common/thread/ucprogressbar.h"
#include "core/plugins/qvfpiinterface.h"

class QVFPIHostApp final : public IUCApp {
 public:
  void Delete(int) override {}
  HWND GetMainWnd() override;
  HWND GetClientWnd() override;
  HWND GetActiveWnd() override;
  int32_t GetHostFlag() override;
  void GetMonitorRect(RECT *rect) override;
  uint32_t GetProductCode() override;
};

class QVFPIHostLayer final : public IUCLayer {
 public:
  // The name is kept to its first 64 bytes.
  QVFPIHostLayer(IUCOffscreen *image, const RECT &rect, const char *name, int32_t opacity)
      : m_image(image), m_rect(rect), m_opacity(opacity) {
    SetName(name);
  }
  void Delete(int) override {}
  void GetRect(RECT *rect) override {
    if (rect) *rect = m_rect;
  }
  // As much of the name as the buffer holds with its terminator, in whole characters.
  void GetName(char *buffer, int32_t size) override;
  int32_t GetOpacity() override { return m_opacity; }
  IUCOffscreen *GetOffscreen() override { return m_image; }
  void SetRect(const RECT *rect) override {
    if (rect) m_rect = *rect;
  }
  void SetName(const char *name) override;
  void SetOpacity(int32_t opacity) override { m_opacity = opacity; }

 private:
  IUCOffscreen *m_image;
  RECT m_rect;
  std::string m_name;
  int32_t m_opacity;
};

class IUCProgressBarImplT final : public IUCProgressBar {
 public:
  explicit IUCProgressBarImplT(int enabled = 1) : m_enabled(enabled) {}
  void Delete(int) override {}
  int32_t Create(int32_t total, const char *caption) override { return m_enabled ? m_bar.Create(total, caption) : 0; }
  void StepIt() override {
    if (m_enabled) m_bar.Step();
  }
  void Destroy() override {
    if (m_enabled) m_bar.Destroy();
  }
  void Enable(int enabled) { m_enabled = enabled; }

 private:
  int m_enabled;
  UCProgressBar m_bar;
};

class IUCAbortImplT final : public IUCAbort {
 public:
  explicit IUCAbortImplT(int enabled = 1) : m_enabled(enabled) {}
  int IsAbort() override { return m_enabled ? m_check.CheckAbort() : 0; }
  void Enable(int enabled) { m_enabled = enabled; }

 private:
  int m_enabled;
  UCAbort m_check{0};
};
