/*
 * Connects the library's single server module to the MrmTTSX class. It hands out the class factory
 * that creates TMrmTTSX objects, and it registers or unregisters the class with its type library.
 * Registration also writes the keys that mark the class as a control.
 */
#include "class_factory.h"

#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x.h"

namespace mrm {
namespace {

using namespace com;

const ClassRegistration& registration() {
  // Built once on the first call, with the apartment threading model and version 1.2 of the type
  // library.
  static const ClassRegistration mrmTTSX{CLSID_MrmTTSX, "MrmTTSX Control", kMrmTTSXProgId, "Apartment",
                                         LIBID_MrmTTSLib, "1.2"};
  return mrmTTSX;
}

// The keys a control has beyond those of any class.
void writeControlKeys(RegistrationWriter& writer, const std::string& classKey, const std::string& serverPath) {
  writer.setString(classKey + "\\MiscStatus", "", "0");
  writer.setString(classKey + "\\MiscStatus\\1", "", std::to_string(kControlMiscStatus));
  // The toolbox bitmap is named as the server path followed by ",1".
  writer.setString(classKey + "\\ToolboxBitmap32", "", serverPath + ",1");
  writer.createKey(classKey + "\\Control");
  writer.createKey(classKey + "\\Verb");
  writer.setString(classKey + "\\Verb\\0", "", "Properties,0,2");
}

}  // namespace

ServerModule& serverModule() {
  static ServerModule module;
  return module;
}

HRESULT getMrmTTSXClassObject(const CLSID& clsid, const IID& iid, void** object) {
  // The requested class is compared with the one class served, and each object is created in the
  // same server module.
  return getClassObject(serverModule(), clsid, CLSID_MrmTTSX,
                        [](const IID& wanted, void** created) { return TMrmTTSX::create(serverModule(), wanted, created); },
                        iid, object);
}

HRESULT registerMrmTTSX(const std::string& serverPath) {
  return registerServer(registration(), mrmTTSLibrary(), serverPath, writeControlKeys);
}

HRESULT unregisterMrmTTSX() {
  return unregisterServer(registration(), mrmTTSLibrary());
}

}  // namespace mrm
