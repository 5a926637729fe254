/*
 * Checks registry writes against the user store. Rollback undoes a writer's own changes, and
 * deleting a tree also removes parents it leaves empty, up to the classes root. Registering
 * against a store that cannot be written fails with SELFREG_E_CLASS, as does unregistering from a
 * read-only store, and neither changes any key.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "com/registration.h"
#include "com/server.h"
#include "registry/registry_store.h"
#include "scoped_environment.h"

using namespace com;

TEST(ComLayerRegistration, RollbackRemovesCreatedKeysAndRestoresChangedValues) {
  registry::RegistryStore& store = registry::RegistryStore::user();
  store.createKey(classesRootPath("Shared"));
  store.setString(classesRootPath("Shared"), "Kept", "before");
  RegistrationWriter writer(store);
  // "Kept" already held "before", so the writer must keep that prior value for rollback to restore
  // it.
  EXPECT_TRUE(writer.setString(classesRootPath("Shared"), "Kept", "after"));
  // Creates Deep and Deeper below an existing key; rollback removes both but keeps Shared, which
  // existed before the writer.
  EXPECT_TRUE(writer.setString(classesRootPath("Shared\\Deep\\Deeper"), "", "x"));
  EXPECT_TRUE(writer.setString(classesRootPath("Fresh"), "", "y"));
  writer.rollback();
  EXPECT_EQ(store.stringValue(classesRootPath("Shared"), "Kept"), "before");
  EXPECT_FALSE(store.keyExists(classesRootPath("Shared\\Deep")));
  EXPECT_FALSE(store.keyExists(classesRootPath("Fresh")));
}

TEST(ComLayerRegistration, DeletingAKeyTakesTheParentsItLeavesEmpty) {
  registry::RegistryStore& store = registry::RegistryStore::user();
  store.createKey(classesRootPath("CLSID\\{A}\\InprocServer32"));
  store.createKey(classesRootPath("TypeLib\\{L}\\1.0"));
  store.createKey(classesRootPath("TypeLib\\{M}"));
  // CLSID holds only {A}, so it empties and goes too; TypeLib still holds {M} after {L} is
  // emptied, so TypeLib and {M} stay.
  deleteTreeAndEmptyParents(store, classesRootPath("CLSID\\{A}"), kClassesRoot);
  deleteTreeAndEmptyParents(store, classesRootPath("TypeLib\\{L}\\1.0"), kClassesRoot);
  EXPECT_FALSE(store.keyExists(classesRootPath("CLSID")));
  EXPECT_FALSE(store.keyExists(classesRootPath("TypeLib\\{L}")));
  EXPECT_TRUE(store.keyExists(classesRootPath("TypeLib\\{M}")));
}

TEST(ComLayerRegistration, AnUnwritableStoreRegistersNothing) {
  // A store whose folder is a file can be neither locked nor written.
  ScopedEnvironment store("REGISTRY_STORE", "/dev/null/registry.store");
  const TypeLibDesc library{"Lib", {1, 2, 3, {}}, 1, 0, 0, 0, "", {}, {}};
  const ClassRegistration registration{{4, 5, 6, {}}, "Thing", "Lib.Thing", "Apartment", library.libid, "1.0"};
  EXPECT_EQ(registerServer(registration, library, "/opt/lib/libthing.so"), SELFREG_E_CLASS);
  EXPECT_FALSE(registry::RegistryStore::user().keyExists(classesRootPath("CLSID")));
}

TEST(ComLayerRegistration, AReadOnlyRegistryStoreUnregistersNothingAndSaysSo) {
  const TypeLibDesc library{"Lib", {7, 8, 9, {}}, 1, 0, 0, 0, "", {}, {}};
  const ClassRegistration registration{{10, 11, 12, {}}, "Thing",       "Lib.Thing",
                                       "Apartment",      library.libid, "1.0"};
  ASSERT_EQ(registerServer(registration, library, "/opt/lib/libthing.so"), S_OK);
  registry::RegistryStore& store = registry::RegistryStore::user();
  const std::string classKey = classesRootPath("CLSID\\" + formatGuid(registration.clsid));
  ASSERT_TRUE(store.keyExists(classKey));

  namespace fs = std::filesystem;
  // Saves the file's permissions so they can be restored for the second half of the test.
  const fs::perms writable = fs::status(store.file()).permissions();
  fs::permissions(store.file(), fs::perms::owner_read);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(unregisterServer(registration, library), SELFREG_E_CLASS);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(store.keyExists(classKey));

  fs::permissions(store.file(), writable);
  EXPECT_EQ(unregisterServer(registration, library), S_OK);
  EXPECT_FALSE(store.keyExists(classKey));
  // A second unregistration finds nothing and still reports S_OK.
  EXPECT_EQ(unregisterServer(registration, library), S_OK) << "nothing left to remove is no failure";
}
