/*
 * Drives the handle API against the per-user store. The first test expects ".orabeltest" to be
 * missing at the start and removes what it creates before it ends. It covers opening, creating and
 * closing handles, case-insensitive lookup, sub key rules and deletion limits. The second test
 * round-trips a value through query buffers of different sizes, then checks that a handle whose
 * key was deleted reports kErrorKeyDeleted and does not recreate the key.
 */
#include "registry/registry_api.h"

#include <gtest/gtest.h>

#include "registry/registry_store.h"

namespace registry {
namespace {

TEST(RegistryApi, HandlesOpenCreateAndClose) {
  HKEY key = 0;
  // A failed open leaves the output handle as it was.
  EXPECT_EQ(RegOpenKeyEx(kHkeyClassesRoot, ".orabeltest", 0, kKeyRead, &key), kErrorFileNotFound);
  EXPECT_EQ(key, 0u);
  // Creates all three levels in one call.
  ASSERT_EQ(RegCreateKey(kHkeyClassesRoot, ".orabeltest\\shell\\Read", &key), kErrorSuccess);
  EXPECT_EQ(keyPathOf(key), "HKEY_CLASSES_ROOT\\.orabeltest\\shell\\Read");
  EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
  EXPECT_EQ(RegCloseKey(key), kErrorInvalidHandle);
  EXPECT_EQ(keyPathOf(key), "");

  HKEY opened = 0;
  // Names match regardless of case, and the access mask is ignored.
  ASSERT_EQ(RegOpenKeyEx(kHkeyClassesRoot, ".ORABELTEST", 0, 0x2003F, &opened), kErrorSuccess);
  HKEY child = 0;
  EXPECT_EQ(RegOpenKeyEx(opened, "Shell\\read", 0, kKeyRead, &child), kErrorSuccess);
  EXPECT_EQ(RegOpenKeyEx(opened, "", 0, kKeyRead, &child), kErrorSuccess) << "an empty sub key is the key";
  EXPECT_EQ(RegOpenKeyEx(opened, "\\shell", 0, kKeyRead, &child), kErrorInvalidParameter);
  EXPECT_EQ(RegOpenKeyEx(0x1234567, "x", 0, kKeyRead, &child), kErrorInvalidHandle);
  // The key "shell" still holds "read", so the store refuses to delete it.
  EXPECT_EQ(RegDeleteKey(opened, "shell"), kErrorAccessDenied) << "it still has a subkey";
  EXPECT_EQ(RegDeleteKey(opened, "shell\\read"), kErrorSuccess);
  EXPECT_EQ(RegDeleteKey(opened, "shell\\read"), kErrorFileNotFound);
  RegCloseKey(opened);
}

TEST(RegistryApi, ValuesThroughHandles) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKey(kHkeyCurrentUser, "Software\\OrabelTest", &key), kErrorSuccess);
  const uint8_t text[] = "hello";
  // sizeof text is 6 because it counts the closing NUL, which stringValue removes again.
  ASSERT_EQ(RegSetValueEx(key, "", 0, 1, text, sizeof text), kErrorSuccess);
  EXPECT_EQ(RegistryStore::user().stringValue("HKEY_CURRENT_USER\\Software\\OrabelTest", ""), "hello");

  uint8_t buffer[16] = {};
  uint32_t type = 99, size = sizeof buffer;
  ASSERT_EQ(RegQueryValueEx(key, "", nullptr, &type, buffer, &size), kErrorSuccess);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(size, 6u);
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "hello");

  size = 5;
  // A 5-byte buffer is too small for the 6-byte value, so only the needed size comes back.
  EXPECT_EQ(RegQueryValueEx(key, "", nullptr, &type, buffer, &size), kErrorMoreData);
  EXPECT_EQ(size, 6u);
  size = 0;
  // Passing no buffer asks only for the size.
  EXPECT_EQ(RegQueryValueEx(key, "", nullptr, nullptr, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(RegQueryValueEx(key, "missing", nullptr, &type, buffer, &size), kErrorFileNotFound);

  EXPECT_EQ(RegDeleteValue(key, ""), kErrorSuccess);
  EXPECT_EQ(RegDeleteValue(key, ""), kErrorFileNotFound);

  // A handle whose key went away answers so, and writes nothing back.
  ASSERT_TRUE(RegistryStore::user().deleteTree("HKEY_CURRENT_USER\\Software\\OrabelTest"));
  // The handle still maps to the deleted path, so the write fails without recreating the key, as
  // the next line confirms.
  EXPECT_EQ(RegSetValueEx(key, "x", 0, 1, text, sizeof text), kErrorKeyDeleted);
  EXPECT_FALSE(RegistryStore::user().keyExists("HKEY_CURRENT_USER\\Software\\OrabelTest"));
  // 0 is neither a root nor an open handle.
  EXPECT_EQ(RegSetValueEx(0, "x", 0, 1, text, sizeof text), kErrorInvalidHandle);
  RegCloseKey(key);
}

}  // namespace
}  // namespace registry
