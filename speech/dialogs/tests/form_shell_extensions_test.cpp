#include "dialogs/form_shell_extensions.h"

#include <gtest/gtest.h>
#include <registry/registry_store.h>

#include <core/program_folder.h>
#include <forms/caption_fit.h>
#include <qt_scratch_files.h>
#include <scoped_environment.h>
#include <window_screenshot.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "desktop_answers.h"
#include "settings/desktop_openers.h"
#include "settings/desktop_verb_entries.h"
#include "settings/kel_shell_extensions.h"
#include "settings/mime_apps_list.h"
#include "support/multi_lang.h"
#include "support/owned_dialog.h"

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

// The running program, as the entries must name it.
QString runningProgram() {
  return QFile::decodeName(core::programExecutable().c_str());
}

class ShellExtensionsTest : public ::testing::Test {
 protected:
  // The desktop's lists of this user and of the system are the test's own: no opener of the
  // machine is seen, and none of the machine's lists is written.
  ScopedEnvironment configHome{"XDG_CONFIG_HOME", testmain::scratchPath("config")};
  ScopedEnvironment configDirs{"XDG_CONFIG_DIRS", testmain::scratchPath("system-config")};
  ScopedEnvironment dataDirs{"XDG_DATA_DIRS", testmain::scratchPath("system-data")};
  ScopedEnvironment desktop{"XDG_CURRENT_DESKTOP", QString()};

  void SetUp() override {
    // The machine's MIME database (aliases, parent types) without the machine's openers.
    linkMimeDatabase(testmain::scratchPath("system-data"));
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

  static void linkMimeDatabase(const QString& dataFolder) {
    QDir().mkpath(dataFolder);
    QFile::link("/usr/share/mime", dataFolder + "/mime");
  }

  // An opener of the system (in $XDG_DATA_DIRS) for `mimeTypes`.
  static void installSystemOpener(const QString& entry, const QByteArray& mimeTypes) {
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS") + "/applications";
    ASSERT_TRUE(QDir().mkpath(system));
    ASSERT_TRUE(testmain::writeAll(system + "/" + entry,
                                   "[Desktop Entry]\nType=Application\nName=Opener\n"
                                   "Exec=/bin/true %f\nMimeType=" +
                                       mimeTypes + "\n"));
    ASSERT_EQ(QProcess::execute(QStandardPaths::findExecutable("update-desktop-database"), {system}), 0);
  }

  enum class Hand { Mouse, Keyboard };

  // Opens the window as the menu does, turns the boxes (open, speak, wav, mp3) that differ from
  // `boxes` with a mouse click, or with Tab to the box and Space, and presses Enter (OK) or Esc
  // (Cancel); returns what the window showed when it opened.
  std::array<int, 4> openAndPress(std::array<int, 4> boxes, bool ok = true, Hand hand = Hand::Mouse) {
    forms::FormSlot<FormShellExtensions> slot;
    FormShellExtensions& window = slot.get();
    OwnedDialog::Show(window, nullptr);
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    std::array<forms::CheckBox*, 4> checks = {&window.CheckOpen, &window.CheckSpeak, &window.CheckWav,
                                              &window.CheckMp3};
    std::array<int, 4> shown{};
    for (size_t i = 0; i < 4; ++i) {
      shown[i] = checks[i]->value();
      if (shown[i] == boxes[i]) continue;
      if (hand == Hand::Mouse) {
        QTest::mouseClick(checks[i]->widget(), Qt::LeftButton);
      } else {
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != checks[i]->widget(); ++tabs)
          QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), checks[i]->widget())
            << "Tab never reaches " << checks[i]->name().toStdString();
        QTest::keyClick(checks[i]->widget(), Qt::Key_Space);
      }
      EXPECT_EQ(checks[i]->value(), boxes[i]) << checks[i]->name().toStdString();
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                    ok ? Qt::Key_Return : Qt::Key_Escape);
    // OK closes the window once the desktop's tools are done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !slot.isLoaded(); }, 120000));
    return shown;
  }

  static std::map<std::string, std::string> withVerb(std::map<std::string, std::string> keys, const char* key,
                                                     const char* menu, const QString& command) {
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
  for (const char* key : {"rtffile", "rtffile\\shell", "pdffile", "pdffile\\shell"}) before[key] = "-";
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
  // A program folder named by the environment holds no program: the verbs run this one.
  ScopedEnvironment programFolder("ORABEL_PROGRAM_DIR", testmain::scratchPath("elsewhere"));
  const QString line = FormShellExtensions::CommandLine(" /Play ");
  EXPECT_TRUE(line.startsWith('"' + runningProgram() + '"')) << line.toStdString();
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
  // The dialogs' tests have no data folder of their own, so the path to the shipped file is cleaned first.
  MultiLang::LoadLanguageFile(
      QDir::cleanPath(QStringLiteral(ORABEL_TEST_DATA_DIR "/../../../data/Italiano.lng")));
  {
    forms::FormSlot<FormShellExtensions> slot;
    EXPECT_EQ(slot->caption(), "Estensioni di Orabel");
    EXPECT_EQ(slot->Frame1.caption(), "Voci del menu contestuale");
    EXPECT_EQ(slot->CommandCancel.caption(), "Annulla");
    slot->CheckSpeak.setValue(1);
    slot->CommandOk.click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !slot.isLoaded(); }, 120000));
  }
  MultiLang::LoadLanguageFile("/nonexistent/none.lng");
  EXPECT_EQ(RegistryStore::user().stringValue(kRoot + "\\htmlfile\\shell\\Orabel Speak", ""),
            "Orabel Leggi ad alta voce");
}

// What desktop-file-validate says of the entry: "" when it accepts it.
QString validatorComplaints(const QString& entry) {
  const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
  if (validator.isEmpty()) return "desktop-file-validate is missing: run scripts/install-deps";
  QProcess check;
  check.start(validator, {entry});
  if (!check.waitForFinished(60000)) return "desktop-file-validate did not finish";
  const QString said = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
  return check.exitCode() == 0 && !said.contains("error") ? QString() : said;
}

TEST_F(ShellExtensionsTest, CheckedVerbsBecomeDesktopEntriesTheFileManagerReads) {
  const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
  EXPECT_EQ(DesktopVerbEntries::folder(), applications);
  ASSERT_TRUE(QDir().mkpath(applications));
  ASSERT_TRUE(testmain::writeAll(applications + "/other.desktop", "someone else's"));
  installSystemOpener("viewer.desktop", DesktopVerbEntries::kMimeTypes);

  EXPECT_EQ(openAndPress({0, 1, 1, 0}), (std::array<int, 4>{0, 0, 0, 0}));
  const QString speak = applications + "/orabel-speak.desktop";
  const QString wav = applications + "/orabel-wav.desktop";
  EXPECT_EQ(QDir(applications).entryList({"*.desktop"}),
            (QStringList{"orabel-speak.desktop", "orabel-wav.desktop", "other.desktop"}));
  for (const QString& entry : {speak, wav}) EXPECT_EQ(validatorComplaints(entry), "") << entry.toStdString();
  const QString text = QString::fromUtf8(testmain::readAll(speak));
  EXPECT_TRUE(text.contains("\nName=Orabel Speak Aloud\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nExec=\"" + runningProgram() + "\" /Play %f\n")) << text.toStdString();
  // Acting entries name no document type themselves: the user's list offers them in "Open With".
  EXPECT_FALSE(text.contains("MimeType=")) << text.toStdString();
  const QString list = QString::fromUtf8(testmain::readAll(testmain::scratchPath("config/mimeapps.list")));
  for (const QString& type : DesktopOpeners::mimeTypes())
    EXPECT_TRUE(list.contains("\n" + type + "=viewer.desktop;orabel-speak.desktop;orabel-wav.desktop;\n"))
        << list.toStdString();
  EXPECT_TRUE(list.startsWith("[Added Associations]\n")) << list.toStdString();

  // The window reads back what is installed, also where only the desktop's entries are left.
  KelShellExtensions().RemoveExplorerContextualExtension("txt", "Orabel Speak");
  EXPECT_EQ(openAndPress({1, 0, 0, 0}, true, Hand::Keyboard), (std::array<int, 4>{0, 1, 1, 0}));
  EXPECT_EQ(QDir(applications).entryList({"*.desktop"}),
            (QStringList{"orabel-open.desktop", "other.desktop"}));
  const QString open = QString::fromUtf8(testmain::readAll(applications + "/orabel-open.desktop"));
  EXPECT_TRUE(open.contains("\nExec=\"" + runningProgram() + "\" %f\n")) << open.toStdString();
  EXPECT_TRUE(
      open.contains("\nMimeType=text/plain;application/msword;text/html;application/rtf;text/rtf;"
                    "application/pdf;\n"));
  // The folder's MIME cache lists the opener at once.
  ASSERT_FALSE(QStandardPaths::findExecutable("update-desktop-database").isEmpty())
      << "run scripts/install-deps";
  EXPECT_TRUE(QString::fromUtf8(testmain::readAll(applications + "/mimeinfo.cache")).contains("orabel-open"));
  EXPECT_EQ(openAndPress({0, 0, 0, 0}), (std::array<int, 4>{1, 0, 0, 0}));
  EXPECT_EQ(QDir(applications).entryList({"*.desktop"}), QStringList{"other.desktop"});
  EXPECT_EQ(testmain::readAll(applications + "/other.desktop"), "someone else's");
  EXPECT_FALSE(QString::fromUtf8(testmain::readAll(applications + "/mimeinfo.cache")).contains("orabel-"));
  EXPECT_FALSE(QFile::exists(testmain::scratchPath("config/mimeapps.list")));
}

TEST_F(ShellExtensionsTest, NoCombinationOfVerbsMakesAnActingEntryTheDesktopsDefault) {
  for (const char* tool : {"xdg-mime", "gio", "update-desktop-database"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << ": run scripts/install-deps";
  // A generic desktop: xdg-mime reads the lists, asks no session bus.
  ScopedEnvironment generic("XDG_CURRENT_DESKTOP", "X-Generic");
  const QStringList acting{"orabel-speak.desktop", "orabel-wav.desktop", "orabel-mp3.desktop"};
  const QString open = "orabel-open.desktop";
  const QString userList = testmain::scratchPath("config/mimeapps.list");
  // The system's openers: text/html and the RTF types reach a text/plain opener through their parent
  // type; an opener naming only aliases (text/rtf, application/x-pdf, application/vnd.ms-word) is
  // found for the types they stand for; and a desktop with no opener for any type.
  // clang-format off
  const struct { const char* desktop; const char* entry; const char* mimeTypes; } desktops[] = {
      {"an opener of text/plain only", "viewer.desktop", "text/plain;"},
      {"an opener naming aliases",     "reader.desktop", "text/rtf;application/x-pdf;application/vnd.ms-word;"},
      {"no opener",                    nullptr,          nullptr},
  };
  // clang-format on
  DesktopTools tools;
  for (const auto& desktop : desktops) {
    SCOPED_TRACE(desktop.desktop);
    const QString root = testmain::scratchPath(QString("desktop-%1/").arg(desktop.desktop).replace(' ', '-'));
    ScopedEnvironment dataHome("XDG_DATA_HOME", root + "data");
    ScopedEnvironment systemData("XDG_DATA_DIRS", root + "system-data");
    linkMimeDatabase(root + "system-data");
    QFile::remove(userList);
    if (desktop.entry) installSystemOpener(desktop.entry, desktop.mimeTypes);
    const DesktopAnswers before = tools.ask();
    if (desktop.entry) {
      // GIO finds the opener for more types than xdg-mime: the case that matters.
      EXPECT_EQ(before.gioDefault.value("application/rtf"), desktop.entry);
      EXPECT_EQ(before.xdgDefault.value("application/rtf"), "");
    }
    std::array<int, 4> boxes{};
    // Every combination, each reached from the one before through the window, then none again.
    for (int mask = 1; mask <= 16; ++mask) {
      const std::array<int, 4> next = {mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1};
      SCOPED_TRACE(QString("open %1 speak %2 wav %3 mp3 %4")
                       .arg(next[0])
                       .arg(next[1])
                       .arg(next[2])
                       .arg(next[3])
                       .toStdString());
      EXPECT_EQ(openAndPress(next), boxes);
      boxes = next;
      const DesktopAnswers now = tools.ask();
      for (const QString& type : DesktopOpeners::mimeTypes()) {
        SCOPED_TRACE(type.toStdString());
        for (const auto& [tool, said, was] :
             {std::tuple{"gio", now.gioDefault.value(type), before.gioDefault.value(type)},
              std::tuple{"xdg-mime", now.xdgDefault.value(type), before.xdgDefault.value(type)}}) {
          EXPECT_TRUE(said == was || (boxes[0] == 1 && said == open))
              << tool << " names " << said.toStdString() << ", before " << was.toStdString();
        }
        // With no opener to go first, no acting entry is offered for the type at all.
        if (before.gioDefault.value(type).isEmpty() && boxes[0] == 0) {
          for (const QString& entry : acting)
            EXPECT_FALSE(now.gioListed.value(type).contains(entry))
                << now.gioListed.value(type).toStdString();
        }
      }
    }
    EXPECT_EQ(boxes, (std::array<int, 4>{0, 0, 0, 0}));
    const DesktopAnswers after = tools.ask();
    EXPECT_EQ(after.gioDefault, before.gioDefault);
    EXPECT_EQ(after.xdgDefault, before.xdgDefault);
    EXPECT_FALSE(QFile::exists(userList));
  }
}

TEST_F(ShellExtensionsTest, TheWindowStaysResponsiveWhileTheDesktopsToolsRun) {
  // A gio that answers only once the test lets it: OK must not wait for it on the window's thread.
  const QString tools = testmain::scratchPath("held-tools");
  const QString gio = QStandardPaths::findExecutable("gio");
  ASSERT_FALSE(gio.isEmpty()) << "run scripts/install-deps";
  ASSERT_TRUE(QDir().mkpath(tools));
  ASSERT_TRUE(testmain::writeAll(tools + "/gio", "#!/bin/sh\n: > '" + tools.toUtf8() +
                                                     "/asked'\n"
                                                     "n=0\nwhile [ ! -e '" +
                                                     tools.toUtf8() +
                                                     "/release' ] && [ $n -lt 3000 ]; do\n"
                                                     "  sleep 0.1; n=$((n + 1))\ndone\nexec '" +
                                                     gio.toUtf8() + "' \"$@\"\n"));
  ASSERT_TRUE(QFile::setPermissions(tools + "/gio", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  ScopedEnvironment path("PATH", tools + ":" + qEnvironmentVariable("PATH"));

  forms::FormSlot<FormShellExtensions> slot;
  FormShellExtensions& window = slot.get();
  OwnedDialog::Show(window, nullptr);
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
  QTest::mouseClick(window.CheckWav.widget(), Qt::LeftButton);
  QTest::keyClick(&window, Qt::Key_Return);
  // The event loop runs while gio is held, the window still shown with nothing to press twice.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tools + "/asked"); }, 120000));
  EXPECT_TRUE(slot.isLoaded());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.CommandOk.widget()->isEnabled());
  EXPECT_FALSE(window.CheckWav.widget()->isEnabled());
  ASSERT_TRUE(testmain::writeAll(tools + "/release", ""));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !slot.isLoaded(); }, 120000));
  EXPECT_TRUE(DesktopVerbEntries::exists("Orabel Wav"));
}

TEST_F(ShellExtensionsTest, TheUsersOwnChoicesStayAsTheyWere) {
  const QString userList = testmain::scratchPath("config/mimeapps.list");
  ASSERT_TRUE(QDir().mkpath(testmain::scratchPath("config")));
  // A default of the user's, an acting entry someone made the default, and another section.
  const QByteArray mine =
      "# mine\n[Default Applications]\ntext/html=editor.desktop;\napplication/pdf=orabel-mp3.desktop;\n\n"
      "[Added Associations]\ntext/plain=editor.desktop;\n";
  ASSERT_TRUE(testmain::writeAll(userList, mine));
  installSystemOpener("editor.desktop", "text/plain;");
  openAndPress({0, 1, 0, 0});
  const MimeAppsList list(userList);
  EXPECT_EQ(list.entries(MimeAppsList::kDefaults, "text/html"), QStringList{"editor.desktop"});
  EXPECT_EQ(list.entries(MimeAppsList::kDefaults, "application/pdf"), QStringList{});
  EXPECT_EQ(list.entries(MimeAppsList::kAdded, "text/plain"),
            (QStringList{"editor.desktop", "orabel-speak.desktop"}));
  EXPECT_TRUE(QString::fromUtf8(testmain::readAll(userList)).startsWith("# mine\n"));
  openAndPress({0, 0, 0, 0});
  EXPECT_EQ(QString::fromUtf8(testmain::readAll(userList)).toStdString(),
            "# mine\n[Default Applications]\ntext/html=editor.desktop;\n\n"
            "[Added Associations]\ntext/plain=editor.desktop;\n");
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
    const QString text = DesktopVerbEntries::entryText("Orabel Convert To Wav", row.program, "/Wav",
                                                       DesktopVerbEntries::Offer::Listed);
    EXPECT_TRUE(text.contains(QString("\n") + row.exec + "\n")) << text.toStdString();
    const QString entry = folder + "/orabel-wav.desktop";
    ASSERT_TRUE(testmain::writeAll(entry, text.toUtf8()));
    EXPECT_EQ(validatorComplaints(entry), "");
  }
}

TEST_F(ShellExtensionsTest, ScreenshotShowsEveryCaptionWholeInEveryShippedLanguage) {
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
    EXPECT_FALSE(testmain::keepScreenshot(window, name).isEmpty());
    for (int i = 0; i < window.controlCount(); ++i) {
      const QWidget* widget = window.control(i).widget();
      EXPECT_LE(forms::captionWidthNeeded(window.control(i)), widget->width())
          << window.control(i).name().toStdString();
    }
    window.CommandCancel.click();
  }
  MultiLang::LoadLanguageFile("/nonexistent/none.lng");
}

}  // namespace
