// Material packs made on disk for tests: a root with "Material" and its enciphered "material.inf".
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "common/cipher/ucencryption.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "swatchloader/shared/mtmaterialinfo.h"

inline void MTWriteFile(const std::string &path, const std::string &content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string MTReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes folder/material.inf as a pack carries it: 113 header bytes and the text, enciphered.
inline std::string MTWriteDescription(const std::string &folder, const std::string &text, const char *key = nullptr) {
  std::filesystem::create_directories(folder);
  const std::string plain = folder + "/plain.bin", out = folder + "/material.inf";
  MTWriteFile(plain, std::string(MTDESCRIPTION_HEADER_SIZE, 'H') + text);
  UCString packKey;
  MTMaterialInfo::GetPackKey(packKey);
  UCEncryption cipher;
  UCFilePath input(plain.c_str()), output(out.c_str());
  cipher.Encrypt(key ? key : packKey.GetStr(), output, input);
  std::filesystem::remove(plain);
  return out;
}

// A pack at root: its description's lines (between the start and end lines) and an empty "Material".
inline void MTMakePack(const std::string &root, const std::string &lines) {
  std::filesystem::create_directories(root + "/Material");
  MTWriteDescription(root, "MATERIAL_START\r\n" + lines + "MATERIAL_END\r\n");
}
