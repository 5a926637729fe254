/*
 * Tests KelRegistry against the user registry store. Some tests put values in through
 * RegistryStore and read them through KelRegistry; others write through KelRegistry and check the
 * stored bytes. The cases show that keys and value names match without case, that a failed call
 * leaves its outs as they were, and that writes need a handle from ApriChiave that is still open.
 */
#include "settings/kel_registry.h"

#include <gtest/gtest.h>
#include <registry/registry_store.h>

namespace {

using registry::kHkeyClassesRoot;
using registry::RegistryStore;

class KelRegistryTest : public ::testing::Test {
 protected:
  KelRegistry reg;
  RegistryStore& store = RegistryStore::user();
};

TEST_F(KelRegistryTest, ReadsStringsAndNumbers) {
  ASSERT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\.txt"));
  // The empty name is the key's default value.
  ASSERT_TRUE(store.setString("HKEY_CLASSES_ROOT\\.txt", "", "txtfile"));
  ASSERT_TRUE(store.setString("HKEY_CLASSES_ROOT\\.txt", "Empty", ""));
  ASSERT_TRUE(store.setValue("HKEY_CLASSES_ROOT\\.txt", "Bare", {registry::kRegSz, {'a', 'b'}}));
  ASSERT_TRUE(store.setValue("HKEY_CLASSES_ROOT\\.txt", "Nothing", {registry::kRegSz, {}}));
  ASSERT_TRUE(store.setDword("HKEY_CLASSES_ROOT\\.txt", "Count", 42));
  ASSERT_TRUE(store.setDword("HKEY_CLASSES_ROOT\\.txt", "Minus", 0xFFFFFFFF));
  ASSERT_TRUE(store.setValue("HKEY_CLASSES_ROOT\\.txt", "Blob", {registry::kRegBinary, {1, 2}}));
  ASSERT_TRUE(store.setString("HKEY_CLASSES_ROOT\\.txt", "Accent", "caf\xC3\xA9"));

  struct Case {
    const char* subKey;
    const char* name;
    bool ok;
    const char* value;  // what Out_Valore holds afterwards; it starts as "unchanged"
    int32_t type;       // it starts as -7
  } cases[] = {
      {".txt", "", true, "txtfile", 1},
      {".TXT", "empty", true, "", 1},
      {".txt", "Bare", true, "ab", 1},
      {".txt", "Nothing", true, "unchanged", 1},
      {".txt", "Count", true, "42", 4},
      {".txt", "Minus", true, "-1", 4},
      {".txt", "Blob", true, "unchanged", 3},
      {".txt", "Accent", true, "café", 1},
      {".txt", "Missing", false, "unchanged", -7},
      {".missing", "", false, "unchanged", -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.subKey) + "/" + c.name);
    QString value = "unchanged";
    int32_t type = -7;
    // Types 1, 3 and 4 are REG_SZ, REG_BINARY and REG_DWORD. A string stored without a NUL
    // ("Bare") reads as its text, a zero-length string or a binary value succeeds with only the
    // type set, 0xFFFFFFFF reads as "-1", and UTF-8 bytes are decoded; a missing value or key
    // fails with both outs unchanged.
    EXPECT_EQ(reg.OttieniValore(kHkeyClassesRoot, c.subKey, c.name, value, type), c.ok);
    EXPECT_EQ(value, QString::fromUtf8(c.value));
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(KelRegistryTest, ValuesUpTo1024BytesAreRead) {
  ASSERT_TRUE(reg.CreaChiave(kHkeyClassesRoot, "Orabel.Test"));
  KelRegistry::HKEY key = 0;
  ASSERT_TRUE(reg.ApriChiave(kHkeyClassesRoot, "Orabel.Test", key));
  // 1023 characters plus the NUL fill the 1024-byte read buffer exactly, while 1024 characters
  // need 1025 bytes: they can be written, but reading them fails and leaves the value alone.
  ASSERT_TRUE(reg.ImpostaValoreStringa(key, "Fits", QString(1023, 'x')));     // 1024 bytes with the NUL
  ASSERT_TRUE(reg.ImpostaValoreStringa(key, "TooLong", QString(1024, 'y')));  // 1025 bytes
  ASSERT_TRUE(reg.ChiudiChiave(key));

  QString value;
  int32_t type = 0;
  EXPECT_TRUE(reg.OttieniValore(kHkeyClassesRoot, "Orabel.Test", "Fits", value, type));
  EXPECT_EQ(value, QString(1023, 'x'));
  value = "unchanged";
  EXPECT_FALSE(reg.OttieniValore(kHkeyClassesRoot, "Orabel.Test", "TooLong", value, type));
  EXPECT_EQ(value, "unchanged");
}

TEST_F(KelRegistryTest, KeysAreCreatedAlongThePathAndDeletedLeafFirst) {
  ASSERT_TRUE(reg.CreaChiave(kHkeyClassesRoot, "txtfile"));
  // One call creates "shell", "Orabel" and "command".
  EXPECT_TRUE(reg.CreaChiave(kHkeyClassesRoot, "txtfile\\shell\\Orabel\\command"));
  EXPECT_TRUE(reg.ExistKey(kHkeyClassesRoot, "txtfile\\shell"));
  EXPECT_TRUE(reg.ExistKey(kHkeyClassesRoot, "TXTFILE\\Shell\\orabel\\COMMAND"));

  // Deleting fails while the "command" subkey exists; after the leaf is gone the parent can be
  // deleted, and deleting it again fails.
  EXPECT_FALSE(reg.CancellaChiave(kHkeyClassesRoot, "txtfile\\shell\\Orabel"));
  EXPECT_TRUE(reg.ExistKey(kHkeyClassesRoot, "txtfile\\shell\\Orabel\\command"));
  EXPECT_TRUE(reg.CancellaChiave(kHkeyClassesRoot, "txtfile\\shell\\Orabel\\command"));
  EXPECT_TRUE(reg.CancellaChiave(kHkeyClassesRoot, "txtfile\\shell\\Orabel"));
  EXPECT_FALSE(reg.ExistKey(kHkeyClassesRoot, "txtfile\\shell\\Orabel"));
  EXPECT_FALSE(reg.CancellaChiave(kHkeyClassesRoot, "txtfile\\shell\\Orabel"));
}

TEST_F(KelRegistryTest, WritesThroughOpenHandlesOnly) {
  ASSERT_TRUE(reg.CreaChiave(kHkeyClassesRoot, "Orabel.Doc\\shell\\open\\command"));
  KelRegistry::HKEY key = 0;
  ASSERT_TRUE(reg.ApriChiave(kHkeyClassesRoot, "Orabel.Doc\\shell\\open\\command", key));
  EXPECT_TRUE(reg.ImpostaValoreStringa(key, "", "/opt/orabel/orabel \"%1\""));
  EXPECT_TRUE(reg.ImpostaValoreStringa(key, "Note", ""));
  // -2 is stored as its four bytes and reads back as the DWORD 0xFFFFFFFE.
  EXPECT_TRUE(reg.ImpostaValoreNumerico(key, registry::kRegDword, "Flags", -2));
  EXPECT_TRUE(reg.CancellaValore(key, "Note"));
  // Deleting a value that is already gone fails, and so does closing a handle twice.
  EXPECT_FALSE(reg.CancellaValore(key, "Note"));
  EXPECT_TRUE(reg.ChiudiChiave(key));
  EXPECT_FALSE(reg.ChiudiChiave(key));

  const std::string path = "HKEY_CLASSES_ROOT\\Orabel.Doc\\shell\\open\\command";
  // The stored REG_SZ bytes end in a NUL, while stringValue gives the text without it.
  EXPECT_EQ(store.value(path, "")->data.back(), 0) << "the closing NUL is stored";
  EXPECT_EQ(store.stringValue(path, ""), "/opt/orabel/orabel \"%1\"");
  EXPECT_EQ(store.dwordValue(path, "Flags"), 0xFFFFFFFEu);
  EXPECT_FALSE(store.value(path, "Note"));

  KelRegistry::HKEY failed = 0;
  EXPECT_FALSE(reg.ApriChiave(kHkeyClassesRoot, "Orabel.Missing", failed));
  // A failed open leaves the handle at 0; a 0 handle cannot be written through, and 0 as the root
  // key makes CreaChiave fail.
  EXPECT_EQ(failed, 0u);
  EXPECT_FALSE(reg.ImpostaValoreStringa(failed, "", "x")) << "a handle that never opened";
  EXPECT_FALSE(reg.CreaChiave(0, "x"));
}

}  // namespace
