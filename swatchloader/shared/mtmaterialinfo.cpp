/*
 * Turns a pack's enciphered description file into a MATERIALINFO. ReadDescriptionFile checks the
 * size, gets the key from GetPackKey, deciphers into a buffer and hands the part after the header
 * to ParseDescription, which fills m_info line by line. The object always holds a description,
 * until Detach passes it on and puts an empty one in its place.
 */
#include "swatchloader/shared/mtmaterialinfo.h"

#include <cstring>
#include <memory>
#include <vector>

#include "common/base/ucexception.h"
#include "common/cipher/ucencryption.h"
#include "common/file/ucfile.h"
#include "common/pref/ucregkey.h"
#include "platform/ulw/ulfile.h"
#include "swatchloader/shared/mtinstallinfo.h"

namespace {

// Used when the settings hold no "PackKey", hold an empty one or cannot be read.
constexpr const char *kDefaultPackKey = "5A17C0DE93B4";

bool Equals(const char *text, size_t length, const char *word) {
  return length == std::strlen(word) && std::memcmp(text, word, length) == 0;
}

}  // namespace

MTMaterialInfo::MTMaterialInfo() : m_info(new MATERIALINFO) {}

MTMaterialInfo::~MTMaterialInfo() { delete m_info; }

MATERIALINFO *MTMaterialInfo::Detach() {
  MATERIALINFO *info = m_info;
  // If this allocation raises, m_info still points to the old description and the destructor frees
  // it.
  m_info = new MATERIALINFO;
  return info;
}

void MTMaterialInfo::GetPackKey(UCString &out) {
  // Set first, so that any failure below leaves a usable key in out.
  out = kDefaultPackKey;
  try {
    UCFilePath folder;
    MTInstallInfo::GetSettingsFolder(folder);
    UCRegKey key;
    if (key.Open(folder, "Settings", UCRegKey::kRead)) {
      UCString stored;
      if (key.GetValue(stored, "PackKey") && !stored.IsEmpty()) out = stored;
      key.Close();
    }
  } catch (const UCException &) {
    // No settings to read: the packs' own key.
  }
}

int MTMaterialInfo::ReadDescriptionFile(const UCFilePath &path) {
  try {
    int64_t length = 0;
    {
      UCFile file;
      file.Open(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
      length = file.GetLength();
    }
    if (length <= 0 || length > MTDESCRIPTION_MAX_FILE) return 0;
    // The limit of 65536 bytes keeps this at 262144 or less, well within an int. A file of 28
    // bytes gives 112 and is refused below; 29 gives 116 and passes.
    const int size = static_cast<int>(length * 4);
    if (size < MTDESCRIPTION_HEADER_SIZE) return 0;
    // Filled with zeros, so that bytes Decrypt does not write end the text: ParseDescription gets
    // the whole remaining buffer and stops at the first NUL.
    std::vector<char> buffer(static_cast<size_t>(size), 0);
    UCString key;
    GetPackKey(key);
    UCEncryption cipher;
    UCFilePath input(path);
    if (!cipher.Decrypt(key.GetStr(), buffer.data(), size, input)) return 0;
    return ParseDescription(size - MTDESCRIPTION_HEADER_SIZE, buffer.data() + MTDESCRIPTION_HEADER_SIZE);
  } catch (const UCException &) {
    return 0;
  }
}

// Writes straight into m_info without clearing it, so languages from a second call would join
// those of the first.
int MTMaterialInfo::ParseDescription(int length, const char *text) {
  if (!text || length <= 0) return 0;
  const void *nul = std::memchr(text, 0, static_cast<size_t>(length));
  const char *end = nul ? static_cast<const char *>(nul) : text + length;
  bool first = true;
  for (const char *line = text; line < end;) {
    const char *next = line;
    while (next < end && !(next[0] == '\r' && next + 1 < end && next[1] == '\n')) ++next;
    const size_t n = static_cast<size_t>(next - line);
    if (first) {
      if (!Equals(line, n, "MATERIAL_START")) return 0;
      first = false;
    } else if (Equals(line, n, "MATERIAL_END")) {
      break;
    } else if (const void *eq = std::memchr(line, '=', n)) {
      const size_t k = static_cast<size_t>(static_cast<const char *>(eq) - line);
      // Split at the first '=' only: for "NAME=a=b", n is 8 and k is 4, which leaves the 3
      // characters "a=b".
      const std::string value(line + k + 1, n - k - 1);
      if (Equals(line, k, "NAME")) {
        m_info->title = value.c_str();
      } else if (Equals(line, k, "UNIQUE")) {
        m_info->uniqueId = value.c_str();
      } else if (Equals(line, k, "VERSION")) {
        m_info->minimumVersion = value.c_str();
      } else if (Equals(line, k, "LANGUAGE")) {
        // Languages add up, while for the other keys the last line wins.
        m_info->languages.Append(value.c_str());
      } else if (Equals(line, k, "UPDATER")) {
        m_info->updater = value == "TRUE" ? 1 : 0;
      }
    }
    // Steps over CR LF. A CR or LF alone ends no line and stays part of the text.
    line = next < end ? next + 2 : end;
  }
  // Still true when the text is empty or begins with a NUL, as the loop then never runs.
  return first ? 0 : 1;
}
