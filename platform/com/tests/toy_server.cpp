// A server of one class, built as the real ones are: a type library description, a class factory,
// a single-sink connection point, and the five exports.
#include "toy_server.h"

#include <stdexcept>

#include "com/connection_point.h"
#include "com/error_info.h"
#include "com/server.h"
#include "com/strings.h"

namespace toy {
namespace {

using namespace com;

// Counts live Toy objects through objectCreated and objectDestroyed; DllGetClassObject and
// DllCanUnloadNow both consult it.
ServerModule module;

// Builds the description once in a function-local static, so every caller gets the same object;
// the TypeRef locals are captured by reference only while the lambda runs during that first
// initialisation.
const TypeLibDesc& toyLibrary() {
  const TypeRef i4{VT_I4, ""};
  const TypeRef text{VT_BSTR, ""};
  const TypeRef flag{VT_BOOL, ""};
  const TypeRef strings{VT_DISPATCH, "IStrings"};
  const uint16_t retval = kParamOut | kParamRetval;
  static const TypeLibDesc library = [&] {
    TypeLibDesc lib;
    lib.name = "ToyLib";
    lib.libid = kLibid;
    lib.help = "Toy library";
    lib.imports = {{"StdVCL", kLibidStdVcl, 4, 0}};
    // IToy's members take dispids 1 to 7, the numbers the tests also use directly (1 for Greet, 2
    // for Count, 4 for Fail, 5 for Fire); Fail is marked hidden.
    lib.types.push_back(InterfaceBuilder(TypeKind::Interface, "IToy", IID_IToy, kTypeDual | kTypeOleAutomation, "Toy interface")
                            .method("Greet", 1, {{"Name", text}, {"Value", text, retval}}, "Greets")
                            .property("Count", 2, i4)
                            .method("Twice", 3, {{"Value", i4, kParamIn | kParamOut}})
                            .method("Fail", 4, {{"Code", i4}}, "", kFuncHidden)
                            .method("Fire", 5, {{"Value", i4}, {"Answer", i4, retval}})
                            .property("Flag", 6, flag)
                            .method("Fill", 7, {{"List", strings}, {"Value", i4, retval}})
                            .type());
    // The event interface uses kOnFired and kOnAsk, the same ids a sink compares against.
    lib.types.push_back(InterfaceBuilder(TypeKind::DispInterface, "IToyEvents", IID_IToyEvents, 0, "")
                            .method("OnFired", kOnFired, {{"Value", i4}})
                            .method("OnAsk", kOnAsk, {{"Value", i4, kParamIn | kParamOut}})
                            .type());
    // IToy is the default interface and IToyEvents the default source interface of the creatable
    // class.
    lib.types.push_back(coClass("Toy", CLSID_Toy, kTypeCanCreate, "Toy class",
                                {{"IToy", IID_IToy, kImplDefault}, {"IToyEvents", IID_IToyEvents, kImplDefault | kImplSource}}));
    return lib;
  }();
  return library;
}

const ClassRegistration& toyRegistration() {
  // Holds the class id, name, ProgID, "Apartment" threading model, library id and version that
  // registerServer writes.
  static const ClassRegistration registration{CLSID_Toy, "Toy Object", kProgId, "Apartment", kLibid, "1.0"};
  return registration;
}

// Dispatch is driven by IToy's entry in the type library, and the class is its own connection
// point container with one event point.
class Toy final : private RefCounted, public DispatchFromType<IToy>, public IConnectionPointContainer {
 public:
  // Every constructed Toy is counted by the module and uncounted in the destructor, so
  // DllCanUnloadNow answers S_FALSE while any Toy exists.
  Toy() : DispatchFromType<IToy>(*toyLibrary().find(IID_IToy)), events_(*this, IID_IToyEvents) {
    module.objectCreated();
  }
  ~Toy() override { module.objectDestroyed(); }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    // IUnknown, IDispatch and IToy all return the same IToy pointer, so every query for them
    // yields one identity.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IToy) *object = static_cast<IToy*>(this);
    else if (iid == IID_IConnectionPointContainer) *object = static_cast<IConnectionPointContainer*>(this);
    else return (*object = nullptr), E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return addReference(); }
  ULONG Release() override { return releaseReference(); }

  HRESULT Greet(BSTR name, BSTR* greeting) override {
    if (!greeting) return E_POINTER;
    *greeting = bstrFromUtf8("Hello, " + utf8FromBstr(name));
    return S_OK;
  }
  HRESULT get_Count(int32_t* count) override { return count ? (*count = count_, S_OK) : E_POINTER; }
  HRESULT put_Count(int32_t count) override { return (count_ = count), S_OK; }
  // Doubles through the pointer, e.g. 21 becomes 42.
  HRESULT Twice(int32_t* value) override { return value ? (*value *= 2, S_OK) : E_POINTER; }
  HRESULT Fail(int32_t code) override {
    // guarded turns a thrown exception into a result plus error information: an OleError keeps its
    // own code, another exception gives E_UNEXPECTED, with the message and kProgId as source.
    return guarded(IID_IToy, kProgId, [&]() -> HRESULT {
      if (code) throw OleError(code, "Toy failure with its own code");
      throw std::runtime_error("Toy failure");
    });
  }
  HRESULT Fire(int32_t value, int32_t* answer) override {
    if (!answer) return E_POINTER;
    *answer = value;
    if (IDispatch* sink = events_.sink()) {
      VARIANT fired = variantFromI4(value);
      invokeWithArguments(sink, kOnFired, DISPATCH_METHOD, {&fired, 1}, nullptr, nullptr, nullptr);
      VARIANT asked;
      // OnAsk gets the caller's answer by reference, so whatever the sink writes lands directly in
      // Fire's result.
      asked.vt = VT_BYREF | VT_I4;
      asked.plVal = answer;
      invokeWithArguments(sink, kOnAsk, DISPATCH_METHOD, {&asked, 1}, nullptr, nullptr, nullptr);
    }
    return S_OK;
  }
  HRESULT get_Flag(VARIANT_BOOL* flag) override { return flag ? (*flag = flag_, S_OK) : E_POINTER; }
  // Any non-zero flag is stored as kVariantTrue, so a put of 1 reads back as kVariantTrue.
  HRESULT put_Flag(VARIANT_BOOL flag) override { return (flag_ = flag ? kVariantTrue : kVariantFalse), S_OK; }
  HRESULT Fill(IDispatch* list, int32_t* count) override {
    ComPtr<IStrings> strings;
    // The list must answer IStrings; a null list and one that does not are both refused with
    // E_POINTER.
    if (!list || failed(list->QueryInterface(IID_IStrings, strings.out()))) return E_POINTER;
    // Clearing first makes the returned count 2 whatever the list held before.
    strings->Clear();
    for (const char* item : {"one", "two"}) strings->Add(Bstr(item).get(), nullptr);
    return strings->get_Count(count);
  }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override {
    if (points) *points = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (iid != IID_IToyEvents) return CONNECT_E_NOCONNECTION;
    // The caller owns the returned pointer, so the point gains a reference before it is handed
    // out.
    events_.AddRef();
    *point = &events_;
    return S_OK;
  }

 private:
  // Built in the constructor with a reference to this Toy; it admits one sink at a time.
  SingleSinkConnectionPoint events_;
  int32_t count_ = 0;
  VARIANT_BOOL flag_ = kVariantFalse;
};

}  // namespace
}  // namespace toy

using namespace com;

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                            void** object) {
  // The new Toy is handed out only through QueryInterface, whose result is returned; the Release
  // that follows drops the local pointer's reference.
  return getClassObject(toy::module, clsid, toy::CLSID_Toy, [](const IID& iid, void** created) {
    auto* toy = new toy::Toy;
    HRESULT hr = toy->QueryInterface(iid, created);
    toy->Release();
    return hr;
  }, iid, object);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  // S_OK only while no Toy exists and the server is not locked.
  return toy::module.canUnloadNow();
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  // Resolves the path of the library that holds this export, which becomes the InprocServer32
  // value the tests compare with toyServerPath.
  return registerServer(toy::toyRegistration(), toy::toyLibrary(),
                        libraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer)));
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return unregisterServer(toy::toyRegistration(), toy::toyLibrary());
}

// Hands out the same static description that registration uses.
extern "C" __attribute__((visibility("default"))) const TypeLibDesc* TypeLibraryResource() {
  return &toy::toyLibrary();
}
