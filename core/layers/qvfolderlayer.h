// The folder (kind word 0x10001) as far as the layer list asks about it: open and edit state, preview,
// clipping mask, layout bits and its panel frame. The full folder replaces this class.
#pragma once

#include "core/layers/qvlayer.h"
#include "core/layers/qvstoredsection.h"

class QVFolderLayer : public QVLayer {
 public:
  QVFolderLayer() = default;

  int IsOpen() const override { return m_open; }
  void SetOpen(int open) override { m_open = open; }
  void OpenClose(int) override { m_open = !m_open; }
  int IsEdit() const override { return m_editCount > 0; }
  void SetEdit(int on) { m_editCount += on ? 1 : (m_editCount > 0 ? -1 : 0); }
  int IsUsePreview() const override { return m_usePreview; }
  void SetUsePreview(int on) { m_usePreview = on; }
  int IsClippingMask() const override { return m_clippingMask; }
  void SetClippingMask(int on) { m_clippingMask = on; }
  uint32_t GetExtraDataType() const override { return m_extraDataType; }
  void SetExtraDataType(uint32_t type) { m_extraDataType = type; }
  UCRect GetFrameArea() const override { return m_frameArea; }
  void SetFrameArea(const UCRect &area) { m_frameArea = area; }
  void ClearFrameArea() { m_frameArea.SetRectEmpty(); }
  // Whether a folder above the layer becomes a group when saved down: the first enclosing folder that
  // draws a preview or holds a layout decides, unless it is a text folder.
  static int IsExistConvertToGroupInRoot(const QVLayer *layer);
  // A folder that draws a preview, or holds a 2D or 3D layout, becomes a group for the older versions.
  int CanConvertToGroup() const override {
    return GetLayerType() == QVKIND_FOLDER && (m_usePreview == 1 || (m_extraDataType & 0x11) != 0);
  }

  // The class section stays as stored until the full class reads it.
  void ReadSelf(UCArchive &ar) override { m_stored.Read(ar); }
  void WriteSelf(UCArchive &ar) override { m_stored.Write(ar); }

 private:
  int m_open = 1;
  int m_editCount = 0;
  int m_usePreview = 0;
  int m_clippingMask = 0;
  uint32_t m_extraDataType = 0;
  UCRect m_frameArea;
  QVStoredSection m_stored;
};
