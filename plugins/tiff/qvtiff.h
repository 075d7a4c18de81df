// The TIFF plug-in's object: reads TIFF files into the host's image and writes the host's image as TIFF,
// through QVTIFFFile, with progress and cancelling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/plugins/qvfpiobjectbase.h"
#include "plugins/tiff/qvtifffile.h"

// The threads a read of a large image may use, the caller's included: 0 for as many as the process may
// run on (at most four), 1 for the caller alone. Set, it holds for images of every size.
void QVTIFFSetReadThreads(int threads);

// A file as the system last described it.
struct QVTIFFStamp {
  bool valid = false;
  uint64_t device = 0, inode = 0;
  int64_t size = 0, modified = 0, changed = 0;
  bool operator==(const QVTIFFStamp &) const = default;
};

class QVTIFF final : public QVFPIObjectBase {
 public:
  QVTIFF();
  ~QVTIFF() override;

  int32_t Terminate() override;
  int32_t GetType(uint32_t *type) override;
  int32_t GetCaption(char *caption) override;
  int32_t GetExtensions(char *extensions) override;
  int32_t GetFileType(uint32_t *code, int32_t index) override;
  int32_t Open(FILEPLUGINRECORD *record) override;
  int32_t ReadImage(FILEPLUGINRECORD *record) override;
  int32_t WriteImage(FILEPLUGINRECORD *record) override;

 private:
  // Each throws the system's exception with its code on failure; 0 or the cancel code otherwise.
  int32_t OpenFile(FILEPLUGINRECORD *record);
  int32_t Read(FILEPLUGINRECORD *record);
  int32_t Write(FILEPLUGINRECORD *record);
  // The profile of a CMYK file goes to the host as a file of its own, removed at Terminate.
  void HandOverProfile(FILEPLUGINRECORD *record);
  void RemoveProfile();
  // The file Open left open when it is the same file unchanged, else opened again; whether open.
  bool ReopenRead(const char *path);
  void ForgetOpened();

  std::unique_ptr<QVTIFFFile> m_file;
  UCFilePath m_profileFile;
  // The file Open described, kept for the read that follows it.
  bool m_kept = false;
  std::string m_keptPath;
  QVTIFFStamp m_keptStamp;
};
