/*
 * Tests the window that turns the program's context-menu verbs on and off, and the class that
 * writes them, against a per-user registry store and against the desktop entries a file manager
 * reads. The fixture seeds file types for a few extensions and drives the real window with mouse
 * clicks or key presses. It compares a full dump of the registry tree before and after. Further
 * tests cover command-line quoting, verbs on other types, single-verb edits through the class,
 * translated captions, desktop-entry escaping checked by desktop-file-validate, and caption widths
 * in every shipped language.
 */
#include "form_shell_extensions.h"

#include <gtest/gtest.h>
#include <registry/registry_store.h>

#include <forms/caption_fit.h>
#include <qt_scratch_files.h>
#include <window_screenshot.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <array>
#include <functional>
#include <map>

#include "desktop_verb_entries.h"
#include "kel_app_ex.h"
#include "kel_shell_extensions.h"
#include "multi_lang.h"
#include "owned_dialog.h"

namespace {

using registry::RegistryStore;

const std::string kRoot = "HKEY_CLASSES_ROOT";

// Every key below HKEY_CLASSES_ROOT with its default value, "-" for a key without one.
std::map<std::string, std::string> dump() {
  RegistryStore& store = RegistryStore::user();
  std::map<std::string, std::string> keys;
  // A std::function so the lambda can call itself for each subkey; paths are relative to the root,
  // and the map keeps them sorted.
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
      // Each seeded file type gets the open command key a registered type has; the verbs later go
      // under the same shell key.
      ASSERT_TRUE(store.createKey(kRoot + "\\" + progId + "\\shell\\open\\command"));
    }
    ASSERT_TRUE(store.createKey(kRoot + "\\.pdf"));
  }

  enum class Hand { Mouse, Keyboard };

  // Opens the window as the menu does, turns the boxes (open, speak, wav, mp3) that differ from
  // `boxes` with a mouse click, or with Tab to the box and Space, and presses Enter (OK) or Esc
  // (Cancel); returns what the window showed when it opened.
  std::array<int, 4> openAndPress(std::array<int, 4> boxes, bool ok = true, Hand hand = Hand::Mouse) {
    forms::FormSlot<FormShellExtensions> slot;
    FormShellExtensions& window = slot.get();
    // The window is shown, made active and awaited for up to 30 s, so simulated clicks and keys
    // reach it.
    OwnedDialog::Show(window, nullptr);
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    std::array<forms::CheckBox*, 4> checks = {&window.CheckOpen, &window.CheckSpeak, &window.CheckWav,
                                              &window.CheckMp3};
    std::array<int, 4> shown{};
    for (size_t i = 0; i < 4; ++i) {
      // The box's state before any change, which is what the window read from the installed verbs.
      shown[i] = checks[i]->value();
      if (shown[i] == boxes[i]) continue;
      if (hand == Hand::Mouse) {
        QTest::mouseClick(checks[i]->widget(), Qt::LeftButton);
      } else {
        // Tab moves focus forward until it reaches the box, giving up after ten presses; with no
        // focused widget the key goes to the window itself.
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != checks[i]->widget(); ++tabs)
          QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), checks[i]->widget())
            << "Tab never reaches " << checks[i]->name().toStdString();
        QTest::keyClick(checks[i]->widget(), Qt::Key_Space);
      }
      EXPECT_EQ(checks[i]->value(), boxes[i]) << checks[i]->name().toStdString();
    }
    // Enter or Esc goes to whatever has focus, as a user's press would, and either must close and
    // unload the window.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                    ok ? Qt::Key_Return : Qt::Key_Escape);
    EXPECT_FALSE(slot.isLoaded());
    return shown;
  }

  static std::map<std::string, std::string> withVerb(std::map<std::string, std::string> keys, const char* key,
                                                     const char* menu, const QString& command) {
    // Covers every file type the seeded extensions lead to, including rtffile and pdffile, which
    // the first OK creates.
    for (const char* progId : {"txtfile", "Word.Document.8", "htmlfile", "rtffile", "pdffile"}) {
      const std::string verb = std::string(progId) + "\\shell\\" + key;
      keys[verb] = menu;
      keys[verb + "\\command"] = command.toStdString();
    }
    return keys;
  }
};

TEST_F(ShellExtensionsTest, OkWritesCheckedVerbsAndRemovesTheOthers) {
  auto before = dump();
  EXPECT_EQ(openAndPress({0, 1, 0, 0}), (std::array<int, 4>{0, 0, 0, 0}));
  // Types that had no file type get one, as an installer gives them, and keep it.
  before[".rtf"] = "rtffile";
  before[".pdf"] = "pdffile";
  // The new file-type keys hold only a shell key and no default value, hence "-".
  for (const char* key : {"rtffile", "rtffile\\shell", "pdffile", "pdffile\\shell"}) before[key] = "-";
  // CommandLine gets the text placed between the program and the file, here " /Play ".
  const QString speak = FormShellExtensions::CommandLine(" /Play ");
  EXPECT_EQ(dump(), withVerb(before, "Orabel Speak", "Orabel Speak Aloud", speak));

  // The second window opens with speak checked, read back from the registry, and this time
  // installs all four verbs.
  EXPECT_EQ(openAndPress({1, 1, 1, 1}), (std::array<int, 4>{0, 1, 0, 0}));
  auto all = withVerb(before, "Orabel Open", "Orabel Open", FormShellExtensions::CommandLine(" "));
  all = withVerb(all, "Orabel Speak", "Orabel Speak Aloud", speak);
  all = withVerb(all, "Orabel Wav", "Orabel Convert To Wav", FormShellExtensions::CommandLine(" /Wav "));
  all = withVerb(all, "Orabel Mp3", "Orabel Convert To Mp3", FormShellExtensions::CommandLine(" /Mp3 "));
  EXPECT_EQ(dump(), all);

  // Cancel changes nothing, whatever the boxes say.
  EXPECT_EQ(openAndPress({0, 0, 0, 0}, false), (std::array<int, 4>{1, 1, 1, 1}));
  EXPECT_EQ(dump(), all);

  // Unchecking all four removes every verb and leaves only the file types that the first OK
  // created.
  EXPECT_EQ(openAndPress({0, 0, 0, 0}), (std::array<int, 4>{1, 1, 1, 1}));
  EXPECT_EQ(dump(), before);
}

TEST_F(ShellExtensionsTest, CommandLineQuotesProgramAndFile) {
  const QString line = FormShellExtensions::CommandLine(" /Play ");
  // The program and the %1 file placeholder are each quoted, so paths with spaces stay one
  // argument.
  EXPECT_TRUE(line.startsWith('"' + KelAppEx::AppPathWithSlash())) << line.toStdString();
  EXPECT_TRUE(line.endsWith("\" /Play \"%1\"")) << line.toStdString();
  EXPECT_FALSE(line.contains(".exe"));
}

TEST_F(ShellExtensionsTest, VerbsOfOtherTypesDoNotCheckTheBoxes) {
  KelShellExtensions shell;
  shell.AddExplorerContextualExtension("doc", "Orabel Wav", "menu", "command");
  EXPECT_TRUE(shell.ExistExplorerContextualExtension(".doc", "Orabel Wav"));
  // Existence is asked per extension, with or without the leading dot, and a verb on .doc says
  // nothing about .txt.
  EXPECT_FALSE(shell.ExistExplorerContextualExtension("txt", "Orabel Wav"));
  // All boxes open unchecked because only .doc has the verb, yet OK with them unchecked still
  // removes it from .doc.
  EXPECT_EQ(openAndPress({0, 0, 0, 0}), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(shell.ExistExplorerContextualExtension("doc", "Orabel Wav"));
}

TEST_F(ShellExtensionsTest, OneVerbThroughTheClass) {
  KelShellExtensions shell;
  RegistryStore& store = RegistryStore::user();
  // An existing verb is overwritten in place; its other values stay.
  shell.AddExplorerContextualExtension(".txt", "Orabel Open", "old", "old command");
  ASSERT_TRUE(store.setString(kRoot + "\\txtfile\\shell\\Orabel Open", "Icon", "orabel.png"));
  // .txt and TXT reach the same txtfile key, so case and a leading dot are ignored.
  shell.AddExplorerContextualExtension("TXT", "Orabel Open", "new", "new command");
  EXPECT_EQ(store.stringValue(kRoot + "\\txtfile\\shell\\Orabel Open", ""), "new");
  EXPECT_EQ(store.stringValue(kRoot + "\\txtfile\\shell\\Orabel Open", "Icon"), "orabel.png");
  EXPECT_EQ(store.stringValue(kRoot + "\\txtfile\\shell\\Orabel Open\\command", ""), "new command");
  // Types without a file type, and an empty extension, have no verbs and get none.
  const auto before = dump();
  for (const char* extension : {"pdf", "rtf", ""}) {
    shell.AddExplorerContextualExtension(extension, "Orabel Open", "menu", "command");
    // Each extension adds nothing, finds nothing and removes nothing, so the dump after the loop
    // equals the one before.
    EXPECT_FALSE(shell.ExistExplorerContextualExtension(extension, "Orabel Open")) << extension;
    shell.RemoveExplorerContextualExtension(extension, "Orabel Open");
  }
  EXPECT_EQ(dump(), before);
  // A verb key with another subkey keeps it; only its command goes.
  ASSERT_TRUE(store.createKey(kRoot + "\\txtfile\\shell\\Orabel Open\\ddeexec"));
  shell.RemoveExplorerContextualExtension("txt", "Orabel Open");
  EXPECT_FALSE(store.keyExists(kRoot + "\\txtfile\\shell\\Orabel Open\\command"));
  // Existence is judged by the verb key, which is still there, not by its command.
  EXPECT_TRUE(shell.ExistExplorerContextualExtension("txt", "Orabel Open"));
}

TEST_F(ShellExtensionsTest, MenuTextsComeFromTheShippedLanguageFile) {
  MultiLang::LoadLanguageFile(ORABEL_TEST_DATA_DIR "/../../../data/Italiano.lng");
  {
    // The block unloads the window before the language is reset, so its OK writes the translated
    // menu text.
    forms::FormSlot<FormShellExtensions> slot;
    EXPECT_EQ(slot->caption(), "Estensioni di Orabel");
    EXPECT_EQ(slot->Frame1.caption(), "Voci del menu contestuale");
    EXPECT_EQ(slot->CommandCancel.caption(), "Annulla");
    slot->CheckSpeak.setValue(1);
    slot->CommandOk.click();
  }
  // Loading a file that does not exist leaves no translations, so later tests see the built-in
  // texts; the text already written to the registry stays as it is.
  MultiLang::LoadLanguageFile("/nonexistent/none.lng");
  EXPECT_EQ(RegistryStore::user().stringValue(kRoot + "\\htmlfile\\shell\\Orabel Speak", ""),
            "Orabel Leggi ad alta voce");
}

// What desktop-file-validate says of the entry: "" when it accepts it.
QString validatorComplaints(const QString& entry) {
  const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
  // Returns the problem as text, so the test's failure message says what to install or what went
  // wrong.
  if (validator.isEmpty()) return "desktop-file-validate is missing: run scripts/install-deps";
  QProcess check;
  check.start(validator, {entry});
  if (!check.waitForFinished(60000)) return "desktop-file-validate did not finish";
  const QString said = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
  // An exit code of 0 is not enough: output containing "error" also fails.
  return check.exitCode() == 0 && !said.contains("error") ? QString() : said;
}

TEST_F(ShellExtensionsTest, CheckedVerbsBecomeDesktopEntriesTheFileManagerReads) {
  const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
  EXPECT_EQ(DesktopVerbEntries::folder(), applications);
  ASSERT_TRUE(QDir().mkpath(applications));
  // A foreign entry placed first must survive every install and removal untouched.
  ASSERT_TRUE(testmain::writeAll(applications + "/other.desktop", "someone else's"));

  // Checking speak and wav writes one entry file per verb, named orabel- followed by the verb.
  EXPECT_EQ(openAndPress({0, 1, 1, 0}), (std::array<int, 4>{0, 0, 0, 0}));
  const QString speak = applications + "/orabel-speak.desktop";
  const QString wav = applications + "/orabel-wav.desktop";
  EXPECT_EQ(QDir(applications).entryList({"*.desktop"}),
            (QStringList{"orabel-speak.desktop", "orabel-wav.desktop", "other.desktop"}));
  for (const QString& entry : {speak, wav}) EXPECT_EQ(validatorComplaints(entry), "") << entry.toStdString();
  const QString text = QString::fromUtf8(testmain::readAll(speak));
  EXPECT_TRUE(text.contains("\nName=Orabel Speak Aloud\n")) << text.toStdString();
  // The program path is quoted in Exec, and the file arrives as %f, one file per launch.
  EXPECT_TRUE(text.contains("\nExec=\"" + FormShellExtensions::ProgramPath() + "\" /Play %f\n"))
      << text.toStdString();
  EXPECT_TRUE(
      text.contains("\nMimeType=text/plain;application/msword;text/html;application/rtf;text/rtf;"
                    "application/pdf;\n"));
  // The folder's MIME cache lists the new entries at once.
  ASSERT_FALSE(QStandardPaths::findExecutable("update-desktop-database").isEmpty())
      << "run scripts/install-deps";
  EXPECT_TRUE(QString::fromUtf8(testmain::readAll(applications + "/mimeinfo.cache"))
                  .contains("orabel-speak.desktop"));

  // The window reads back what is installed, also where only the desktop's entries are left.
  KelShellExtensions().RemoveExplorerContextualExtension("txt", "Orabel Speak");
  // This round uses Tab and Space. Open takes the place of speak and wav, so their entries go and
  // orabel-open.desktop appears.
  EXPECT_EQ(openAndPress({1, 0, 0, 0}, true, Hand::Keyboard), (std::array<int, 4>{0, 1, 1, 0}));
  EXPECT_EQ(QDir(applications).entryList({"*.desktop"}),
            (QStringList{"orabel-open.desktop", "other.desktop"}));
  const QString open = QString::fromUtf8(testmain::readAll(applications + "/orabel-open.desktop"));
  // With no arguments between program and file, the Exec line is just the quoted program and %f.
  EXPECT_TRUE(open.contains("\nExec=\"" + FormShellExtensions::ProgramPath() + "\" %f\n"))
      << open.toStdString();
  EXPECT_EQ(openAndPress({0, 0, 0, 0}), (std::array<int, 4>{1, 0, 0, 0}));
  EXPECT_EQ(QDir(applications).entryList({"*.desktop"}), QStringList{"other.desktop"});
  EXPECT_EQ(testmain::readAll(applications + "/other.desktop"), "someone else's");
  // Removing the entries also rebuilds the MIME cache, so it lists no orabel- entry any more.
  EXPECT_FALSE(QString::fromUtf8(testmain::readAll(applications + "/mimeinfo.cache")).contains("orabel-"));
}

TEST_F(ShellExtensionsTest, ProgramPathsOfAnyShapeStayOneArgument) {
  const QString folder = testmain::scratchPath("entries");
  QDir().mkpath(folder);
  // clang-format off
  const struct { const char* program; const char* exec; } rows[] = {
      {"/opt/orabel/orabel",          "Exec=\"/opt/orabel/orabel\" /Wav %f"},
      {"/home/me/My Tools/orabel",    "Exec=\"/home/me/My Tools/orabel\" /Wav %f"},
      {"/home/me/100% \"$dollar\"/o", "Exec=\"/home/me/100%% \\\\\"\\\\$dollar\\\\\"/o\" /Wav %f"},
      {"/home/me/back\\slash/o",     "Exec=\"/home/me/back\\\\\\\\slash/o\" /Wav %f"},
  };
  // clang-format on
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program);
    // "%" becomes "%%". Inside the quotes, a double quote, "$" and a backslash each gain a
    // backslash. The string escaping of the desktop format then doubles every backslash, so one
    // backslash in the path ends as four in the file and "$" as two backslashes then "$".
    const QString text = DesktopVerbEntries::entryText("Orabel Convert To Wav", row.program, "/Wav");
    EXPECT_TRUE(text.contains(QString("\n") + row.exec + "\n")) << text.toStdString();
    const QString entry = folder + "/orabel-wav.desktop";
    ASSERT_TRUE(testmain::writeAll(entry, text.toUtf8()));
    // Each escaped entry must also pass the validator, a tool outside the code under test.
    EXPECT_EQ(validatorComplaints(entry), "");
  }
}

TEST_F(ShellExtensionsTest, ScreenshotShowsEveryCaptionWholeInEveryShippedLanguage) {
  // The empty entry stands for the built-in texts and is tested alongside every .lng file beside
  // the test program.
  QStringList languages{QString()};
  for (const QString& file : QDir(QCoreApplication::applicationDirPath()).entryList({"*.lng"}))
    languages << QCoreApplication::applicationDirPath() + "/" + file;
  for (const QString& language : languages) {
    SCOPED_TRACE(language.toStdString());
    MultiLang::LoadLanguageFile(language.isEmpty() ? "/nonexistent/none.lng" : language);
    forms::FormSlot<FormShellExtensions> slot;
    FormShellExtensions& window = slot.get();
    window.show();
    const QString name =
        language.isEmpty() ? "shell_extensions" : "shell_extensions_" + QFileInfo(language).baseName();
    // Keeps a screenshot per language, named after its file; the test checks only that it was
    // saved.
    EXPECT_FALSE(testmain::keepScreenshot(window, name).isEmpty());
    for (int i = 0; i < window.controlCount(); ++i) {
      const QWidget* widget = window.control(i).widget();
      // captionWidthNeeded gives the width the control's caption needs, and a control narrower
      // than that would cut its caption off.
      EXPECT_LE(forms::captionWidthNeeded(window.control(i)), widget->width())
          << window.control(i).name().toStdString();
    }
    window.CommandCancel.click();
  }
  // Resets to the built-in texts for the tests that follow.
  MultiLang::LoadLanguageFile("/nonexistent/none.lng");
}

}  // namespace
