// The cargos bind the codecs' stream and image to the system's memory block and tiled image, and turn
// pixels between the image's depths and JPEG's sample rows.
#pragma once

#include <cstdint>
#include <vector>

#include "jpegutility/codec/juinterface.h"

class UCHandle;
class UCVOffscreen;

class JTHandleCargo : public JPEGTOOL::JUStreamInterface {
 public:
  // The handle is the caller's and must outlive the cargo.
  explicit JTHandleCargo(UCHandle &handle) : m_handle(&handle) {}
  JTHandleCargo(const JTHandleCargo &) = default;
  JTHandleCargo &operator=(const JTHandleCargo &) = default;
  ~JTHandleCargo() override = default;

  uint32_t Read(void *buffer, uint32_t size) override;
  // Appends at the end of the block, whatever the read position.
  uint32_t Write(const void *data, uint32_t size) override;
  uint32_t Seek(uint32_t offset, uint32_t origin) override;
  uint64_t GetLength() const override;

 protected:
  UCHandle &GetHandle() { return *m_handle; }
  const UCHandle &GetHandle() const { return *m_handle; }

 private:
  UCHandle *m_handle;
  uint32_t m_position = 0;
  // Memory the block holds beyond its size, so that small appends do not copy it each time.
  uint32_t m_capacity = 0;
};

class JTVOffscreenCargo : public JPEGTOOL::JUOffscreenInterface {
 public:
  static const double VAL_CREATE_RESOLUTION_DEFAULT;

  explicit JTVOffscreenCargo(UCVOffscreen *image);
  JTVOffscreenCargo(const JTVOffscreenCargo &) = default;
  JTVOffscreenCargo &operator=(const JTVOffscreenCargo &) = default;
  ~JTVOffscreenCargo() override;

  uint32_t GetWidth() const override;
  uint32_t GetHeight() const override;
  int GetBitCount() const override;
  void Create(uint32_t width, uint32_t height, int bitCount) override;
  void Destroy() override;
  void Lock() override;
  void Unlock() override;

  void Attach(UCVOffscreen *image);
  // The image, now the caller's; null when none is attached or the cargo keeps it.
  UCVOffscreen *Detach();
  int IsAttached() const { return m_image != nullptr; }
  void SetCreateResolution(double dpi) { m_createResolution = dpi; }
  double GetCreateResolution() const { return m_createResolution; }

 protected:
  virtual int PreAttach(UCVOffscreen *) { return 1; }
  virtual int PreDetach(UCVOffscreen *) { return 1; }

  UCVOffscreen *GetOffscreen() { return m_image; }
  const UCVOffscreen *GetOffscreen() const { return m_image; }
  void ResetOrgCursorPos(const UCVOffscreen *image);
  int GetOrgCursorPosX() const { return m_orgX; }
  int GetOrgCursorPosY() const { return m_orgY; }

 private:
  UCVOffscreen *m_image;
  double m_createResolution;
  int m_orgX = 0;
  int m_orgY = 0;
};

class JTDecodeVOffscreenCargo : public JTVOffscreenCargo {
 public:
  explicit JTDecodeVOffscreenCargo(UCVOffscreen *image) : JTVOffscreenCargo(image) {}
  JTDecodeVOffscreenCargo(const JTDecodeVOffscreenCargo &) = default;
  JTDecodeVOffscreenCargo &operator=(const JTDecodeVOffscreenCargo &) = default;
  ~JTDecodeVOffscreenCargo() override;

  int GetBitCount() const override;
  void Create(uint32_t width, uint32_t height, int bitCount) override;
  unsigned char *LockScanline(uint32_t row) override;
  void UnlockScanline(uint32_t row) override;

 protected:
  int PreAttach(UCVOffscreen *image) override;
  int PreDetach(UCVOffscreen *image) override;
  int GetOffscreenBitCount() const;
  int GetCreateBitCount() const { return m_createBitCount; }
  void DestroyInternalCreateOffscreen();

 private:
  int m_createBitCount = 0;
  int m_internalCreated = 0;
  std::vector<unsigned char> m_line;
};

class JTEncodeVOffscreenCargo : public JTVOffscreenCargo {
 public:
  explicit JTEncodeVOffscreenCargo(UCVOffscreen *image) : JTVOffscreenCargo(image) {}
  JTEncodeVOffscreenCargo(const JTEncodeVOffscreenCargo &) = default;
  JTEncodeVOffscreenCargo &operator=(const JTEncodeVOffscreenCargo &) = default;
  ~JTEncodeVOffscreenCargo() override = default;

  // 32 bits are presented as 24: the coverage byte is dropped.
  int GetBitCount() const override;
  unsigned char *LockScanline(uint32_t row) override;
  void UnlockScanline(uint32_t) override {}

 private:
  std::vector<unsigned char> m_line;
};
