// The MrmTTSLib type library: the control's dual interface IMrmTTSX, its events IMrmTTSXEvents,
// the MrmTTSX class and five enumerations, as published by libmrmttslib.so.
#pragma once

#include "com/type_library.h"

namespace mrm {

// clang-format off
inline constexpr com::GUID  LIBID_MrmTTSLib     {0xEF632F1B, 0xB211, 0x4C80, {0x85, 0xA9, 0xF9, 0x8F, 0x02, 0xA2, 0x6D, 0x58}};
inline constexpr com::IID   IID_IMrmTTSX        {0x6B62E470, 0x0C9F, 0x4B4B, {0xBE, 0x23, 0xF9, 0x75, 0x6F, 0x4F, 0xA0, 0x7F}};
inline constexpr com::IID   DIID_IMrmTTSXEvents {0x7F3BFBFD, 0x144F, 0x4FC7, {0x8A, 0x2A, 0x39, 0x63, 0x9A, 0xD8, 0x61, 0xAA}};
inline constexpr com::CLSID CLSID_MrmTTSX       {0x9AB12A9F, 0x317E, 0x4CF9, {0xAC, 0x7C, 0x91, 0x73, 0x88, 0x51, 0x88, 0x9E}};
// clang-format on
inline constexpr const char* kMrmTTSXProgId = "MrmTTSLib.MrmTTSX";

// The dispatch ids of the events, in the order of the events interface.
enum MrmTTSXEvent : com::DISPID {
  kOnBookMark = 1,
  kOnVoiceChange,
  kOnWordBoundary,
  kOnPhoneme,
  kOnViseme,
  kOnSentenceBoundary,
  kOnAudioLevel,
  kOnPrivate,
  kOnInputStreamStart,
  kOnInputStreamEnd,
  kOnClick,
  kOnCanResize,
  kOnConstrainedResize,
  kOnDblClick,
  kOnResize,
};

const com::TypeLibDesc& mrmTTSLibrary();

}  // namespace mrm
