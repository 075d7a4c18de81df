// The codec parameters as the system uses them, with their forms in the settings store (under a
// caller's key prefix) and in an archive.
#pragma once

#include "jpegutility/codec/juproperty.h"

class UCArchive;
class UCPreferenceFile;

class JTJpegEncoderProperty : public JPEGTOOL::JUJpegEncoderProperty {
 public:
  JTJpegEncoderProperty();

  // A store that fails leaves every default and passes the exception on.
  void ReadPreference(UCPreferenceFile &store, const char *prefix);
  void WritePreference(UCPreferenceFile &store, const char *prefix) const;
  void Serialize(UCArchive &ar);

 protected:
  void InitializeImpl() override;
  void Read(UCArchive &ar);
  void Write(UCArchive &ar) const;

 private:
  void Defaults();
};

class JTJpegDecoderProperty : public JPEGTOOL::JUJpegDecoderProperty {
 public:
  JTJpegDecoderProperty();

  void ReadPreference(UCPreferenceFile &store, const char *prefix);
  void WritePreference(UCPreferenceFile &store, const char *prefix) const;
  void Serialize(UCArchive &ar);

 protected:
  void InitializeImpl() override;
  void Read(UCArchive &ar);
  void Write(UCArchive &ar) const;

 private:
  void Defaults();
};
