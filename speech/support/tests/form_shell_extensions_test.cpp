#include "form_shell_extensions.h"

#include <gtest/gtest.h>
#include <registry/registry_store.h>

#include <array>
#include <functional>
#include <map>

#include "kel_app_ex.h"
#include "kel_shell_extensions.h"
#include "multi_lang.h"

namespace {

using registry::RegistryStore;

const std::string kRoot = "HKEY_CLASSES_ROOT";

// Every key below HKEY_CLASSES_ROOT with its default value, "-" for a key without one.
std::map<std::string, std::string> dump() {
  RegistryStore& store = RegistryStore::user();
  std::map<std::string, std::string> keys;
  std::function<void(const std::string&)> walk = [&](const std::string& path) {
    for (const std::string& sub : store.subKeys(kRoot + "\\" + path)) {
      const std::string child = path.empty() ? sub : path + "\\" + sub;
      keys[child] = store.stringValue(kRoot + "\\" + child, "").value_or("-");
      walk(child);
    }
  };
  walk("");
  return keys;
}

class ShellExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegistryStore& store = RegistryStore::user();
    // htm and html share a file type; pdf has a key without a file type; rtf has none at all.
    for (auto [extension, progId] : {std::pair{".txt", "txtfile"},
                                     {".doc", "Word.Document.8"},
                                     {".htm", "htmlfile"},
                                     {".html", "htmlfile"}}) {
      ASSERT_TRUE(store.createKey(kRoot + "\\" + extension));
      ASSERT_TRUE(store.setString(kRoot + "\\" + extension, "", progId));
      ASSERT_TRUE(store.createKey(kRoot + "\\" + progId + "\\shell\\open\\command"));
    }
    ASSERT_TRUE(store.createKey(kRoot + "\\.pdf"));
  }

  // Opens the window, sets the boxes (open, speak, wav, mp3) and presses OK; returns what the
  // window showed when it opened.
  std::array<int, 4> openAndPress(std::array<int, 4> boxes, bool ok = true) {
    forms::FormSlot<FormShellExtensions> slot;
    FormShellExtensions& form = slot.get();
    std::array<forms::CheckBox*, 4> checks = {&form.CheckOpen, &form.CheckSpeak, &form.CheckWav,
                                              &form.CheckMp3};
    std::array<int, 4> shown{};
    for (size_t i = 0; i < 4; ++i) {
      shown[i] = checks[i]->value();
      checks[i]->setValue(boxes[i]);
    }
    (ok ? form.CommandOk : form.CommandCancel).click();
    EXPECT_FALSE(slot.isLoaded());
    return shown;
  }

  static std::map<std::string, std::string> withVerb(std::map<std::string, std::string> keys, const char* key,
                                                     const char* menu, const QString& command) {
    for (const char* progId : {"txtfile", "Word.Document.8", "htmlfile"}) {
      const std::string verb = std::string(progId) + "\\shell\\" + key;
      keys[verb] = menu;
      keys[verb + "\\command"] = command.toStdString();
    }
    return keys;
  }
};

TEST_F(ShellExtensionsTest, OkWritesCheckedVerbsAndRemovesTheOthers) {
  const auto before = dump();
  EXPECT_EQ(openAndPress({0, 1, 0, 0}), (std::array<int, 4>{0, 0, 0, 0}));
  const QString speak = FormShellExtensions::CommandLine(" /Play ");
  EXPECT_EQ(dump(), withVerb(before, "Orabel Speak", "Orabel Speak Aloud", speak));

  EXPECT_EQ(openAndPress({1, 1, 1, 1}), (std::array<int, 4>{0, 1, 0, 0}));
  auto all = withVerb(before, "Orabel Open", "Orabel Open", FormShellExtensions::CommandLine(" "));
  all = withVerb(all, "Orabel Speak", "Orabel Speak Aloud", speak);
  all = withVerb(all, "Orabel Wav", "Orabel Convert To Wav", FormShellExtensions::CommandLine(" /Wav "));
  all = withVerb(all, "Orabel Mp3", "Orabel Convert To Mp3", FormShellExtensions::CommandLine(" /Mp3 "));
  EXPECT_EQ(dump(), all);

  // Cancel changes nothing, whatever the boxes say.
  EXPECT_EQ(openAndPress({0, 0, 0, 0}, false), (std::array<int, 4>{1, 1, 1, 1}));
  EXPECT_EQ(dump(), all);

  EXPECT_EQ(openAndPress({0, 0, 0, 0}), (std::array<int, 4>{1, 1, 1, 1}));
  EXPECT_EQ(dump(), before);
}

TEST_F(ShellExtensionsTest, CommandLineQuotesProgramAndFile) {
  const QString line = FormShellExtensions::CommandLine(" /Play ");
  EXPECT_TRUE(line.startsWith('"' + KelAppEx::AppPathWithSlash())) << line.toStdString();
  EXPECT_TRUE(line.endsWith("\" /Play \"%1\"")) << line.toStdString();
  EXPECT_FALSE(line.contains(".exe"));
}

TEST_F(ShellExtensionsTest, VerbsOfOtherTypesDoNotCheckTheBoxes) {
  KelShellExtensions shell;
  shell.AddExplorerContextualExtension("doc", "Orabel Wav", "menu", "command");
  EXPECT_TRUE(shell.ExistExplorerContextualExtension(".doc", "Orabel Wav"));
  EXPECT_FALSE(shell.ExistExplorerContextualExtension("txt", "Orabel Wav"));
  EXPECT_EQ(openAndPress({0, 0, 0, 0}), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(shell.ExistExplorerContextualExtension("doc", "Orabel Wav"));
}

TEST_F(ShellExtensionsTest, OneVerbThroughTheClass) {
  KelShellExtensions shell;
  RegistryStore& store = RegistryStore::user();
  // An existing verb is overwritten in place; its other values stay.
  shell.AddExplorerContextualExtension(".txt", "Orabel Open", "old", "old command");
  ASSERT_TRUE(store.setString(kRoot + "\\txtfile\\shell\\Orabel Open", "Icon", "orabel.png"));
  shell.AddExplorerContextualExtension("TXT", "Orabel Open", "new", "new command");
  EXPECT_EQ(store.stringValue(kRoot + "\\txtfile\\shell\\Orabel Open", ""), "new");
  EXPECT_EQ(store.stringValue(kRoot + "\\txtfile\\shell\\Orabel Open", "Icon"), "orabel.png");
  EXPECT_EQ(store.stringValue(kRoot + "\\txtfile\\shell\\Orabel Open\\command", ""), "new command");
  // Types without a file type, and an empty extension, have no verbs and get none.
  const auto before = dump();
  for (const char* extension : {"pdf", "rtf", ""}) {
    shell.AddExplorerContextualExtension(extension, "Orabel Open", "menu", "command");
    EXPECT_FALSE(shell.ExistExplorerContextualExtension(extension, "Orabel Open")) << extension;
    shell.RemoveExplorerContextualExtension(extension, "Orabel Open");
  }
  EXPECT_EQ(dump(), before);
  // A verb key with another subkey keeps it; only its command goes.
  ASSERT_TRUE(store.createKey(kRoot + "\\txtfile\\shell\\Orabel Open\\ddeexec"));
  shell.RemoveExplorerContextualExtension("txt", "Orabel Open");
  EXPECT_FALSE(store.keyExists(kRoot + "\\txtfile\\shell\\Orabel Open\\command"));
  EXPECT_TRUE(shell.ExistExplorerContextualExtension("txt", "Orabel Open"));
}

TEST_F(ShellExtensionsTest, MenuTextsComeFromTheShippedLanguageFile) {
  MultiLang::LoadLanguageFile(ORABEL_TEST_DATA_DIR "/../../../data/Italiano.lng");
  {
    forms::FormSlot<FormShellExtensions> slot;
    EXPECT_EQ(slot->caption(), "Estensioni di Orabel per Esplora risorse");
    EXPECT_EQ(slot->Frame1.caption(), "Voci del menu contestuale");
    EXPECT_EQ(slot->CommandCancel.caption(), "Annulla");
    slot->CheckSpeak.setValue(1);
    slot->CommandOk.click();
  }
  MultiLang::LoadLanguageFile("/nonexistent/none.lng");
  EXPECT_EQ(RegistryStore::user().stringValue(kRoot + "\\htmlfile\\shell\\Orabel Speak", ""),
            "Orabel Leggi ad alta voce");
}

}  // namespace
