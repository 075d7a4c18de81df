// The tone layer (kind word 0x101) as far as the layer model asks about it: its tone type (7 a gray
// tone), the mask-area display and the tone's view settings. The screen-tone classes replace it.
#pragma once

#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvstoredsection.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/tones/qvtone.h"

inline constexpr int QVTONE_TYPE_GRAY = 7;

class QVToneLayer : public QVBitmapLayer {
 public:
  QVToneLayer() = default;
  ~QVToneLayer() override;

  // The distortion map or null; owned.
  QVDistortionOffscreen *GetDistortionMap() const { return m_distortion; }
  void SetDistortionMap(QVDistortionOffscreen *map);

  int GetToneType() const override { return m_material.GetToneType(); }
  void SetToneType(int type) override { m_material.SetToneType(type); }
  // An 8-bit image of the same size and resolution in place of one of another depth; a gray tone.
  void CreateGrayTone() override;
  void AssignTone(const QVLayer &other) override;
  int IsVisibleMaskArea() const override { return m_visibleMaskArea; }
  void SetVisibleMaskArea(int on) override { m_visibleMaskArea = on; }
  int GetToneSettings(QVLayerToneSettings &out) const override {
    out = m_tone;
    return 1;
  }
  void SetToneSettings(const QVLayerToneSettings &tone) override { m_tone = tone; }
  void DisposeWorkData() override { ++m_workDataDisposed; }
  int GetWorkDataDisposed() const { return m_workDataDisposed; }

  // ---- the tone material and its placement
  QVTone &GetTone() { return m_material; }
  const QVTone &GetTone() const { return m_material; }
  uint32_t GetRenderMode() const { return m_renderMode; }
  void SetRenderMode(uint32_t mode) { m_renderMode = mode; }
  const UCPointD &GetToneOffset() const { return m_toneOffset; }
  void SetToneOffset(const UCPointD &offset) { m_toneOffset = offset; }
  const UCPointD &GetToneAnglePoint() const { return m_anglePoint; }
  void SetToneAnglePoint(const UCPointD &point) { m_anglePoint = point; }
  int IsDistortion() const { return m_distortionOn; }
  // Switching on makes a distortion map of the layer's size when there is none; switching off with drop
  // deletes the map.
  void SetEnableDistortion(int on, int drop);
  int IsDistortSpot() const { return m_distortSpot; }
  void SetDistortSpot(int on) { m_distortSpot = on; }

  // The screening itself belongs to the screen-tone classes; until then a tone draws nothing.
  void Render(UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) override {}
  uint32_t GetToneColor() const { return m_tone.spotColor; }
  void SetToneColor(uint32_t color) { m_tone.spotColor = color; }
  // The colour of the tone's spots; 0xFFFFFF draws a white tone.
  uint32_t GetSpotColor() const { return m_tone.spotColor; }
  void SetSpotColor(uint32_t color) { m_tone.spotColor = color; }
  // The tone's view type (QVTone::SetViewType) is the layer's render mode.
  int32_t GetViewType() const { return static_cast<int32_t>(m_renderMode); }
  void SetViewType(int32_t type) {
    m_material.SetViewType(type);
    m_tone.viewType = type;
    m_renderMode = static_cast<uint32_t>(type);
  }

  // The screen tone the layer draws with: the same tone as GetTone.
  const QVTone &GetScreenTone() const { return m_material; }
  void SetScreenTone(const QVTone &tone) { m_material = tone; }

  // The class section stays as stored until the full class reads it.
  void ReadSelf(UCArchive &ar) override { m_stored.Read(ar); }
  void WriteSelf(UCArchive &ar) override { m_stored.Write(ar); }

 private:
  int m_visibleMaskArea = 0;
  int m_workDataDisposed = 0;
  QVLayerToneSettings m_tone;
  QVStoredSection m_stored;
  QVDistortionOffscreen *m_distortion = nullptr;
  QVTone m_material;
  uint32_t m_renderMode = 0;
  UCPointD m_toneOffset;
  UCPointD m_anglePoint;
  int m_distortionOn = 0;
  int m_distortSpot = 0;
};
