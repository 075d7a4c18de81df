// A tone folder: an ordinary folder of tone files marked by an 8-byte descriptor ("tzw.fif") that
// chooses its icon and may lock it against changes.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "platform/win/windows.h"

inline constexpr int TONEFOLDER_ICON_COUNT = 22;
inline constexpr int32_t TONEFOLDER_LOCKED = 2;

class CToneFolder {
 public:
  CToneFolder() = default;
  explicit CToneFolder(const UCFilePath &folder) : m_folderPath(folder) {}
  virtual ~CToneFolder() = default;

  const UCFilePath &GetFolderPath() const { return m_folderPath; }
  const UCFilePath &GetDescriptorPath() const { return m_descriptorPath; }
  // The folder becomes the descriptor's parent.
  void SetDescriptorPath(const UCFilePath &path);
  int32_t GetIconIndex() const { return m_iconIndex; }
  void SetIconIndex(int32_t index) { m_iconIndex = index; }
  int32_t GetFolderKind() const { return m_folderKind; }
  void SetFolderKind(int32_t kind) { m_folderKind = kind; }
  int IsLocked() const { return m_folderKind == TONEFOLDER_LOCKED; }

  // Errors of the file and of its format are raised.
  void Read();
  void Write();
  // The first ".fif" file of the folder becomes the descriptor and is read; false when there is none.
  bool FindDescriptor();
  // A new folder with a new descriptor; false, with nothing done, when the path exists. A failure
  // removes the folder again and passes on.
  bool Create(const UCFilePath &path, int32_t iconIndex);
  void Draw(HDC dc, const RECT &rect) const;

 private:
  UCFilePath m_folderPath;
  UCFilePath m_descriptorPath;
  int32_t m_iconIndex = 0;
  int32_t m_folderKind = 0;
};

// The icon resource of an icon index; 0 outside the table.
int ToneFolderIconID(int index);
void LoadToneFolderIcons();
// The icon centred in the rectangle, with the lock mark on its lower left when locked; nothing for an
// index outside the table.
void DrawToneFolderIcon(HDC dc, const RECT &rect, int index, int locked);
// A 24-bit picture of the icon over the colour (the caller owns it); null for an index outside the table.
HBITMAP CreateToneFolderIconBitmap(int index, COLORREF color);
