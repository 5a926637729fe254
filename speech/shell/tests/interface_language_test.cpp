// The shipped Italian interface is whole: every text the program hands to its translation has an
// entry in Italiano.lng. The texts are listed two ways: each window of the program is loaded in
// Italian while the lookups are watched (captions, menus, tool tips, the status captions and the
// shortcut list), and the program's sources are read for the texts written into its translation
// calls and for the texts marked as translated where they are shown (the messages).
#include <forms/dialogs.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QRegularExpression>
#include <set>

#include "dialogs/form_about.h"
#include "dialogs/form_asr_options.h"
#include "dialogs/form_donations.h"
#include "dialogs/form_shell_extensions.h"
#include "dialogs/form_wait_to_saving.h"
#include "dialogs/form_wait_to_shutdown.h"
#include "shell/tests/startup_fixture.h"
#include "support/multi_lang.h"
#include "voices/form_quoted_text_options.h"

namespace {

const QString kLanguageFile = QStringLiteral("Italiano.lng");

// A text worth a translation: one with a letter in it (not "-", "4" or "").
bool hasWords(const QString& text) {
  return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

// The C++ string literals in `code`, joined as the compiler joins neighbours, escapes read.
QString literalText(const QString& code) {
  static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
  QString text;
  for (auto it = literal.globalMatch(code); it.hasNext();) text += it.next().captured(1);
  text.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
      .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\\\""), QStringLiteral("\""))
      .replace(QStringLiteral("\\'"), QStringLiteral("'"));
  return text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
}

// Every text written as it stands into a translation call, or marked for one, in the program's sources.
std::set<QString> textsInTranslationCalls() {
  static const QRegularExpression call(QStringLiteral(
      R"re((?:TranslateText|Translatable)\(\s*(?:QStringLiteral\(|QString::fromUtf8\(|QString::fromLatin1\()?\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re"));
  std::set<QString> texts;
  const QString sources = QDir::cleanPath(QStringLiteral(ORABEL_TEST_DATA_DIR "/../.."));
  for (QDirIterator it(sources, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    if (path.contains(QStringLiteral("/tests/"))) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString code = QString::fromUtf8(file.readAll());
    for (auto match = call.globalMatch(code); match.hasNext();)
      texts.insert(literalText(match.next().captured(1)));
  }
  return texts;
}

// Whether the loaded table has an entry for the text (its translation may read as the text does).
bool hasEntry(const QString& text) {
  bool found = false;
  MultiLang::ObserveLookups([&](const QString&, bool inTable) { found = inTable; });
  MultiLang::TranslateText(text);
  MultiLang::ObserveLookups({});
  return found;
}

class InterfaceLanguageTest : public StartupTest {
 protected:
  void TearDown() override {
    MultiLang::ObserveLookups({});
    StartupTest::TearDown();
    MultiLang::LoadLanguageFile("/nonexistent/none.lng");
  }

  // The main window, started in Italian.
  Form1& startInItalian() {
    QFile::remove(programFolder + "/" + kLanguageFile);
    EXPECT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/" + kLanguageFile,
                            programFolder + "/" + kLanguageFile));
    writeSettings({{"FileLNGForTranslate", kLanguageFile}});
    Form1& f = start();
    EXPECT_GT(MultiLang::entryCount(), 0) << "the language was not loaded";
    return f;
  }

  // Opens the main window in Italian and every other window of the program, noting each text
  // looked up that has no entry.
  std::set<QString> untranslatedWindowTexts() {
    std::set<QString> missing;
    MultiLang::ObserveLookups([&](const QString& text, bool found) {
      if (!found && hasWords(text)) missing.insert(text);
    });
    forms::ScriptedDialogs dialogs;
    Form1& f = startInItalian();
    for (DisplayStateId state : {DisplayStateId::Saving, DisplayStateId::Paused, DisplayStateId::Speaking,
                                 DisplayStateId::Recognizing, DisplayStateId::Ready})
      f.status().showDisplayState(state);
    f.menuShortcutKeys_Click();
    f.menuFind_Click();
    f.menuReplace_Click();
    FormAbout().load();
    FormDonations().load();
    FormShellExtensions().load();
    FormWaitToSaving().load();
    FormWaitToShutdown().load();
    FormASROptions(ASROptionsAccess{}).load();
    FormQuotedTextOptions(f.voices()).load();
    return missing;
  }
};

// Captions that are data, not texts of the program: the voices' names, the files the menus list
// (language, personality and table files), addresses, and a hidden menu named after itself.
bool isData(Form1& f, const QString& programFolder, const QString& text) {
  for (int16_t i = 0; i < f.voices().GetVoicesCount(); ++i)
    if (text.contains(f.voices().GetVoiceName(i))) return true;
  for (const QString& file : QDir(programFolder).entryList({"*.lng", "*.ia", "*.tab"}))
    if (text.compare(QFileInfo(file).completeBaseName(), Qt::CaseInsensitive) == 0) return true;
  return text.contains(u'@') || text.contains(QStringLiteral("://")) || f.find(text) != nullptr;
}

TEST_F(InterfaceLanguageTest, EveryWindowTextHasAnItalianEntry) {
  const std::set<QString> missing = untranslatedWindowTexts();
  QStringList shown;
  for (const QString& text : missing)
    if (!isData(*form, programFolder, text)) shown << "1" + text;
  EXPECT_TRUE(shown.isEmpty()) << shown.size() << " texts have no entry:\n" << shown.join("\n").toStdString();
}

// Each file dialog the menus open (all answered with Cancel) is titled and filtered in Italian: a
// text still in English would translate to something else.
TEST_F(InterfaceLanguageTest, EveryFileDialogSpeaksItalian) {
  Form1& f = startInItalian();
  f.controls().Text1->setText("Ciao");
  f.menuOpen_Click();
  f.menuSaveTextFileAs_Click();
  f.renderMenus().menuSaveAudioFileAs_Click();
  f.TimerSpeech_Timer();  // the render asks for its file at the next tick
  f.contextMenu().menuOpenSelectedFile->click();
  f.contextMenu().menuSpeechSelectedFile->click();
  f.contextMenu().menuPlaySoundFile->click();
  ASSERT_EQ(dialogs.fileRequests.size(), 6u);
  QStringList english;
  const auto check = [&](const QString& shown) {
    if (MultiLang::TranslateText(shown) != shown) english << shown;
  };
  for (const forms::FileDialogRequest& request : dialogs.fileRequests) {
    check(request.title);
    for (const forms::FileFilter& filter : request.filters) check(filter.description);
  }
  EXPECT_TRUE(english.isEmpty()) << "shown in English:\n" << english.join("\n").toStdString();
}

TEST_F(InterfaceLanguageTest, EveryMessageOfTheProgramHasAnItalianEntry) {
  MultiLang::LoadLanguageFile(QCoreApplication::applicationDirPath() + "/" + kLanguageFile);
  ASSERT_GT(MultiLang::entryCount(), 0);
  const std::set<QString> texts = textsInTranslationCalls();
  ASSERT_GT(texts.size(), 40u) << "the sources were not found";
  QStringList missing;
  for (const QString& text : texts)
    if (hasWords(text) && !hasEntry(text)) missing << "1" + text;
  EXPECT_TRUE(missing.isEmpty()) << missing.size() << " texts have no entry:\n"
                                 << missing.join("\n").toStdString();
}

}  // namespace
