// The exports, the class table and interface objects, through the built library as the host
// loads it.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <host/modlet_host.h>
#include <host/modlet_loader.h>

#include "frame/classes.h"

namespace {

using namespace cinebox;

struct CineboxFrame : testing::Test {
  host::ModletHost host;
  std::unique_ptr<host::ModletLibrary> library;
  std::string error;

  void SetUp() override {
    // The library is opened from the working directory, and the host is told of it before any
    // export is called.
    library = host::ModletLibrary::open("./libcinebox.so", &error);
    ASSERT_TRUE(library) << error;
    host.setLibrary(library.get());
  }
  void TearDown() override {
    // Listeners are dropped first, then the unload must succeed, so each test must give back
    // everything it took from the library.
    host.dropListeners();
    if (library) {
      EXPECT_TRUE(library->unload());
    }
  }
  modlet::DllGetInterfaceFunction getInterface() const {
    return reinterpret_cast<modlet::DllGetInterfaceFunction>(dlsym(library->handle(), "DllGetInterface"));
  }
};

// Seven class records, fourteen interface records and a closing all-null record make 22.
TEST_F(CineboxFrame, ClassInfoListsSevenClassesAndFourteenInterfacesInTableOrder) {
  const std::vector<modlet::ClassInfoRecord> records = library->classInfo(host);
  ASSERT_EQ(22u, records.size());
  EXPECT_EQ(kClsidModletRegistrar, records[0].classId);
  EXPECT_EQ(modlet::kClassRecordInterfaceId, records[0].interfaceId);
  EXPECT_EQ(1u, records[0].flags);
  EXPECT_EQ(modlet::kClassVersion, records[0].version);
  EXPECT_EQ(kClsidModletRegistrar, records[1].classId);
  EXPECT_EQ(modlet::kIidRegistration, records[1].interfaceId);
  EXPECT_EQ(modlet::kInterfaceRecordFlags, records[1].flags);
  int classes = 0;
  // The loop stops before the closing record.
  for (std::size_t i = 0; i + 1 < records.size(); ++i)
    classes += records[i].flags == modlet::kClassRecordFlags;
  EXPECT_EQ(7, classes);
  EXPECT_EQ(kClsidPaletteWatcher, records[20].classId);
  EXPECT_EQ(modlet::kIidPaletteNotice, records[20].interfaceId);
  EXPECT_EQ(modlet::kNullGuid, records[21].classId);
  EXPECT_EQ(modlet::kNullGuid, records[21].interfaceId);
  EXPECT_EQ(0u, host.liveBlocks()) << "the array went back to the host";

  // From here on every host allocation fails.
  host.failAllocationsFrom(0);
  auto getClassInfo =
      reinterpret_cast<modlet::DllGetClassInfoFunction>(dlsym(library->handle(), "DllGetClassInfo"));
  // Set to a non-null value so the test can see the export clear it.
  modlet::ClassInfoRecord* array = reinterpret_cast<modlet::ClassInfoRecord*>(1);
  EXPECT_EQ(modlet::kOutOfMemory, getClassInfo(host.allocator(), &array));
  EXPECT_EQ(nullptr, array);
}

TEST_F(CineboxFrame, ClassFormAndInterfacesFollowTheFilter) {
  auto getClassForm =
      reinterpret_cast<modlet::DllGetClassFormFunction>(dlsym(library->handle(), "DllGetClassForm"));
  std::uint32_t size = 0;
  modlet::CreateFunction create = nullptr;
  modlet::DestroyFunction destroy = nullptr;
  // A null class id gives the form of the first class, the registrar.
  EXPECT_EQ(modlet::kOk, getClassForm(nullptr, &size, &create, &destroy));
  EXPECT_EQ(sizeof(modlet::InstanceHeader), size) << "the first class: the registrar, header only";
  EXPECT_NE(nullptr, create);
  EXPECT_EQ(modlet::kOk, getClassForm(&kClsidQuicktimeSupportObject, &size, &create, &destroy));
  // The support object's size; its instance type has a 16-bit field after the header.
  EXPECT_EQ(sizeof(modlet::InstanceHeader) + 8, size);
  EXPECT_EQ(modlet::kNoSuchClass, getClassForm(&modlet::kIidHostValues, &size, &create, &destroy));

  modlet::InstanceHeader* instance = library->createInstance(host, kClsidLifetimeKeeper);
  ASSERT_NE(nullptr, instance);
  void* out = nullptr;
  // With a class filter, both a host interface and an interface of another class are refused.
  EXPECT_EQ(modlet::kNoSuchInterface,
            getInterface()(instance, &kClsidLifetimeKeeper, &modlet::kIidHostValues, &out));
  EXPECT_EQ(modlet::kNoSuchInterface,
            getInterface()(instance, &kClsidLifetimeKeeper, &modlet::kIidScripting, &out));
  // No class filter: the interface of whichever class lists it first.
  EXPECT_EQ(modlet::kOk, getInterface()(instance, nullptr, &modlet::kIidStartupLoad, &out));
  ASSERT_NE(nullptr, out);
  static_cast<modlet::Object*>(out)->ops->release(static_cast<modlet::Object*>(out));
  auto getClassObject =
      reinterpret_cast<modlet::DllGetClassObjectFunction>(dlsym(library->handle(), "DllGetClassObject"));
  EXPECT_EQ(modlet::kNoSuchClass, getClassObject(nullptr, nullptr, nullptr));
  // A null output pointer or a null interface id is refused before any lookup.
  EXPECT_EQ(modlet::kBadArgument, getInterface()(instance, nullptr, &modlet::kIidStartupLoad, nullptr));
  EXPECT_EQ(modlet::kBadArgument, getInterface()(instance, nullptr, nullptr, &out));
  // Releasing the instance must bring the live instance count back to zero.
  instance->ops->release(reinterpret_cast<modlet::Object*>(instance));
  EXPECT_EQ(0, library->liveInstances());
}

// An instance whose header operations count references, as the host keeps them.
struct CountingInstance {
  modlet::InstanceHeader header{};
  // Static counters keep their values between tests, so each test sets them to zero.
  static inline int addRefs = 0, releases = 0;
  static modlet::Result query(modlet::Object*, const modlet::Guid*, void**) {
    return modlet::kNoSuchInterface;
  }
  static std::uint32_t addRef(modlet::Object*) { return std::uint32_t(++addRefs); }
  static std::uint32_t release(modlet::Object*) { return std::uint32_t(++releases); }
  static constexpr modlet::ObjectOps kOps{query, addRef, release};
  explicit CountingInstance(host::ModletHost& host) {
    header.ops = &kOps;
    header.callback = host.callback();
    header.allocator = host.allocator();
  }
};

TEST_F(CineboxFrame, AnInterfaceObjectHoldsItsOwnerAndKeepsTheLibraryLoaded) {
  auto canUnload =
      reinterpret_cast<modlet::DllCanUnloadNowFunction>(dlsym(library->handle(), "DllCanUnloadNow"));
  CountingInstance instance(host);
  CountingInstance::addRefs = CountingInstance::releases = 0;
  void* out = nullptr;
  ASSERT_EQ(modlet::kOk,
            getInterface()(&instance.header, &kClsidPaletteWatcher, &modlet::kIidPaletteStart, &out));
  auto* object = static_cast<modlet::InterfaceObject*>(out);
  EXPECT_EQ(&instance.header, object->owner);
  EXPECT_EQ(1, object->refCount);
  // Making the interface object took two references on the owner.
  EXPECT_EQ(2, CountingInstance::addRefs);
  EXPECT_EQ(modlet::kStillInUse, canUnload());
  // A live interface object keeps the library from unloading.
  EXPECT_FALSE(library->unload());

  auto* face = static_cast<modlet::PaletteStart*>(out);
  // The object's own count goes up and then down, and this first release also releases the owner
  // once.
  EXPECT_EQ(2u, face->ops->addRef(face));
  EXPECT_EQ(1u, face->ops->release(face));
  EXPECT_EQ(1, CountingInstance::releases);
  EXPECT_EQ(0u, face->ops->release(face));
  EXPECT_EQ(3, CountingInstance::releases) << "the final release gives back the held reference and its own";
  // With the last reference gone, the library may unload and every host block has been returned.
  EXPECT_EQ(modlet::kOk, canUnload());
  EXPECT_EQ(0u, host.liveBlocks());
}

TEST_F(CineboxFrame, AFailedAllocationGivesNoObject) {
  CountingInstance instance(host);
  CountingInstance::addRefs = 0;
  host.failAllocationsFrom(0);
  // Non-null beforehand so the test can see the export clear it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(modlet::kOutOfMemory,
            getInterface()(&instance.header, &kClsidModletRegistrar, &modlet::kIidRegistration, &out));
  EXPECT_EQ(nullptr, out);
  // A failed allocation leaves the owner without any new reference.
  EXPECT_EQ(0, CountingInstance::addRefs);
}

}  // namespace
