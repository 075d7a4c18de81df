#include "app/commands/editpaintdata.h"

#include <cstdio>

#include "app/commands/commandtext.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "core/documents/qvformerror.h"

namespace {

constexpr uint32_t kToneFolderKind = 2;
const int32_t kPaintKindTexts[] = {7121, 0, 7123, 7124, 0, 7126, 7168, 7169, 7265};

UCString Load(int32_t id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

}  // namespace

UCFilePath DefaultToneFolder() {
  UCFilePath folder;
  CBaseApp *app = GetApp();
  if (CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr) env->GetUserDataPath(folder, kToneFolderKind, 0);
  return folder;
}

CCommandEditSelectPaintData::CCommandEditSelectPaintData() {
  fill.SetFlags(12);
  fill.SetDefault();
  fill.m_closeGapUse = 1;
  fill.m_expandUse = 1;
  fill.m_closeGap = UCLength(0, 2);
  fill.m_expand = UCLength(0, 2);
}

int32_t CCommandEditSelectPaintData::GetTextCount() const {
  if (!useFillOptions) return 3;
  return fill.m_referMultiLayer ? 12 : 8;
}

void CCommandEditSelectPaintData::GetText(UCString &text, int32_t index) const {
  text = "";
  switch (index) {
    case 0:
      if (useDrawingColour) {
        text = Load(7130);
      } else if (colourMode == 0) {
        FormatTextIdText(text, 7127, monoColour == 1 ? 7090 : monoColour == 2 ? 7091 : 7089);
      } else if (colourMode == 1) {
        FormatIntText(text, 7128, grayPercent);
      } else {
        const uint32_t c = colourTransparent ? 0u : colour;
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, Load(7129).GetStr(), static_cast<int>(c >> 24), static_cast<int>(c & 0xFF),
                      static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        text = buffer;
      }
      break;
    case 1: {
      const bool known = paintKind >= 0 && paintKind < 9 && kPaintKindTexts[paintKind] != 0;
      FormatTextIdText(text, 7120, known ? kPaintKindTexts[paintKind] : 0);
      break;
    }
    case 2: FormatOnOffText(text, 7131, useFillOptions); break;
    case 3: FormatLengthText(text, 7139, fill.m_closeGap); break;
    case 4: FormatLengthText(text, 7140, fill.m_expand); break;
    case 5: FormatRealText(text, 7141, fill.m_colorMargin); break;
    case 6: FormatOnOffText(text, 7264, fill.m_useFrame); break;
    case 7: FormatOnOffText(text, 7132, fill.m_referMultiLayer); break;
    case 8:
      FormatTextIdText(text, 7133, fill.m_referLayerType == 1 ? 7136 : fill.m_referLayerType == 2 ? 7134 : 7135);
      break;
    case 9: FormatOnOffText(text, 7137, fill.m_notReferDraft); break;
    case 10: FormatOnOffText(text, 7149, fill.m_notReferText); break;
    case 11: FormatOnOffText(text, 7138, fill.m_vectorCenter); break;
    default: break;
  }
}

void CCommandEditSelectPaintData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandEditSelectPaintData *>(&other);
  if (!o) return;
  colourMode = o->colourMode;
  paintKind = o->paintKind;
  monoColour = o->monoColour;
  grayPercent = o->grayPercent;
  colour = o->colour;
  colourTransparent = o->colourTransparent;
  useDrawingColour = o->useDrawingColour;
  useFillOptions = o->useFillOptions;
  fill = o->fill;
}

void CCommandEditSelectPaintData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandEditSelectPaintData &r, UCArchive &a) {
    CFloodParam &f = r.fill;
    if (a.IsSaving()) {
      a << r.colourMode << r.paintKind << r.monoColour << r.grayPercent << r.colour << r.colourTransparent
        << r.useDrawingColour << r.useFillOptions << f.m_referMultiLayer << f.m_referLayerType << f.m_notReferDraft
        << f.m_vectorCenter << f.m_closeGap << f.m_expand << f.m_colorMargin << f.m_notReferText << f.m_useFrame;
      return;
    }
    a >> r.colourMode >> r.paintKind >> r.monoColour >> r.grayPercent;
    if (a.GetRemainingSectionSize() == 0) {
      // The first form knew two kinds that now are fill options over another kind.
      if (r.paintKind == 1 || r.paintKind == 4) {
        r.paintKind = r.paintKind == 1 ? 0 : 3;
        r.useFillOptions = 1;
      }
      return;
    }
    a >> r.colour >> r.colourTransparent >> r.useDrawingColour >> r.useFillOptions >> f.m_referMultiLayer >>
        f.m_referLayerType >> f.m_notReferDraft >> f.m_vectorCenter >> f.m_closeGap >> f.m_expand >> f.m_colorMargin;
    if (a.GetRemainingSectionSize() > 0) a >> f.m_notReferText;
    if (a.GetRemainingSectionSize() > 0) a >> f.m_useFrame;
  });
}

CCommandEditRegistToneData::CCommandEditRegistToneData() : name(Load(10180)), folder(DefaultToneFolder()) {}

int32_t CCommandEditRegistToneData::IsEmpty() const {
  return folder == DefaultToneFolder() || !folder.IsExistence() ? 1 : 0;
}

void CCommandEditRegistToneData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (index == 0) {
    FormatStringText(text, 7147, name);
  } else if (index == 1) {
    UCString path;
    folder.GetFullPath(path);
    FormatStringText(text, 7148, path);
  }
}

void CCommandEditRegistToneData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandEditRegistToneData *>(&other);
  if (!o) return;
  name = o->name;
  folder = o->folder;
}

void CCommandEditRegistToneData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandEditRegistToneData &r, UCArchive &a) {
    if (a.IsSaving()) {
      UCString path;
      r.folder.GetFullPath(path);
      a << r.name << path;
      return;
    }
    UCString path;
    a >> r.name >> path;
    r.folder = UCFilePath(path.GetStr());
  });
}

void CCommandExtraRegistToneData::GetText(UCString &text, int32_t index) const {
  text = "";
  const int lineTone = tone->GetToneType() == 1;
  switch (index) {
    case 0: FormatTextIdText(text, 7210, lineTone ? 10140 : 10141); break;
    case 1: FormatRealText(text, 7211, tone->GetLine()); break;
    case 2:
      if (lineTone)
        FormatIntText(text, 7212, tone->GetDensity());
      else
        FormatRealText(text, 7213, tone->GetRepeatSize());
      break;
    default: break;
  }
}

void CCommandExtraRegistToneData::CopyFrom(const CCommandDataBase &other) {
  if (const auto *o = dynamic_cast<const CCommandExtraRegistToneData *>(&other)) *tone = *o->tone;
}

void CCommandExtraRegistToneData::Serialize(UCArchive &ar) {
  if (ar.IsSaving()) {
    CCommandDataBase::Serialize(ar);
    tone->Serialize(ar);
    ar.BeginSection();
    ar.EndSection();
    FinishSerialize(ar);
    return;
  }
  // Read into copies: a damaged record changes nothing.
  CCommandExtraRegistToneData read(*this);
  qvReadStoredForm([&] {
    read.CCommandDataBase::Serialize(ar);
    read.tone->Serialize(ar);
    ar.BeginSection();
    ar.EndSection();
  });
  *this = read;
}
