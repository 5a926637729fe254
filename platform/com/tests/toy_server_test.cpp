// The component layer end to end on a small server: registration in the test's own store,
// creation by ProgID, late-bound calls, events, error information and unloading counts.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "com/client.h"
#include "com/connection_point.h"
#include "com/error_info.h"
#include "com/registration.h"
#include "com/strings.h"
#include "registry/registry_store.h"
#include "scoped_environment.h"
#include "toy_server.h"

using namespace com;

namespace {

// The server library must sit in the current working directory; registration is expected to write
// this very path.
std::string toyServerPath() {
  return (std::filesystem::current_path() / "libcom_toy_server.so").string();
}

template <typename F>
F serverExport(const char* name) {
  // Each call reopens the same loaded library; RTLD_NODELETE keeps it mapped past any dlclose, so
  // its static module and library survive between tests, and RTLD_LOCAL keeps its symbols out of
  // the global lookup.
  void* handle = dlopen(toyServerPath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  EXPECT_NE(handle, nullptr) << dlerror();
  return reinterpret_cast<F>(dlsym(handle, name));
}

HRESULT registerToy() {
  // Calling the library's own export makes it register the path it was loaded from.
  return serverExport<HRESULT (*)()>("DllRegisterServer")();
}

HRESULT unregisterToy() {
  return serverExport<HRESULT (*)()>("DllUnregisterServer")();
}

// The store's key lines below its roots (which every store has once written), the form in which a
// test compares what registration left behind.
std::multiset<std::string> storeKeyLines() {
  // A multiset, so a key line written twice counts twice in the comparison.
  std::multiset<std::string> keys;
  std::ifstream file(registry::RegistryStore::user().file());
  for (std::string line; std::getline(file, line);)
    if (line.rfind("key\t", 0) == 0 && line.find('\\') != std::string::npos) keys.insert(line);
  return keys;
}

// Records the events a server sends, and answers OnAsk by setting its by-reference value.
class RecordingSink final : public IDispatch {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    // A reference is added only for an interface actually handed out.
    if (iid != IID_IUnknown && iid != IID_IDispatch) return (*object = nullptr), E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  // The count is not tied to deletion: the sink lives on the test's stack, and starts at 1 so a
  // test can see that Unadvise gave back the reference Advise took.
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT GetTypeInfoCount(uint32_t* count) override { return (*count = 0), S_OK; }
  HRESULT GetTypeInfo(uint32_t, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, OLECHAR**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID member, const IID&, LCID, uint16_t, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 uint32_t*) override {
    // Both events carry exactly one argument, so only position 0 is read.
    VARIANT& value = params->rgvarg[0];
    if (member == toy::kOnFired) events.push_back("OnFired " + std::to_string(value.lVal));
    if (member == toy::kOnAsk) {
      events.push_back("OnAsk " + std::to_string(*value.plVal));
      *value.plVal = answer;
    }
    return S_OK;
  }
  ULONG references = 1;
  int32_t answer = 99;
  std::vector<std::string> events;
};

class ComLayerServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Snapshots the key lines before registering, so a test can check that unregistration leaves
    // the store as it found it.
    CoInitialize(nullptr);
    keysBefore_ = storeKeyLines();
    ASSERT_EQ(registerToy(), S_OK);
  }
  // Nothing is unregistered here, so only a test that calls unregisterToy removes the toy's keys.
  void TearDown() override { CoUninitialize(); }

  ComPtr<toy::IToy> createToy() {
    CLSID clsid;
    // The ProgID is resolved through the registered store, then the class is created in process.
    EXPECT_EQ(CLSIDFromProgID(toy::kProgId, &clsid), S_OK);
    ComPtr<toy::IToy> toy;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, toy::IID_IToy, toy.out()), S_OK);
    return toy;
  }

  std::multiset<std::string> keysBefore_;

  // Looks up one name; the tests spell names in any case ("GREET", "count", "Count") and expect
  // the same member.
  DISPID idOf(IDispatch* object, const char16_t* name) {
    OLECHAR* names[] = {const_cast<OLECHAR*>(name)};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), S_OK) << utf8FromUtf16(name);
    return id;
  }
};

}  // namespace

TEST_F(ComLayerServer, RegistrationWritesTheClassAndUnregistrationRemovesIt) {
  registry::RegistryStore& store = registry::RegistryStore::user();
  const std::string classKey = classesRootPath("CLSID\\" + formatGuid(toy::CLSID_Toy));
  EXPECT_EQ(store.stringValue(classKey + "\\InprocServer32", ""), toyServerPath());
  EXPECT_EQ(store.stringValue(classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(store.stringValue(classesRootPath("ToyLib.Toy\\Clsid"), ""), formatGuid(toy::CLSID_Toy));

  const TypeLibDesc* library = nullptr;
  // The imported StdVCL library must be registered alongside, since IStrings is looked up through
  // it.
  ASSERT_EQ(LoadRegTypeLib(toy::kLibid, 1, 0, 0, &library), S_OK);
  EXPECT_EQ(library->name, "ToyLib");
  ASSERT_EQ(LoadRegTypeLib(kLibidStdVcl, 4, 0, 0, &library), S_OK);
  EXPECT_NE(library->find(IID_IStrings), nullptr);

  ASSERT_EQ(unregisterToy(), S_OK);
  // After unregistration, the key lines match the snapshot taken before registration exactly.
  EXPECT_EQ(storeKeyLines(), keysBefore_);
  EXPECT_EQ(LoadRegTypeLib(toy::kLibid, 1, 0, 0, &library), TYPE_E_LIBNOTREGISTERED);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(toy::kProgId, &clsid), CO_E_CLASSSTRING);
}

TEST_F(ComLayerServer, CreationFailuresHaveTheirOwnCodes) {
  void* object = nullptr;
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID("No.Such", &clsid), CO_E_CLASSSTRING);
  // IID_IStrings was never registered as a class id, so creation fails with REGDB_E_CLASSNOTREG.
  EXPECT_EQ(CoCreateInstance(IID_IStrings, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  // Uninitialises to see CO_E_NOTINITIALIZED, then initialises again so TearDown's CoUninitialize
  // stays balanced.
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(toy::CLSID_Toy, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            CO_E_NOTINITIALIZED);
  CoInitialize(nullptr);
  // Points InprocServer32 at a missing library; creation must fail with CO_E_DLLNOTFOUND and leave
  // the out pointer null.
  registry::RegistryStore::user().setString(
      classesRootPath("CLSID\\" + formatGuid(toy::CLSID_Toy) + "\\InprocServer32"), "", "/nowhere/libgone.so");
  EXPECT_EQ(CoCreateInstance(toy::CLSID_Toy, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            CO_E_DLLNOTFOUND);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ComLayerServer, LateBoundCallsReachTheMembers) {
  auto toy = createToy();
  IDispatch* object = toy.get();
  // Methods with a retval, puts and gets, by-reference arguments, Booleans from any non-zero.
  Variant result;
  VARIANT name = variantFromUtf8("Ada");
  ASSERT_EQ(invokeWithArguments(object, idOf(object, u"GREET"), DISPATCH_METHOD, {&name, 1}, result.get(), nullptr,
                                nullptr),
            S_OK);
  VariantClear(&name);
  EXPECT_EQ(utf8FromBstr(result.get()->bstrVal), "Hello, Ada");

  // The count is given as text "17" and comes back as an I4 17, so the put converts its argument.
  VARIANT count = variantFromUtf8("17");
  EXPECT_EQ(invokeWithArguments(object, idOf(object, u"count"), DISPATCH_PROPERTYPUT, {&count, 1}, nullptr, nullptr,
                                nullptr),
            S_OK);
  VariantClear(&count);
  // Both the get and the method flag are passed at once, and the property get is what answers.
  EXPECT_EQ(invokeWithArguments(object, idOf(object, u"Count"), DISPATCH_PROPERTYGET | DISPATCH_METHOD, {},
                                result.get(), nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.get()->vt, VT_I4);
  EXPECT_EQ(result.get()->lVal, 17);

  int32_t doubled = 21;
  VARIANT byRef;
  byRef.vt = VT_BYREF | VT_I4;
  byRef.plVal = &doubled;
  EXPECT_EQ(invokeWithArguments(object, idOf(object, u"Twice"), DISPATCH_METHOD, {&byRef, 1}, nullptr, nullptr,
                                nullptr),
            S_OK);
  EXPECT_EQ(doubled, 42);

  // An I4 1 is put into a VARIANT_BOOL property and reads back as kVariantTrue.
  VARIANT one = variantFromI4(1);
  invokeWithArguments(object, idOf(object, u"Flag"), DISPATCH_PROPERTYPUT, {&one, 1}, nullptr, nullptr, nullptr);
  VARIANT_BOOL flag = 0;
  toy->get_Flag(&flag);
  EXPECT_EQ(flag, kVariantTrue);

  StringCollection* list = StringCollection::create();
  VARIANT listArg;
  listArg.vt = VT_DISPATCH;
  // No reference is added here; the final Release returning 0 shows Fill kept no reference of its
  // own.
  listArg.pdispVal = list;
  EXPECT_EQ(invokeWithArguments(object, idOf(object, u"Fill"), DISPATCH_METHOD, {&listArg, 1}, result.get(),
                                nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.get()->lVal, 2);
  EXPECT_EQ(list->items(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(list->Release(), 0u);
}

TEST_F(ComLayerServer, BadCallsGetClearResults) {
  auto toy = createToy();
  IDispatch* object = toy.get();
  OLECHAR* unknown[] = {const_cast<OLECHAR*>(u"Nonsense"), const_cast<OLECHAR*>(u"Arg")};
  DISPID ids[2];
  // With an unknown first name, its id comes back as DISPID_UNKNOWN.
  EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, unknown, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  OLECHAR* withParam[] = {const_cast<OLECHAR*>(u"greet"), const_cast<OLECHAR*>(u"name")};
  // After the member name, a parameter name gets its position: Greet's "name" is parameter 0.
  EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, withParam, 2, 0, ids), S_OK);
  EXPECT_EQ(ids[1], 0);

  // The live string count is snapshotted so that the failed calls below must not leak converted
  // strings.
  const int64_t strings = liveBstrCount();
  uint32_t argumentError = 99;
  VARIANT args[2] = {variantFromI4(1), variantFromUtf8("many")};
  // Dispid 1 is Greet, which takes one argument besides its retval, so two give
  // DISP_E_BADPARAMCOUNT.
  EXPECT_EQ(invokeWithArguments(object, 1, DISPATCH_METHOD, {args, 2}, nullptr, nullptr, &argumentError),
            DISP_E_BADPARAMCOUNT);
  // Fire(Value) given text: the first (and only) argument, which Invoke sees at position 0.
  EXPECT_EQ(invokeWithArguments(object, 5, DISPATCH_METHOD, {&args[1], 1}, nullptr, nullptr, &argumentError),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argumentError, 0u);
  EXPECT_EQ(invokeWithArguments(object, 1234, DISPATCH_METHOD, {}, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // A property put with no named argument is refused with DISP_E_PARAMNOTFOUND.
  DISPPARAMS noNamedPut{args, nullptr, 1, 0};
  EXPECT_EQ(object->Invoke(2, IID_IDispatch, 0, DISPATCH_PROPERTYPUT, &noNamedPut, nullptr, nullptr, nullptr),
            DISP_E_PARAMNOTFOUND);
  // Missing DISPPARAMS are refused with E_POINTER rather than read.
  EXPECT_EQ(object->Invoke(2, IID_IDispatch, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_POINTER);
  VariantClear(&args[1]);
  EXPECT_EQ(liveBstrCount(), strings);
}

TEST_F(ComLayerServer, AThrowingMemberGivesItsMessageToTheCaller) {
  auto toy = createToy();
  // Through the table: E_UNEXPECTED (or the carried code) with error information.
  EXPECT_EQ(toy->Fail(0), E_UNEXPECTED);
  EXPECT_EQ(takeErrorDescription(), "Toy failure");
  // Taking the description consumes it, so a second take returns empty text.
  EXPECT_EQ(takeErrorDescription(), "");
  EXPECT_EQ(toy->Fail(E_INVALIDARG), E_INVALIDARG);
  EXPECT_EQ(takeErrorDescription(), "Toy failure with its own code");

  // Through Invoke: DISP_E_EXCEPTION carrying the code and the message.
  EXCEPINFO exception;
  VARIANT code = variantFromI4(0);
  EXPECT_EQ(invokeWithArguments(toy.get(), 4, DISPATCH_METHOD, {&code, 1}, nullptr, &exception, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_UNEXPECTED);
  EXPECT_EQ(utf8FromBstr(exception.bstrDescription), "Toy failure");
  EXPECT_EQ(utf8FromBstr(exception.bstrSource), toy::kProgId);
  // Frees the strings that the exception information carried.
  clearExcepInfo(&exception);
}

TEST_F(ComLayerServer, OneSinkReceivesTheEvents) {
  auto toy = createToy();
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(toy->QueryInterface(IID_IConnectionPointContainer, container.out()), S_OK);
  ComPtr<IConnectionPoint> point;
  // Only IToyEvents has a connection point.
  EXPECT_EQ(container->FindConnectionPoint(IID_IStrings, point.outTyped()), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(container->FindConnectionPoint(toy::IID_IToyEvents, point.outTyped()), S_OK);

  int32_t answer = 0;
  toy->Fire(5, &answer);  // no sink: nothing is sent
  EXPECT_EQ(answer, 5);

  RecordingSink sink, second;
  uint32_t cookie = 0, secondCookie = 0;
  EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
  ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  // The point admits a single sink, so a second Advise is refused while the first is connected.
  EXPECT_EQ(point->Advise(&second, &secondCookie), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(toy->Fire(7, &answer), S_OK);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"OnFired 7", "OnAsk 7"}));
  EXPECT_EQ(answer, 99);  // the sink's change of the by-reference value came back

  // An unknown cookie is refused, and so is the same cookie once it has been used.
  EXPECT_EQ(point->Unadvise(cookie + 1), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  // Unadvise released the reference Advise took, bringing the count back to its starting 1.
  EXPECT_EQ(sink.references, 1u);
  toy->Fire(8, &answer);
  // With no sink connected, Fire(8) sends nothing, so the two earlier events remain.
  EXPECT_EQ(sink.events.size(), 2u);
}

TEST_F(ComLayerServer, TheServerCanUnloadOnlyWithoutObjectsAndLocks) {
  auto canUnloadNow = serverExport<HRESULT (*)()>("DllCanUnloadNow");
  EXPECT_EQ(canUnloadNow(), S_OK);
  {
    auto toy = createToy();
    // A live Toy keeps the server from unloading; once the ComPtr goes out of scope, unloading is
    // allowed again.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
  }
  EXPECT_EQ(canUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(toy::CLSID_Toy, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.out()), S_OK);
  factory->LockServer(1);
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  factory->LockServer(0);
  // Holding the factory without a lock does not block unloading; only LockServer(1) does.
  EXPECT_EQ(canUnloadNow(), S_OK);
  void* object = nullptr;
  // Passing any outer object asks for aggregation, which the factory refuses with
  // CLASS_E_NOAGGREGATION.
  EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  // After unused libraries are freed, creation must still work.
  CoFreeUnusedLibraries();
  EXPECT_EQ(CoCreateInstance(toy::CLSID_Toy, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
  static_cast<IUnknown*>(object)->Release();
}
