// The plug-in as linked into a test program, started on a test host: what the member tests stand on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <host/modlet_host.h>
#include <host/modlet_loader.h>

#include "startup.h"

extern "C" {
// The plug-in's five exported entry points, declared with C linkage so the names match the symbols
// the plug-in defines; LinkedPlugin hands all five, in this order, to ModletLibrary::linkedIn.
modlet::Result DllCanUnloadNow();
modlet::Result DllGetClassForm(const modlet::Guid*, std::uint32_t*, modlet::CreateFunction*, modlet::DestroyFunction*);
modlet::Result DllGetClassInfo(modlet::HostAllocator*, modlet::ClassInfoRecord**);
modlet::Result DllGetClassObject(const void*, const void*, void**);
modlet::Result DllGetInterface(modlet::InstanceHeader*, const modlet::Guid*, const modlet::Guid*, void**);
}

namespace cinebox::test {

struct LinkedPlugin : testing::Test {
  host::ModletHost host;
  std::unique_ptr<host::ModletLibrary> library = host::ModletLibrary::linkedIn(
      {DllCanUnloadNow, DllGetClassForm, DllGetClassInfo, DllGetClassObject, DllGetInterface});

  // The library's state is reset before the host is given the library, and before InitPlugin
  // receives the host's callback; the test stops at once if QuickTimeReady answers false.
  void SetUp() override {
    ResetLibraryStateForTests();
    host.setLibrary(library.get());
    InitPlugin(host.callback());
    ASSERT_TRUE(QuickTimeReady());
  }
  // SetUp in reverse: the plug-in shuts down first, then the host drops its listeners, then the
  // library state is reset again, so the next test starts from the same state as this one.
  void TearDown() override {
    ShutdownPlugin();
    host.dropListeners();
    ResetLibraryStateForTests();
  }
};

}  // namespace cinebox::test
