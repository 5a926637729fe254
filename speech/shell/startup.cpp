// Start-up of the main window: the objects that live as long as the program,
// the menus built from the program folder's files, the engines and their lists,
// the settings, the translation of every caption, and the command line. Runs
// once, on the UI thread, before the window is first shown.
#include <forms/dialogs.h>
#include <forms/screen.h>

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>

#include "editor/kel_font.h"
#include "settings/kel_app_ex.h"
#include "shell/command_line.h"
#include "shell/form1.h"
#include "shell/list_entry.h"
#include "support/multi_lang.h"
#include "support/proper_case.h"

namespace {

constexpr int kMinScreenWidth = 1024;
constexpr int kMinScreenHeight = 768;

QStringList programFolderFiles(const QString& pattern) {
  return QDir(KelAppEx::AppPathWithSlash()).entryList({pattern}, QDir::Files, QDir::Name);
}

void nameAfterFile(forms::MenuItem& item, const QString& fileName) {
  item.setCaption(ProperCase(QFileInfo(fileName).completeBaseName()));
  item.setTag(fileName);
}

}  // namespace

// Start-up, step by step; a step that answers false has ended start-up (and, where nobody could
// use the window, the program).
void Form1::Form_Load() {
  const SettingsFile settings = SettingsFile::batch();  // one read of the file for every key
  const CommandLineRequest request = parseCommandLine(CommandLine);
  run_.setHidden(request.hidden);
  makeLifetimeObjects();
  buildMenusFromProgramFolder();
  placeWindowAndFonts();
  resetStartupValues();
  if (settings.exists()) applyInterfaceLanguage(settings);
  checkScreenResolution();
  if (!makeEngines()) return;
  listening_.ListRecognizerDevices();
  if (!listening_.recognitionStatus().available()) {
    controls().menuASROptions->setEnabled(false);
    listening_.CheckASR->setEnabled(false);
  }
  chooseEngine(settings);
  voices_.EnumerateVoices();
  if (!haveVoicesAndOutputs(request)) return;
  voices_.ListAudioOutputs();
  voices_.ListAudioFormats();
  fillVoiceBoxAndApplySettings(settings, request);
  if (settings.exists()) ApplyAudioSettings(settings);
  if (controls().ComboAudioOutput->listIndex() < 0) controls().ComboAudioOutput->setListIndex(0);
  if (!voices_.usesSapi4()) voices_.SelectOutputFormatEntry();

  MultiLang::TranslateForm(*this);
  ActOnCommandLine(request);
  if (isUnloaded()) return;
  controls().Text1->setLocked(false);
  controls().StatusBar[2]->setCaption(controls().ComboVoci->list(controls().ComboVoci->listIndex()));
}

void Form1::makeLifetimeObjects() {
  CommonDialog = std::make_unique<KelCommonDialog>();
  PathManager = std::make_unique<KelPathManager>();
  Resizer1 = std::make_unique<Resizer>(*this);
  Resizer1->setMinSizeLimit(true);
}

// The language and conversion-table menus list the program folder's *.lng and *.tab files.
void Form1::buildMenusFromProgramFolder() {
  // Interface languages: item 0 is the built-in English.
  for (const QString& file : programFolderFiles(QStringLiteral("*.lng"))) {
    const int index = static_cast<int>(controlArray(QStringLiteral("menuMultiLanguageFiles")).size());
    auto& item = add<forms::MenuItem>(QStringLiteral("menuMultiLanguageFiles"), index,
                                      controls().menuLanguageSelection);
    nameAfterFile(item, file);
  }
  for (forms::Control* item : controlArray(QStringLiteral("menuMultiLanguageFiles"))) {
    const int index = item->index();
    static_cast<forms::MenuItem*>(item)->onClick = [this, index] { menuMultiLanguageFiles_Click(index); };
  }

  // Conversion tables: item 0 stays, with an empty caption, when there is none.
  const QStringList tables = programFolderFiles(QStringLiteral("*.tab"));
  for (int i = 0; i < std::max<int>(1, tables.size()); ++i) {
    auto& item = add<forms::MenuItem>(QStringLiteral("menuConversionsTableItem"), i,
                                      controls().menuSelectConversionsTable);
    if (i < tables.size()) nameAfterFile(item, tables[i]);
    item.onClick = [this, i] { textCleanup_.menuConversionsTableItem_Click(i); };
  }
  if (tables.isEmpty()) {
    controls().menuSelectConversionsTable->setEnabled(false);
    controls().menuApplyConversionsTable->setEnabled(false);
    controls().menuAutoApplyConversionsTable->setEnabled(false);
  }
}

void Form1::placeWindowAndFonts() {
  KelAppEx::CenterForm(*this);
  KelFont::FillFontList(*controls().ComboFonts);
  // A font the system lacks is drawn in its stand-in, which the list then shows.
  if (!selectEntry(*controls().ComboFonts, controls().Text1->FontName()))
    selectEntry(*controls().ComboFonts, QFontInfo(controls().Text1->font()).family());
  selectEntry(*controls().ComboFontSize, QString::number(controls().Text1->FontSize()));
}

void Form1::resetStartupValues() {
  companions_.character().face().usePictureSet(true, 2);
  companions_.character().face().usePictureSet(false, 2);
  voices_.resetChoices();
}

// The remembered interface language, and whether the small-screen message was shown before.
void Form1::applyInterfaceLanguage(const SettingsFile& settings) {
  EventLock lock(controlEvents_);
  menuMultiLanguageFiles_Click(0);
  const QString languageFile = settings.read(QStringLiteral("FileLNGForTranslate"));
  if (!languageFile.isEmpty()) {
    for (forms::Control* item : controlArray(QStringLiteral("menuMultiLanguageFiles"))) {
      if (item->tag() == languageFile) {
        menuMultiLanguageFiles_Click(item->index());
        break;
      }
    }
  }
  for (forms::Control* item : controlArray(QStringLiteral("menuMultiLanguageFiles"))) {
    if (static_cast<forms::MenuItem*>(item)->checked()) {
      if (!item->tag().isEmpty()) MultiLang::LoadLanguageFile(KelAppEx::AppPathWithSlash() + item->tag());
      break;
    }
  }
  if (SettingsValue::isOn(settings.read(QStringLiteral("ErrorResolutionShowed"), SettingsValue::kFalse)))
    resolutionWarned_ = true;
}

void Form1::checkScreenResolution() {
  const QSize screen = forms::screenPixels();
  if (screen.width() >= kMinScreenWidth && screen.height() >= kMinScreenHeight) {
    resizeEnabled_ = true;
  } else if (!resolutionWarned_ && run_.windowSeen()) {  // no window to fit, no screen
    forms::msgBox(
        MultiLang::TranslateText(QStringLiteral("Orabel requires at least 1024x768 resolution screen.")),
        forms::kMbOkOnly | forms::kMbIconCritical, QStringLiteral("Orabel"));
    resolutionWarned_ = true;
  }
}

// The main voice, the voice for sounds over speech and the older engine; false (and the program
// ends) when the main voice cannot be made.
bool Form1::makeEngines() {
  if (!voices_.makeEngines(MainVoiceFactory)) {
    const QString message =
        QStringList{
            QStringLiteral("Orabel can't start."),
            QStringLiteral("The speech engine could not be started: install the espeak-ng package."),
            QStringLiteral("If you want use the older engine's voices, install the flite package."),
        }
            .join(QStringLiteral("\r\n"));
    forms::msgBox(MultiLang::TranslateText(message), forms::kMbOkOnly | forms::kMbIconExclamation,
                  QStringLiteral("Orabel"));
    run_.reportExitStatus(kExitNotDone);
    unload();
    return false;
  }
  if (!voices_.olderEngineAvailable()) controls().menuSAPI4->setEnabled(false);
  return true;
}

// The engine of the last run, chosen under the event lock so that no voice list is filled yet.
void Form1::chooseEngine(const SettingsFile& settings) {
  EventLock lock(controlEvents_);
  const bool wantsSapi4 = settings.exists() && settings.read(QStringLiteral("SpeechInterface"),
                                                             QStringLiteral("SAPI5")) == "SAPI4";
  if (!wantsSapi4)
    voices_.menuSAPI5_Click();
  else if (voices_.olderEngineAvailable())
    voices_.menuSAPI4_Click();
}

// Without voices or sound outputs nothing can be spoken: the window stays, disabled, and a hidden
// run ends. False when start-up cannot go on.
bool Form1::haveVoicesAndOutputs(const CommandLineRequest& request) {
  if (voices_.voiceCount() == 0 || !voices_.hasAudioOutputs()) {
    const QString message = voices_.voiceCount() == 0
                                ? MultiLang::Translatable("No voices actually installed")
                                : MultiLang::Translatable("No audio devices available");
    forms::msgBox(MultiLang::TranslateText(message), forms::kMbOkOnly | forms::kMbIconExclamation,
                  QStringLiteral("Orabel"));
    DisableAllControls();
    // Nobody would see the disabled window of a hidden run.
    if (request.hidden) {
      run_.reportExitStatus(kExitNotDone);
      unload();
    }
    return false;
  }
  return true;
}

// The voice box, the custom tags and the remembered settings, all under the event lock; the
// window shows (unless hidden) before the chosen voice is applied.
void Form1::fillVoiceBoxAndApplySettings(const SettingsFile& settings, const CommandLineRequest& request) {
  EventLock lock(controlEvents_);
  voices_.fillVoiceBox();
  contextMenu_.LoadCustomTags();
  bool voiceSelected = false;
  if (settings.exists())
    voiceSelected = ApplySettings(settings);
  else
    ApplyFirstRunSettings();
  if (!voiceSelected) controls().ComboVoci->setListIndex(0);

  if (!request.hidden) show();
  controls().Text1->setLocked(true);
  repaint();
  voices_.applySelectedVoice();
}

void Form1::DisableAllControls() {
  for (int i = 0; i < controlCount(); ++i) control(i).setEnabled(false);
  controls().Text1->setEnabled(false);
}

void Form1::Form_Resize() {
  if (resizeEnabled_ && Resizer1) Resizer1->ResizeControls();
}
