// The library's server side: the MrmTTSX class factory, its counts, and the registration of the
// class under HKEY_CLASSES_ROOT.
#pragma once

#include "com/server.h"

namespace mrm {

com::ServerModule& serverModule();
com::HRESULT getMrmTTSXClassObject(const com::CLSID& clsid, const com::IID& iid, void** object);
// `serverPath` is the full path of this library.
com::HRESULT registerMrmTTSX(const std::string& serverPath);
com::HRESULT unregisterMrmTTSX();

// The framework's standard status bits of a control: recompose on resize, cannot link inside,
// inside-out, activate when visible, set client site first.
inline constexpr int kControlMiscStatus = 131473;

}  // namespace mrm
