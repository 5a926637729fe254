// A host with the plug-in's core linked in: the library-wide state starts fresh for each test
// and QuickTime answers as the test's settings say.
#pragma once

#include <gtest/gtest.h>

#include <host/modlet_host.h>
#include <host/modlet_loader.h>
#include <host/resources.h>
#include <quicktime/qtml.h>

#include "exports/cinebox_exports.h"
#include "frame/startup.h"

// The plug-in's resources, found by name in this program as in the library (the program exports
// its symbols).
extern const host::ResourceTable ResourceTable;

namespace cineboxtest {

class CineboxHost : public testing::Test {
 protected:
  host::ModletHost host;
  std::unique_ptr<host::ModletLibrary> library = host::ModletLibrary::linkedIn(
      {DllCanUnloadNow, DllGetClassForm, DllGetClassInfo, DllGetClassObject, DllGetInterface});

  void SetUp() override {
    ASSERT_EQ(2u, ResourceTable.count) << "the two icons";
    cinebox::ResetLibraryStateForTests();
    host.setLibrary(library.get());
    useQuickTime(qt::StartupSettings{});
  }
  void TearDown() override {
    shutDown();
    cinebox::ResetLibraryStateForTests();
    qt::terminateQTML();
    qt::setStartupSettings(std::nullopt);
  }

  static void useQuickTime(const qt::StartupSettings& settings) { qt::setStartupSettings(settings); }
  static void useQuickTimeVersion(std::uint32_t gestalt, bool vr = true) {
    qt::StartupSettings settings;
    settings.quickTimeGestalt = gestalt;
    settings.quickTimeVRPresent = vr;
    useQuickTime(settings);
  }

  // As the host's start-up class slot does, then the host lets go of its listeners.
  void shutDown() {
    cinebox::FreeSymbolTable();
    cinebox::ShutdownPlugin();
    host.dropListeners();
  }

  template <typename Face>
  Face* createInterface(const modlet::Guid& classId, const modlet::Guid& iid) {
    void* out = nullptr;
    EXPECT_EQ(modlet::kOk, library->createInterface(host, classId, iid, &out));
    return static_cast<Face*>(out);
  }
};

}  // namespace cineboxtest
