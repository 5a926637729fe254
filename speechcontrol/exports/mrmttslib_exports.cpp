// The five exports of libmrmttslib.so: the in-process server entry points and the type library.
// Nothing else is exported (see mrmttslib.map), and no exception leaves an export.
#include "class_factory.h"
#include "mrm_tts_inf.h"
#include "mrm_tts_lib_typelib.h"
#include "msgwin/msgwin.h"

using com::HRESULT;

extern "C" {

HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
  try {
    return mrm::getMrmTTSXClassObject(clsid, iid, object);
  } catch (...) {
    return com::E_UNEXPECTED;
  }
}

HRESULT DllCanUnloadNow() {
  // A binding released inside a notice goes when the event loop is back, with code of this library.
  // So does a notice window destroyed with it: its class is code the library brought in.
  if (mrm::TMrmTTSInf::alive() || msgwin::deletionsPending()) return com::S_FALSE;
  return mrm::serverModule().canUnloadNow();
}

HRESULT DllRegisterServer() {
  try {
    return mrm::registerMrmTTSX(com::libraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer)));
  } catch (...) {
    return com::SELFREG_E_CLASS;
  }
}

HRESULT DllUnregisterServer() {
  try {
    return mrm::unregisterMrmTTSX();
  } catch (...) {
    return com::SELFREG_E_CLASS;
  }
}

const com::TypeLibDesc* TypeLibraryResource() {
  return &mrm::mrmTTSLibrary();
}

}  // extern "C"
