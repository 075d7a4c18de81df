// One page: its geometry, its layers bottom (index 0) to top, its print settings, and the operations
// that make pages and layers, save and open them.
//
// Sections of the implementation: qvpagedocument.cpp (making pages and layers, queries, saving in
// place), qvpagefile.cpp (the page file), qvpagerender.cpp (render arrays and the text export),
// qvpageorder.cpp (the reading order of panels), qvstoryinfo.cpp (the story texts on the page).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "core/documents/qvdocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayerarray.h"

class QVPageView;
class QVPrintSettings;
class QVSaveJournal;
class QVStoryDocument;
class UCFile;
class UCVOffscreen;

inline constexpr uint32_t QVPAGE_FILE_TYPE = 0x51565047u;  // 'QVPG'
inline constexpr uint16_t QVPAGE_VERSION = 0x500;
// A page file listed layers of which none could be read.
inline constexpr unsigned QVALERT_NO_LAYER_READ = 0x40800385u;

// What the host's new-page dialog fills.
struct NEWPAGEINFO {
  QVPageInfo pageInfo;
  // 1 a single page, 0 a two-page spread.
  int32_t structure = 1;
  UCFilePath templatePath;
};

class QVPageDocument : public QVDocument {
 public:
  QVPageDocument();
  ~QVPageDocument() override;
  QVPageDocument(const QVPageDocument &) = delete;
  QVPageDocument &operator=(const QVPageDocument &) = delete;

  // ---- geometry and layers

  QVPageInfo *GetPageInfo() { return &m_pageInfo; }
  const QVPageInfo *GetPageInfo() const { return &m_pageInfo; }
  double GetBaseResolution() const { return m_pageInfo.GetBaseResolution(); }
  double GetOffsetResolution() const { return m_pageInfo.GetOffsetResolution(); }
  double GetLowResolution() const { return m_pageInfo.GetLowResolution(); }
  double GetLowerResolution() const { return m_pageInfo.GetLowerResolution(); }
  double GetLowestResolution() const { return m_pageInfo.GetLowestResolution(); }
  UCLength GetWidth() const { return m_pageInfo.GetWidth(); }
  UCLength GetHeight() const { return m_pageInfo.GetHeight(); }
  int GetWidthAsPixel() const { return m_pageInfo.GetWidthAsPixel(); }
  int GetHeightAsPixel() const { return m_pageInfo.GetHeightAsPixel(); }
  int GetDefBitCount() const;
  QVLayerArray *GetLayerArray() { return &m_layers; }
  const QVLayerArray *GetLayerArray() const { return &m_layers; }
  int GetLayerCount() const { return m_layers.GetCount(); }
  QVLayer *GetLayer(int index) const { return m_layers.GetLayer(index); }
  // The first layer whose file is the path.
  QVLayer *GetLayer(const UCFilePath &path) const;
  QVLayer *GetCurrentLayer() const { return m_layers.GetCurrentLayer(); }
  void SetCurrentLayer(QVLayer *layer) { m_layers.SetCurrentLayer(layer, 0, 0); }

  // ---- flags

  int GetNoReadImage() const { return m_noReadImage; }
  void SetNoReadImage(int on) { m_noReadImage = on; }
  int GetNotDeleteLayer() const { return m_notDeleteLayer; }
  void SetNotDeleteLayer(int on) { m_notDeleteLayer = on; }
  int IsShowProgress() const { return m_showProgress; }
  void ShowProgress(int on) { m_showProgress = on; }
  void ClearReadLayerType() { m_readTypes.clear(); }
  void SetReadLayerType(const UCTArray<uint32_t> &kinds);

  // ---- layers picked by the host's layer selection tool (not owned)

  int IsSLToolSelect() const { return !m_toolSelection.empty(); }
  int GetSLToolSelectCount() const { return static_cast<int>(m_toolSelection.size()); }
  QVLayer *GetSLToolSelectLayer(int index) const;
  void AddSLToolSelect(QVLayer *layer) { m_toolSelection.push_back(layer); }
  int IsSLToolSelectLayer(const QVLayer *layer) const;
  void ClearSLToolSelect() { m_toolSelection.clear(); }

  // ---- documents

  void PushBackup() override;
  void PopBackup() override;
  int IsModified() const override;
  // param: a NEWPAGEINFO.
  int OnNewDocument(void *param) override;
  // Also settles what an unfinished earlier save of the page left in its folders.
  int OnOpenDocument(UCFilePath &path) override;
  // One unit: the layers written take new file names, the page file's replacement switches to them,
  // and only then are the files the save made obsolete deleted (in place, unless not-delete-layer or
  // read in part). A failure or a crash leaves the old page whole. Saved as over another page file,
  // the page takes that page's layer folder, and the replaced page's files that no page file beside
  // it lists go after the commit; saved as a file beside another page's layer folder, it takes a
  // layer folder of its own.
  int OnSaveDocument(UCFilePath *path) override;
  void Serialize(UCArchive &ar) override;
  int OnSaveAndRefreshTumbnail(UCFilePath *path);
  // The page's render as "page.jpg" beside the page file (or the path with extension "jpg"); a
  // thumbnail that cannot be made is not written.
  void CreateThumbnailFile(double resolution, const UCFilePath *path);
  // Renders the array (null: the page's own) into image at the image's resolution: the whole page, or
  // rect (page pixels at the base resolution) moved to the image's origin. flag adds mask-as-image.
  void RenderPreview(UCVOffscreen *image, QVLayerArray *array, const UCRect *rect, int flag);
  // A new 32-bit white image of the page (or rect) at resolution with the array rendered in; the caller
  // owns it. On failure nothing is left and the error goes on.
  UCVOffscreen *RenderPreview(double resolution, QVLayerArray *array, const UCRect *rect, int flag);
  // Every layer file moves into the page's layer folder beside the new page file, which becomes the
  // page's path.
  void ChangePageFilePath(const UCFilePath &path);
  // The name of the folder beside the page file that holds its layer files.
  const UCString &GetLayerFolderName() const { return m_layerFolderName; }
  // The same for a page file on disk: the name it lists, "layer" when it cannot be read.
  static UCString GetLayerFolderName(const UCFilePath &pageFile);
  // The story file in the folder above the page's folder whose entries name this page; 0 when none.
  int GetParentStoryFile(UCFilePath &out);

  // Default layers: grid, crop marks, then (with defaultLayers) the sketch layer and the main raster
  // layer, which becomes current. On failure the layer array is cleared and the error goes on.
  void CreateNewPage(const QVPageInfo &info, int defaultLayers);
  // 0 when the image is narrower or lower than 256 pixels; the page then stays as it was.
  int CreateNewPageFromOffscreen(UCVOffscreen *image, const char *name, int32_t structure);

  // ---- layers

  // A new layer not yet in the page (the caller owns it), or null when it cannot be made.
  QVLayer *CreateNewLayer(int width, int height, int bitCount, double resolution, const char *name, uint32_t kind,
                          uint32_t printability);
  // Returns the index where it went; -1 for the top.
  int InsertLayer(QVLayer *layer, int index, int makeCurrent);
  // Each at the index the previous went to; the first one's index, or -1 for an empty array.
  int InsertLayer(const QVLayerPtrArray &layers, int index, int makeCurrent);
  // In the place of replace, else above above, else at the top; never made current.
  int InsertLayer(QVLayer *layer, QVLayer *replace, QVLayer *above);
  int DeleteLayer(QVLayer *layer, int deleteLayer);
  // A gray tone becomes a raster layer (converted set to 1), which is returned; the tone is deleted.
  QVLayer *LayerOpenAfter(QVLayer *layer, int &converted);
  void AddDefaultImageLayer();
  void AddRulerInLayer();

  // ---- queries

  int GetHaveTitleText() const;
  int GetHaveNombreText() const;
  int GetHavePageNumberText() const;
  int GetHaveUnknownLayer() const;
  int GetContainLayerCount() const;
  double GetContainLayerResolution() const;
  int GetContainLayerFrame() const;
  int CanCreatePageFrame() const;
  // x itself when it is one of the page's four resolutions, else the nearest, a tie to the earlier.
  double RevisionResolution(double resolution) const;
  double RevisionThumbResolution(double resolution) const;
  double RevisionThumbResolution2(int small) const;
  UCPointD PageToUnit(const UCPoint &point, int32_t unit) const;
  UCRectD PageToUnit(const UCRect &rect, int32_t unit) const;

  // ---- print settings

  int IsRegistPrintSettings() const { return m_printSettingsRegistered; }
  // 0 when the page has none of its own.
  int GetPrintSettings(QVPrintSettings &out) const;
  void SetPrintSettings(const QVPrintSettings &settings);
  void ClearPaperSettings();
  void ClearPaperSettings(int32_t paper1, int32_t paper2, double paperValue, const char *printer);
  QVPrintSettings *GetPagePrintSettings() const { return m_printSettings; }

  // ---- the page file (qvpagefile.cpp)

  // Only the geometry of a page file.
  static void ReadPageInfo(QVPageInfo &out, const UCFilePath &path);
  // Replaces the geometry of a page file and keeps the rest; the old file stays whole on failure.
  static void WritePageInfo(QVPageInfo &info, const UCFilePath &path);
  int32_t GetReserved(int i) const { return m_reservedPair[i]; }
  void SetReserved(int i, int32_t v) { m_reservedPair[i] = v; }
  // An entry of the page file whose layer is not in the page: its file is kept and the entry written
  // back as it was read.
  struct KeptEntry {
    uint32_t kind;
    UCString fileName;
    // The layer read just below it; -1 for the bottom.
    int32_t belowId;
    // Why it could not be read (0x2001000B for a damaged or missing file); 0 when a read-type list
    // left it out.
    int error = 0;
  };
  int GetKeptEntryCount() const { return static_cast<int>(m_kept.size()); }
  const std::vector<KeptEntry> &GetKeptEntries() const { return m_kept; }
  // 1 when an entry could not be read; its layer is missing from the page.
  int HasUnreadEntry() const;

  // ---- render arrays (qvpagerender.cpp); the arrays hold references only

  void CreateRenderArray(QVLayerArray &out, QVLayerArray &source, QVLayer *editLayer, int unused, int noPreview,
                         int showTitle, int showNumber, int showNombre, int takeAll);
  static void CreateOutputArray(QVLayerArray &array);
  static void CreatePrintArray(QVLayerArray &array);
  static void CreatePSDArray(QVLayerArray &array);
  // The texts of the visible text layers, CP932 lines ended by CR LF; side 0 or 1 of a spread, any
  // other value both.
  void ExportTextFile(QVLayerArray *array, UCFile &file, int side);

  // ---- reading order of panels (qvpageorder.cpp)

  // Appends the indices of the non-empty rectangles in reading order: modes 0 and 1 right to left,
  // 2 and 3 left to right. Nothing is appended for more than 256 rectangles.
  void OrderFramePosition(const UCTArray<UCRect> &rects, UCTArray<unsigned char> &out, int32_t mode) const;

  // ---- story texts (qvstoryinfo.cpp): title line, nombre, page number and author, one set per half
  // of a spread (text attributes 1-4 on the first half, 5-8 on the second)

  // Creates, fills and places the texts; only the texts created here are placed.
  void SetStoryInfo(QVStoryDocument *story, int refreshTitle, int refreshNumber, int refreshNombre,
                    int refreshAuthor, int save);
  void ResetStoryInfoPos(QVStoryDocument *story, int half, int placeTitle, int placeNumber, int placeNombre,
                         int placeAuthor, int save);
  // Direction 0 moves the first half's texts to the second, 1 back; nameOnly renames them from their text.
  void SetTextAttribute(int direction, int nameOnly);
  // side 8 a right-hand page; an empty area places automatically.
  void GetInsertTextPos(QVPageView *view, const UCRect &area, int side, QVLayer *layer, const UCRect &previous);

 protected:
  void Read(UCArchive &ar);
  void Write(UCArchive &ar);

 private:
  struct WriteState;
  // What a running save writes into.
  struct SaveState {
    UCFilePath layerFolder;
    UCString folderName;
    QVSaveJournal *journal = nullptr;
    // Allowed to delete: of the candidates (files of the page file replaced), those the new page does
    // not use are journaled before the commit and deleted after it.
    bool purge = false;
    std::vector<UCString> candidates;
    std::vector<UCFilePath> obsolete;
  };

  void WriteLayerAt(UCArchive &ar, WriteState &state, int &i);
  void WriteLayerEntry(UCArchive &ar, WriteState &state, QVLayer *layer, int hidden);
  void WriteKeptEntry(UCArchive &ar, WriteState &state, const KeptEntry &k);
  void WriteKeptEntries(UCArchive &ar, WriteState &state, int32_t belowId);
  void CopyKeptFiles(const UCFilePath &layerFolder);
  void MakeLayerFile(WriteState &state, QVLayer *layer);
  void NoteCommitted(const UCFilePath &pageFile);
  // What the committed page file names in its layer folder, group members included.
  std::vector<UCString> CommittedNames() const;
  void PrepareOverwrite(const UCFilePath &target, SaveState &state, std::vector<UCString> &listed, bool &readable);
  // The folder name and entry names a page file lists; false when it exists and cannot be read.
  static bool ListEntries(const UCFilePath &pageFile, UCString &folderName, std::vector<UCString> &names);
  // Every file name a page file uses in its layer folder, group members included; false when the page
  // cannot be read whole (folderName is still set when the file lists one).
  static bool ReadFileNames(const UCFilePath &pageFile, UCString &folderName, std::vector<UCString> &names);

  QVPageInfo m_pageInfo;
  QVLayerArray m_layers{1};
  int32_t m_reserved = 0;
  int32_t m_reservedPair[2] = {0, 0};
  std::vector<uint32_t> m_readTypes;
  int32_t m_noReadImage = 0;
  int32_t m_notDeleteLayer = 0;
  int32_t m_showProgress = 1;
  QVPrintSettings *m_printSettings;
  int32_t m_printSettingsRegistered = 0;
  std::vector<QVLayer *> m_toolSelection;
  std::vector<KeptEntry> m_kept;
  // The page was read only in part (a read-type list, no images, an entry that could not be read):
  // its folder is not purged, as a file no layer claims may be an unread layer's.
  int32_t m_partialRead = 0;
  // The folder the kept entries' files lie in.
  UCFilePath m_keptFolder;
  UCString m_layerFolderName{"layer"};
  // The committed page file, what it lists, and every file its layers use, group members included.
  UCFilePath m_committedPath;
  std::vector<UCString> m_listed;
  std::vector<UCFilePath> m_committedFiles;
  SaveState *m_save = nullptr;
  // The journal of a failed save, held while the page in memory uses what that save wrote.
  std::unique_ptr<QVSaveJournal> m_heldJournal;
};
