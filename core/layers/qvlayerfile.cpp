// The layer file: version info and edition word, the header section (with the mip levels and the
// identity inside it), the image stream, the class section. Also new file names, the move of a page,
// and parking the image in a temporary file.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/resource/ucstringresource.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpageinfo.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlayerutility.h"
#include "core/layers/qvsectionreader.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvsavejournal.h"
#include "core/layers/qvunknownlayer.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

// Everything the header section carries, read whole before the layer takes it.
struct QVLayer::Header {
  UCString name;
  uint32_t kind;
  int32_t width, height;
  double resolution;
  uint32_t mainColor, subColor, paletteColor;
  int32_t opacity;
  UCPoint offset;
  UCLength offsetX, offsetY;
  int32_t locked, selected, drawable, visibility, colorize;
  uint32_t printability;
  UCRect extent;
  int32_t legacyAttribute;
  uint32_t specialAttribute, specialLanguage, specialLanguageIndex, specialTextLinkIndex;
  int32_t paletteIndent, previewRevision;
  uint32_t category;
  int32_t commonLayer;
  uint32_t maskColor;
  int32_t maskOpacity;
  double offsetResolution;
  QVAliasID aliasID;
  uint32_t lumoraAttribute, blendMode, fillingType;
  int32_t referLayer;
  // Not part of the header section: it is taken from the image that follows, and keeps the layer's
  // own value where there is none.
  int32_t bitCount;
};

namespace {

constexpr uint32_t kTopByte = 0xFF000000u;
constexpr uint32_t kCoreTextRuler = 1077;
constexpr uint32_t kCoreTextFrameLine = 1078;

// Keeps the indent within 0 to 255: a stored -1 becomes 0 and 300 becomes 255.
int32_t ClampIndent(int32_t v) { return std::clamp<int32_t>(v, 0, 255); }

// Images are released through DeleteOffscreen, so the default deleter of unique_ptr will not do.
struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImageHolder = std::unique_ptr<UCVOffscreen, ImageDeleter>;

}  // namespace

// Read calls this twice: first so that fields missing from a short file can keep their present
// values, then to remember the state to go back to when the class section fails. It must cover the
// same fields as ApplyHeader, or a field would be lost on that way back.
void QVLayer::CaptureHeader(Header &h) const {
  h.name = m_name;
  h.kind = m_kind;
  h.width = m_width;
  h.height = m_height;
  h.resolution = m_resolution;
  h.mainColor = m_mainColor;
  h.subColor = m_subColor;
  h.paletteColor = m_paletteColor;
  h.opacity = m_opacity;
  h.offset = m_offset;
  h.offsetX = m_offsetX;
  h.offsetY = m_offsetY;
  h.locked = m_locked;
  h.selected = m_selected;
  h.drawable = m_drawable;
  h.visibility = m_visibility;
  h.colorize = m_colorize;
  h.printability = m_printability;
  h.extent = m_extent;
  h.legacyAttribute = m_legacyAttribute;
  h.specialAttribute = m_specialAttribute;
  h.specialLanguage = m_specialLanguage;
  h.specialLanguageIndex = m_specialLanguageIndex;
  h.specialTextLinkIndex = m_specialTextLinkIndex;
  h.paletteIndent = m_paletteIndent;
  h.previewRevision = m_previewRevision;
  h.category = m_category;
  h.commonLayer = m_commonLayer;
  h.maskColor = m_maskColor;
  h.maskOpacity = m_maskOpacity;
  h.offsetResolution = m_offsetResolution;
  h.aliasID = m_aliasID;
  h.lumoraAttribute = m_lumoraAttribute;
  h.blendMode = m_blendMode;
  h.fillingType = m_fillingType;
  h.referLayer = m_referLayer;
  h.bitCount = m_bitCount;
}

void QVLayer::ApplyHeader(const Header &h) {
  m_name = h.name;
  m_kind = h.kind;
  m_width = h.width;
  m_height = h.height;
  m_resolution = h.resolution;
  m_mainColor = h.mainColor;
  m_subColor = h.subColor;
  m_paletteColor = h.paletteColor;
  m_opacity = h.opacity;
  m_offset = h.offset;
  m_offsetX = h.offsetX;
  m_offsetY = h.offsetY;
  m_locked = h.locked;
  m_selected = h.selected;
  m_drawable = h.drawable;
  m_visibility = h.visibility;
  m_colorize = h.colorize;
  m_printability = h.printability;
  m_extent = h.extent;
  m_legacyAttribute = h.legacyAttribute;
  m_specialAttribute = h.specialAttribute;
  m_specialLanguage = h.specialLanguage;
  m_specialLanguageIndex = h.specialLanguageIndex;
  m_specialTextLinkIndex = h.specialTextLinkIndex;
  m_paletteIndent = ClampIndent(h.paletteIndent);
  m_previewRevision = h.previewRevision;
  m_category = h.category;
  m_commonLayer = h.commonLayer;
  m_maskColor = h.maskColor;
  m_maskOpacity = h.maskOpacity;
  m_offsetResolution = h.offsetResolution;
  m_aliasID = h.aliasID;
  m_lumoraAttribute = h.lumoraAttribute;
  m_blendMode = h.blendMode;
  m_fillingType = h.fillingType;
  m_referLayer = h.referLayer;
  m_bitCount = h.bitCount;
}

void QVLayer::Serialize(UCArchive &ar) {
  if (ar.IsLoading())
    Read(ar);
  else
    Write(ar);
}

void QVLayer::ReadSelf(UCArchive &ar) {
  qvReadStoredForm([&] {
    // The base class stores nothing of its own but still reads the empty section that WriteSelf
    // puts there, which keeps the archive in step for whatever follows.
    ar.BeginSection();
    ar.EndSection();
  });
}

void QVLayer::WriteSelf(UCArchive &ar) {
  ar.BeginSection();
  ar.EndSection();
}

// ---- writing --------------------------------------------------------------------------------------

void QVLayer::Write(UCArchive &ar) {
  UCVOffscreen *image = m_image;
  // Tells the reader whether mip levels and an image stream follow, so it must agree with the two
  // blocks below that write them.
  const int32_t hasImage = image ? 1 : 0;
  WriteVersionInfo(ar);
  // The version the head has just recorded.
  const uint16_t version = GetSerializeVersion();
  ar.BeginSection();
  ar << m_name << m_kind << int32_t(m_width) << int32_t(m_height);
  // At 0x400 and below a ruler or frame line layer is stored with the resolution 9600, while the
  // layer itself keeps its own.
  const bool rulerDown = version <= 0x400 && (m_kind == QVKIND_RULER || m_kind == QVKIND_FRAME_LINE);
  ar << (rulerDown ? 9600.0 : m_resolution);
  ar << m_mainColor << m_subColor << m_paletteColor << int32_t(m_opacity);
  ar << int32_t(m_offset.x) << int32_t(m_offset.y) << m_offsetX << m_offsetY;
  ar << int32_t(m_dummyLocked ? 0 : m_locked) << int32_t(m_selected) << int32_t(m_drawable)
     << int32_t(m_visibility) << int32_t(m_colorize) << m_printability << hasImage;
  ar << int32_t(m_extent.left) << int32_t(m_extent.top) << int32_t(m_extent.right) << int32_t(m_extent.bottom);
  ar << int32_t((m_kind & 1) && m_kind != QVKIND_TEXT ? 1 : 0) << m_legacyAttribute;
  ar << m_specialAttribute << m_specialLanguage << m_specialLanguageIndex << m_specialTextLinkIndex;
  // Versions from 0x200 up to but not including 0x400 get indent 0, so their layers lie flat.
  ar << int32_t(version >= 0x200 && version < 0x400 ? 0 : m_paletteIndent) << int32_t(m_previewRevision)
     << GetLayerCategory() << int32_t(m_commonLayer);
  ar << m_maskColor << int32_t(m_maskOpacity) << m_offsetResolution;
  if (hasImage) {
    // An empty section fills the place of the mip levels, so that the fields after it are still
    // found.
    if (version == 0x200) {
      ar.BeginSection();
      ar.EndSection();
    } else {
      // Levels are made anew only from a loaded image; otherwise those at hand are written.
      if (image->IsLoadImage() && NeedRefreshMipmap()) CreateMipmap();
      m_mipLevels.Write(ar);
    }
  }
  m_aliasID.WriteSelf(ar);
  // The 0 says that no extra section follows at this point; Read passes one over when it finds a 1
  // here.
  ar << m_lumoraAttribute << m_blendMode << m_fillingType << int32_t(0) << int32_t(m_referLayer);
  ar.EndSection();

  if (hasImage) {
    // Noted before the write, so that an image that was not loaded until then can be loaded
    // afterwards when m_reloadAfterSave is set.
    const bool wasLoaded = image->IsLoadImage();
    // At 0x200 a group's 16-bit picture goes out as a monochrome copy; the group keeps its own
    // picture, and the copy is freed at the end of the block.
    if (version == 0x200 && (m_kind == QVKIND_GROUP || m_kind == QVKIND_FRAME_GROUP) && image->GetBitCount() == 16) {
      ImageHolder copy(UCVOffscreen::CreateOffscreen(2));
      copy->Create(ucGetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
      copy->Monochromic(0, 0, image->GetWidth(), image->GetHeight(), image, 0, 0, 0, 0);
      UCVOffscreen::Write(ar, copy.get(), 1);
    } else {
      UCVOffscreen::Write(ar, image, 1);
    }
    if (version != 0x200) image->ResetEditLockChecker();
    const QVMain *main = QVMain::GetMain();
    if (!wasLoaded && main && main->m_reloadAfterSave) image->LoadImageA(1);
  }
  WriteSelf(ar);
  // Read sets the same field, so it holds the visibility last read or written.
  m_visibleAtRead = IsVisibility() ? 1 : 0;
}

// ---- reading --------------------------------------------------------------------------------------

void QVLayer::Read(UCArchive &ar) {
  Header h;
  // Header, mip levels and image are read into locals first, so a file that breaks off in one of
  // them leaves those of the layer as they were.
  CaptureHeader(h);
  QVLayerOffscreen mips;
  ImageHolder image;
  int32_t hasImage = 0, vectorFlag = 0;
  bool deriveCategory = false;
  // A layer of unknown kind keeps that kind whatever the file says, and keeps its old category if
  // the file has none.
  const bool placeholder = m_kind == QVKIND_UNKNOWN;
  qvReadStoredForm([&] {
    ReadVersionInfo(ar);
    ar.BeginSection();
    QVSectionReader in(ar);
    in.Get(h.name);
    const uint32_t kind = in.Get<uint32_t>();
    if (!placeholder) h.kind = kind;
    h.width = in.Get<int32_t>();
    h.height = in.Get<int32_t>();
    h.resolution = in.Get<double>();
    h.mainColor = in.Get<uint32_t>() | kTopByte;
    h.subColor = in.Get<uint32_t>() | kTopByte;
    h.paletteColor = in.Get<uint32_t>() | kTopByte;
    h.opacity = in.Get<int32_t>();
    h.offset.x = in.Get<int32_t>();
    h.offset.y = in.Get<int32_t>();
    in.Get(h.offsetX);
    in.Get(h.offsetY);
    const int32_t locked = in.Get<int32_t>();
    // Only an exact 1 locks the layer; other values count as unlocked.
    h.locked = locked == 1 ? 1 : 0;
    h.selected = in.Get<int32_t>();
    h.drawable = in.Get<int32_t>();
    h.visibility = in.Get<int32_t>();
    h.colorize = in.Get<int32_t>();
    h.printability = in.Get<uint32_t>();
    hasImage = in.Get<int32_t>();
    h.extent.left = in.Get<int32_t>();
    h.extent.top = in.Get<int32_t>();
    h.extent.right = in.Get<int32_t>();
    h.extent.bottom = in.Get<int32_t>();
    vectorFlag = in.Get<int32_t>();

    // Optional groups: once one is missing, so is everything after it.
    bool more = in.Left() >= 4;
    h.legacyAttribute = more ? in.Get<int32_t>() : 0;
    // Each size test guards the fields read after it. With 4 bytes left, the legacy attribute is
    // read, the 12 bytes for the next three fields are missing, and those fields become 0.
    more = more && in.Left() >= 12;
    h.specialAttribute = more ? in.Get<uint32_t>() : 0;
    h.specialLanguage = more ? in.Get<uint32_t>() : 0;
    h.specialLanguageIndex = more ? in.Get<uint32_t>() : 0;
    more = more && in.Left() >= 4;
    h.specialTextLinkIndex = more ? in.Get<uint32_t>() : 0;
    if (more && in.Left() >= 16) {
      h.paletteIndent = ClampIndent(in.Get<int32_t>());
      h.previewRevision = in.Get<int32_t>();
      h.category = in.Get<uint32_t>();
      h.commonLayer = in.Get<int32_t>();
      if (h.kind == QVKIND_TEMPLATE) {
        h.category = 1;
        h.commonLayer = 0;
      }
    } else {
      // A lone 4-byte value left here is read and dropped, as it is not enough for the four fields
      // of the group.
      if (more && in.Left() == 4) in.Get<int32_t>();
      more = false;
      h.paletteIndent = 0;
      deriveCategory = true;
    }
    more = more && in.Left() >= 8;
    // Without these two fields the layer's values from before the read stay, as CaptureHeader put
    // them in; the blend mode below works the same way.
    if (more) {
      h.maskColor = in.Get<uint32_t>() | kTopByte;
      h.maskOpacity = in.Get<int32_t>();
    }
    more = more && in.Left() >= 8;
    h.offsetResolution = more ? in.Get<double>() : 1200.0;
    if (hasImage && more && in.Left() >= 4) {
      // The section is opened and closed unread, so that the fields behind it are still found.
      if (m_noReadImage) {
        ar.BeginSection();
        ar.EndSection();
      } else {
        mips.Read(ar);
      }
    } else if (hasImage) {
      more = false;
    }
    more = more && in.Left() >= 4;
    if (more)
      h.aliasID.ReadSelf(ar);
    else
      h.aliasID.ClearID();
    more = more && in.Left() >= 4;
    if (more) {
      h.lumoraAttribute = in.Get<uint32_t>();
    } else {
      // Without a field of its own the attribute is taken from the legacy value, which is then
      // cleared so that it does not count twice.
      h.lumoraAttribute = static_cast<uint32_t>(h.legacyAttribute);
      h.legacyAttribute = 0;
    }
    more = more && in.Left() >= 4;
    if (more) h.blendMode = in.Get<uint32_t>();
    more = more && in.Left() >= 4;
    h.fillingType = more ? in.Get<uint32_t>() : 0;
    more = more && in.Left() >= 4;
    if (more && in.Get<int32_t>() == 1) {
      in.Need(4);
      ar.BeginSection();
      ar.EndSection();
    }
    more = more && in.Left() >= 4;
    h.referLayer = more ? in.Get<int32_t>() : 0;
    // Resolutions and offsets become scales and pixel positions: NaN or infinity there is damage.
    for (double v : {h.resolution, h.offsetResolution, h.offsetX.GetData(), h.offsetY.GetData(),
                     h.offsetX.GetResolution(), h.offsetY.GetResolution()})
      if (!std::isfinite(v)) ucThrowError(UC_ERR_FILE_FORMAT);
    ar.EndSection();

    if (hasImage) {
      const QVMain *main = QVMain::GetMain();
      const bool sameOrder = main && main->GetEndianMode(1) == main->GetEndianMode(0);
      if (m_noReadImage) {
        // Just the bit depth is taken here; the layer ends up with no image.
        ImageHolder header(UCVOffscreen::ReadHeader(ar));
        h.bitCount = header->GetBitCount();
      } else {
        // With mip levels at hand and a matching byte order the image's header is enough, and its
        // pixels can be loaded later; otherwise the whole image is read now.
        image.reset(mips.GetCount() > 0 && sameOrder ? UCVOffscreen::ReadHeader(ar) : UCVOffscreen::Read(ar, nullptr));
        if (!image) ucThrowError(UC_ERR_CANCEL);
        h.bitCount = image->GetBitCount();
      }
    }
  });

  Header old;
  // Captured just before the change, this is what the catch below goes back to.
  CaptureHeader(old);
  ApplyHeader(h);
  // Done after ApplyHeader because GetLayerClass and IsGroupLayer must answer for the kind just
  // read.
  if (deriveCategory) {
    if (h.kind == QVKIND_TOMBOW || h.kind == QVKIND_GRID) {
      m_category = QVCATEGORY_TEMPLATE;
      m_commonLayer = 1;
    } else if (h.kind == QVKIND_TEMPLATE) {
      m_category = 1;
      m_commonLayer = 0;
    } else if (!placeholder) {
      m_category = GetLayerClass();
      m_commonLayer = (m_category == 1 || m_category == QVCATEGORY_MASK) ? 0 : 1;
    } else {
      m_category = old.category;
      m_commonLayer = old.commonLayer;
    }
    m_previewRevision = IsGroupLayer() && (h.bitCount == 16 || h.bitCount == 32) && hasImage ? 1 : 0;
  }
  // The old image is kept until the class section has been read too. Only then is it deleted, and
  // not even then when it is shared.
  UCVOffscreen *oldImage = m_image;
  m_image = image.release();
  m_mipLevels.Swap(mips);
  try {
    SetLayerCategory(m_category);
    if (m_kind == QVKIND_VECTOR && vectorFlag) CreateVectorObject();
    ReadSelf(ar);
  } catch (...) {
    // m_image is the new image here, so it is freed before the old image, mip levels, header and
    // category go back in.
    UCVOffscreen::DeleteOffscreen(m_image);
    m_image = oldImage;
    m_mipLevels.Swap(mips);
    ApplyHeader(old);
    SetLayerCategory(old.category);
    throw;
  }
  if (!m_imageShared) UCVOffscreen::DeleteOffscreen(oldImage);
  m_imageShared = 0;
  m_visibleAtRead = IsVisibility() ? 1 : 0;
  NameNormalize();
}

// Loads the pixels that Read left in the file. The result is 0 when there was nothing to do or the
// load succeeded, and the error code when the stored blocks cannot be read.
int QVLayer::DecodeStoredImage() {
  if (!m_image || m_image->IsLoadImage()) return 0;
  try {
    m_image->LoadImageA(1);
    return 0;
  } catch (const UCException &e) {
    // Running out of memory says nothing about the file, so it is passed on instead of giving up
    // the stored blocks.
    if (e.GetErrorCode() == ERROR_NOT_ENOUGH_MEMORY) throw;
    // The stored blocks stay unread for good: the file keeps them, and only a change rewrites it.
    m_image->LoadImageA(0);
    m_mipLevels.Destroy();
    return e.GetErrorCode();
  }
}

// ---- the factory on files -------------------------------------------------------------------------

QVLayer *QVLayer::CreateLayer(UCArchive &ar, QVPageDocument *page, int placeholder) {
  // Looks ahead for the kind only. The position is put back on success and on failure alike, so
  // that the caller can read the layer from its first byte.
  const uint32_t start = ar.GetPosition();
  uint32_t kind = 0;
  try {
    qvReadStoredForm([&] {
      // Takes the version info in place of the real layer, whose class is not known yet.
      QVUnknownLayer probe;
      probe.ReadVersionInfo(ar);
      ar.BeginSection();
      QVSectionReader in(ar);
      UCString name;
      in.Get(name);
      kind = in.Get<uint32_t>();
      ar.EndSection();
    });
  } catch (...) {
    ar.Seek(static_cast<int32_t>(start), 0);
    throw;
  }
  ar.Seek(static_cast<int32_t>(start), 0);
  return CreateLayer(kind, 0xFFFFFFFFu, page, placeholder);
}

// The new layer belongs to the caller; a UCException on the way gives null instead of a throw.
QVLayer *QVLayer::CreateLayerAndSerialize(UCFilePath &path, QVPageDocument *page, int placeholder) {
  const uint32_t order = QVDocument::GetEndianModeStatic(1);
  UCArchiveFile ar(UCARCHIVE_LOAD | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN),
                   UCARCHIVE_CACHESIZE);
  QVLayer *layer = nullptr;
  try {
    ar.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    layer = CreateLayer(ar, page, placeholder);
    if (!layer) ucThrowError(UC_ERR_FILE_FORMAT);
    layer->SetDocumentFilePath(path);
    layer->Read(ar);
    ar.FileClose();
    return layer;
  } catch (const UCException &) {
    delete layer;
    // Closing can fail as well; that error is swallowed so that the caller still gets null.
    if (ar.IsValid()) {
      try {
        ar.FileClose();
      } catch (const UCException &) {
      }
    }
    return nullptr;
  }
}

// ---- file names -----------------------------------------------------------------------------------

void QVLayer::SetNewLayerPath() {
  UCFilePath folder(m_pageFolder);
  folder.CatSubPath("layer");
  SetNewLayerPathIn(folder);
}

// Creates the file right away and closes it empty, so its name is taken before a layer is saved in
// it.
void QVLayer::SetNewLayerPathIn(const UCFilePath &folder) {
  if (!folder.IsExistence()) folder.CreateFolder();
  UCString extension;
  GetExtension(extension);
  UCFilePath path;
  if (!path.GetSequencialFilePath(folder, 4, extension, "")) ucThrowError(static_cast<int>(ulGetLastError()));
  // Noted before the file is created, so the journal already knows the path when the file appears
  // on disk.
  QVSaveJournal::NoteCreated(path);
  UCArchiveFile file(UCARCHIVE_STORE, UCARCHIVE_CACHESIZE);
  file.FileCreate(path, GetCreater(), GetFileType(), static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE,
                  CREATE_ALWAYS, 0);
  file.FileClose();
  SetDocumentFilePath(path);
}

void QVLayer::ChangeLayerPath(UCFilePath &pageFolder) {
  // Only the stored path changes and no file is moved: 0002.qbt in one page's layer folder keeps
  // its name under the layer folder of the other page.
  if (IsNewDocument()) return;
  UCFilePath path;
  GetDocumentFilePath(path);
  UCString name;
  path.GetFileName(name);
  UCFilePath folder(pageFolder);
  folder.CatSubPath("layer");
  if (!folder.IsExistence()) folder.CreateFolder();
  folder.CatSubPath(name);
  SetDocumentFilePath(folder);
}

int QVLayer::IsOwnLayerFile(UCFilePath &path) const {
  UCFilePath own;
  return GetDocumentFilePath(own) && !own.IsEmpty() && own == path ? 1 : 0;
}

// ---- parking the image ----------------------------------------------------------------------------

void QVLayer::PushTemporary(UCFilePath &folder) {
  // Writes the image and the mip levels to a temporary file and then frees them. With neither at
  // hand no file is made.
  if (m_image || m_mipLevels.GetCount() > 0) {
    UCFilePath temp(folder);
    temp.CatSubPath("dummy.tmp");
    if (!temp.MakeTempPath("qsl", 1)) ucThrowError(static_cast<int>(ulGetLastError()));
    try {
      // A fixed byte order, the same as in PopTemporary, so the file does not depend on the
      // document's setting.
      UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
      ar.FileCreate(temp, 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
      ar.BeginSection();
      ar << int32_t(m_image ? 1 : 0) << int32_t(m_mipLevels.GetCount() > 0 ? 1 : 0);
      ar.EndSection();
      if (m_image) UCVOffscreen::Write(ar, m_image, 1);
      if (m_mipLevels.GetCount() > 0) m_mipLevels.Write(ar);
      ar.DoFlush();
      ar.FileClose();
    } catch (...) {
      // Nothing has been freed yet, so after a failed write the layer still holds its image and
      // only the partial file goes.
      temp.Delete();
      throw;
    }
    // Recorded only once the file is complete, because PopTemporary goes by this path.
    m_temporaryPath = temp;
  }
  // A shared image is not this layer's to delete, so it is just let go.
  if (!m_imageShared) UCVOffscreen::DeleteOffscreen(m_image);
  m_image = nullptr;
  m_mipLevels.Destroy();
}

void QVLayer::PopTemporary() {
  // An empty path means that nothing is parked, so a second call does nothing.
  if (m_temporaryPath.IsEmpty()) return;
  if (m_temporaryPath.IsExistence()) {
    // A file that cannot be read back stays, so the parked image is not lost.
    ImageHolder image;
    QVLayerOffscreen mips;
    // Read into locals, so the layer changes only after the whole file has been read.
    qvReadStoredForm([&] {
      UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
      ar.FileOpen(m_temporaryPath, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
      int32_t hasImage = 0, hasMips = 0;
      ar.BeginSection();
      ar >> hasImage >> hasMips;
      ar.EndSection();
      if (hasImage) {
        image.reset(UCVOffscreen::Read(ar, nullptr));
        if (!image) ucThrowError(UC_ERR_CANCEL);
      }
      if (hasMips) mips.Read(ar);
      ar.FileClose();
    });
    if (image) {
      if (!m_imageShared) UCVOffscreen::DeleteOffscreen(m_image);
      m_image = image.release();
      m_imageShared = 0;
      m_bitCount = m_image->GetBitCount();
    }
    m_mipLevels.Swap(mips);
  }
  DeleteTemporary();
}

void QVLayer::DeleteTemporary() {
  // The path is cleared below even when the file is already gone, which marks the layer as having
  // nothing parked.
  if (!m_temporaryPath.IsEmpty() && m_temporaryPath.IsExistence()) m_temporaryPath.Delete();
  m_temporaryPath.Empty();
}

// ---- first members of new folders ---------------------------------------------------------------

QVLayer *QVLayer::CreateLowerRuler(uint32_t kind) {
  // Gives null for a layer that is not a bitmap folder. Otherwise the new layer is in no list yet,
  // and the caller takes it over and places it.
  if (!IsBitmapFolderLayer()) return nullptr;
  QVLayer *layer = CreateLayer(kind, 0xFFFFFFFFu, m_page, 0);
  if (!layer) return nullptr;
  UCString name;
  qvLoadCoreText(name, kind == QVKIND_FRAME_LINE ? kCoreTextFrameLine : kCoreTextRuler);
  const QVPageInfo *page = GetPageInfo();
  try {
    layer->Create(0, 0, 0, page ? page->GetBaseResolution() : m_resolution, name);
  } catch (...) {
    delete layer;
    throw;
  }
  layer->SetName(name);
  if (kind == QVKIND_FRAME_LINE) layer->SetTransparency(256);
  const QVMain *main = QVMain::GetMain();
  layer->SetMainColor((main ? main->m_currentRulerColor : 0) | kTopByte);
  // Rulers show over the page in the layer's sub colour; the layer's own default, white, would hide them
  // on the paper, so it takes the one every new ruler layer takes.
  if (kind == QVKIND_RULER) {
    _LAYER_PROP preset;
    // Stays in force when there is no QVMain to supply the preset.
    preset.subColor = 0xFF0000FFu;
    if (main) main->GetLayerProperty(preset, LAYERKIND_RULER);
    layer->SetSubColor(preset.subColor | kTopByte);
  }
  layer->SetPaletteIndent(m_paletteIndent + 1);
  layer->SetLayerCategory(GetLayerCategory());
  // Its rulers hold their colours from the start, so a page saved before they were ever shown saves
  // the same as after.
  if (auto *rulers = dynamic_cast<QVRulerLayer *>(layer)) rulers->TakeRulerColours();
  return layer;
}

// A new frame folder starts with a raster layer to draw in, one level below it.
void QVLayer::CreateLowerRaster(QVLayerPtrArray &out, uint32_t kind) {
  if (m_kind != QVKIND_FRAME_FOLDER || !m_page) return;
  const QVMain *main = QVMain::GetMain();
  // Takes the page's default depth only when m_useDocBitCount is 1; otherwise 0 is passed.
  const int bits = main && main->m_useDocBitCount == 1 ? m_page->GetDefBitCount() : 0;
  QVLayer *raster = m_page->CreateNewLayer(0, 0, bits, 0, "", QVKIND_RASTER_V3, 0xFFFFFFFFu);
  if (!raster) return;
  raster->SetPaletteIndent(m_paletteIndent + 1);
  out.Add(raster);
  // Indents add up: beneath a folder at 0 the raster gets 1 and its ruler 2. The raster comes
  // first in out, and a ruler that cannot be made is simply left out.
  if (QVLayer *ruler = raster->CreateLowerRuler(kind)) out.Add(ruler);
}
