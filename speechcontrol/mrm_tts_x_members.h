// What the member files of TMrmTTSX share: the member guard and the conversions at the interface.
#pragma once

#include <QThread>

#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x.h"

namespace mrm {

inline VARIANT_BOOL toVariantBool(bool value) {
  return value ? com::kVariantTrue : com::kVariantFalse;
}

// Any non-zero Boolean is true, as containers differ in what they send.
inline bool fromVariantBool(VARIANT_BOOL value) {
  return value != 0;
}

inline QString fromBstr(BSTR text) {
  return QString::fromUtf16(text ? text : u"", com::SysStringLen(text));
}

inline BSTR toBstr(const QString& text) {
  return com::SysAllocStringLen(reinterpret_cast<const com::OLECHAR*>(text.utf16()), uint32_t(text.size()));
}

template <typename Body>
HRESULT TMrmTTSX::member(Body&& body) {
  if (!control_) return com::E_UNEXPECTED;
  if (QThread::currentThread() != control_->thread()) return com::RPC_E_WRONG_THREAD;
  return com::guarded(IID_IMrmTTSX, kMrmTTSXProgId, [&]() -> HRESULT {
    body();
    return com::S_OK;
  });
}

template <typename T, typename Get>
HRESULT TMrmTTSX::getter(T* value, Get&& get) {
  if (!value) return com::E_POINTER;
  return member([&] { *value = get(); });
}

}  // namespace mrm
