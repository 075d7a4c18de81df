// The file-format plug-ins the program knows: each ".qsl" library below the plug-in folder, described
// once at start-up and loaded again only for one operation, and the readers the program registers itself.
// It answers which module reads or writes a file, builds the file dialogs' filter text, and converts the
// layer blend codes to the plug-ins' own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/plugins/qvfpihost.h"
#include "core/plugins/qvfpiinterface.h"

class UCVOffscreen;

using QVFPIModuleHolder = QVPlugInModuleT<IQVFPIObject>;

// Turns the CMYK inks a plug-in read (a 32-bit image) into the image the read asked for.
class IQVFPICMYKConverter {
 public:
  // 0 converted; 2 no profile to convert with, so the inks are only inverted; anything else fails the read.
  virtual int32_t ConvertCMYKToRGB(UCVOffscreen *target, UCVOffscreen *cmyk, const char *profile) = 0;

 protected:
  ~IQVFPICMYKConverter() = default;
};

// How an image is read through a module.
struct QVFPIREADREQUEST {
  UCFilePath path;
  // 0 chosen from the file, -1 the file's own, anything else as it stands.
  int32_t bitCount = 0;
  // Given to an image whose plug-in reports -1.
  double resolution = 600.0;
  IUCProgressBar *progress = nullptr;
  IUCAbort *abort = nullptr;
  // Receives the record as the plug-in's Open left it, with its resolution filled in from the file's.
  FILEPLUGINRECORD *opened = nullptr;
  // Ends the sequence after Open: only the file's facts are wanted, and no image comes back.
  int32_t openOnly = 0;
  // Without one, inks read into 32 bits stay inks and other depths get them inverted.
  IQVFPICMYKConverter *cmyk = nullptr;
};

// How an image is written through a module.
struct QVFPIWRITEREQUEST {
  UCFilePath path;
  UCVOffscreen *image = nullptr;
  // The output's resolution when positive, else the image's.
  double resolution = 0;
  // The second resolution a plug-in uses when the first is 0; -1 gives the image's own.
  double resolution2 = -1;
  int32_t exportOption = 0;
  int32_t quality = 100;
  int32_t option = 0;
  int32_t compression = 0;
  // The image holds CMYK inks (32 bits) made through this profile, which the file then carries.
  int32_t cmykImage = 0;
  UCFilePath cmykProfile;
  IUCProgressBar *progress = nullptr;
  IUCAbort *abort = nullptr;
};

class QVFPIModule {
 public:
  // A plug-in library; Initialize describes it.
  explicit QVFPIModule(const UCFilePath &path);
  // A module the program registers itself, described here; its object comes from CreateObject.
  QVFPIModule(uint32_t type, std::vector<std::string> extensions, const char *caption = "");
  virtual ~QVFPIModule();
  QVFPIModule(const QVFPIModule &) = delete;
  QVFPIModule &operator=(const QVFPIModule &) = delete;

  // Loads the library once and keeps its type, caption, extensions and file types; 1 on success.
  int Initialize();
  // The module's object, loaded into the caller's holder; 1 when the holder holds one.
  int Open(QVFPIModuleHolder &holder);

  const UCFilePath &GetFilePath() const { return m_path; }
  uint32_t GetType() const { return m_type; }
  void GetCaption(UCString &out) const { out = m_caption.c_str(); }
  void GetExtension(UCString &out, int index) const;
  int GetExtensionCount() const { return static_cast<int>(m_extensions.size()); }
  uint32_t GetFileType(int index) const;
  int GetFileTypeCount() const { return m_fileTypeCount; }
  const std::string &Caption() const { return m_caption; }
  // Without dots, as the plug-in lists them.
  const std::vector<std::string> &GetExtensions() const { return m_extensions; }
  // Compared without case.
  bool HasExtension(const char *extension) const;
  bool Matches(uint32_t mask) const { return (m_type & mask) == mask; }

  // The file's image as a new image (the caller's), through the module's read sequence; null when the
  // plug-in was cancelled, the request was for Open only or (for a reader of the program's own) the file
  // is missing. Errors are raised.
  virtual UCVOffscreen *ReadImage(const QVFPIREADREQUEST &request);
  UCVOffscreen *ReadImage(const UCFilePath &path, double resolution, IUCAbort *abort);
  // Writes the image through the module's write sequence; errors are raised, a cancel as the user's.
  virtual void WriteImage(const QVFPIWRITEREQUEST &request);

 protected:
  virtual IQVFPIObject *CreateObject() { return nullptr; }

 private:
  UCFilePath m_path;
  uint32_t m_type = 0;
  std::string m_caption;
  std::vector<std::string> m_extensions;
  uint32_t m_fileTypes[QVFPI_MAX_FILE_TYPES] = {};
  int m_fileTypeCount = 0;
};

class QVFPIManager {
 public:
  QVFPIManager() = default;
  virtual ~QVFPIManager();
  QVFPIManager(const QVFPIManager &) = delete;
  QVFPIManager &operator=(const QVFPIManager &) = delete;

  // Searches the folder and everything below it; 1 when it exists and gave a module at least.
  int Initialize(const UCFilePath &folder);
  void Close();
  // A module of the program's own; the manager takes it and keeps the list in caption order.
  void AddModule(QVFPIModule *module);

  // The modules whose type holds every bit of the mask (0: all).
  int GetFPICount(uint32_t mask) const;
  QVFPIModule *GetFPIModule(int index, uint32_t mask) const;
  // The first module of the mask that lists the extension (without the dot, any case), or null.
  QVFPIModule *GetFPIModuleByExtention(const char *extension, uint32_t mask) const;
  QVFPIModule *GetFPIModule(const UCFilePath &path, uint32_t mask) const;
  void DeleteFPIModule(int index, uint32_t mask);
  // The open and save dialogs' filter text, entries ended by the separator; 1 when it holds one.
  int CreateFilter(UCString &text, uint32_t mask, int allFormats, char separator) const;

  static int32_t LayerToFPIBlendMode(int32_t layerCode);
  static int32_t FPIToLayerBlendMode(int32_t pluginCode);
  static int SortProc(const QVFPIModule *a, const QVFPIModule *b);

  // What the manager hands to plug-ins when a caller gives none: progress and abort that do their work
  // while enabled.
  IUCProgressBar *GetProgress() { return &m_progress; }
  IUCAbort *GetAbort() { return &m_abort; }

 protected:
  int Search(const UCFilePath &folder);

 private:
  void Sort();
  std::vector<std::unique_ptr<QVFPIModule>> m_modules;
  IUCProgressBarImplT m_progress;
  IUCAbortImplT m_abort;
};

// The depth an image of imageBits in the colour mode is read as, for a request of 0 (the file's best),
// -1 (the file's own) or a depth.
int32_t QVFPIChooseBitCount(int32_t requested, int32_t imageBits, int32_t colorMode);

// The core library's manager, none while the program has made none.
QVFPIManager *GetFilePlugIns();

// The JPEG reader built into the program.
QVFPIModule *QVFPICreateJPEGModule();
