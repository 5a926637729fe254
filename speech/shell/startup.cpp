// Start-up of the main window: the objects that live as long as the program,
// the menus built from the program folder's files, the engines and their lists,
// the settings, the translation of every caption, and the command line. Runs
// once, on the UI thread, before the window is first shown.
#include <forms/dialogs.h>
#include <forms/screen.h>
#include <sapi4/flite_engine_control.h>

#include <QDir>
#include <QFileInfo>

#include "kel_app_ex.h"
#include "kel_font.h"
#include "multi_lang.h"
#include "proper_case.h"
#include "shell/command_line.h"
#include "shell/form1.h"
#include "shell/silence_wav.h"
#include "voices/voice_table.h"

namespace {

constexpr int kMinScreenWidth = 1024;
constexpr int kMinScreenHeight = 768;
constexpr int kAudioLevelInterest = 512;
constexpr int kLastFormatNumber = 68;

QStringList programFolderFiles(const QString& pattern) {
  return QDir(KelAppEx::AppPathWithSlash()).entryList({pattern}, QDir::Files, QDir::Name);
}

void nameAfterFile(forms::MenuItem& item, const QString& fileName) {
  item.setCaption(ProperCase(QFileInfo(fileName).completeBaseName()));
  item.setTag(fileName);
}

// Raises the event lock for one programmatic selection.
class EventLock {
 public:
  explicit EventLock(uint8_t& count) : count_(count) { ++count_; }
  ~EventLock() { --count_; }
  EventLock(const EventLock&) = delete;
  EventLock& operator=(const EventLock&) = delete;

 private:
  uint8_t& count_;
};

}  // namespace

void Form1::Form_Load() {
  const SettingsFile settings;
  const CommandLineRequest request = parseCommandLine(CommandLine);
  SilenceWav = makeSilenceWav();
  QuoteChar = QStringLiteral("\"");

  CommonDialog = std::make_unique<KelCommonDialog>();
  PathManager = std::make_unique<KelPathManager>();
  Resizer1 = std::make_unique<Resizer>(*this);
  Resizer1->setMinSizeLimit(true);

  // Interface languages: item 0 is the built-in English.
  for (const QString& file : programFolderFiles(QStringLiteral("*.lng"))) {
    const int index = static_cast<int>(controlArray(QStringLiteral("menuMultiLanguageFiles")).size());
    auto& item = add<forms::MenuItem>(QStringLiteral("menuMultiLanguageFiles"), index, menuLanguageSelection);
    nameAfterFile(item, file);
  }
  for (forms::Control* item : controlArray(QStringLiteral("menuMultiLanguageFiles"))) {
    const int index = item->index();
    static_cast<forms::MenuItem*>(item)->onClick = [this, index] { menuMultiLanguageFiles_Click(index); };
  }

  // Conversion tables: item 0 stays, with an empty caption, when there is none.
  const QStringList tables = programFolderFiles(QStringLiteral("*.tab"));
  for (int i = 0; i < std::max<int>(1, tables.size()); ++i) {
    auto& item =
        add<forms::MenuItem>(QStringLiteral("menuConversionsTableItem"), i, menuSelectConversionsTable);
    if (i < tables.size()) nameAfterFile(item, tables[i]);
    item.onClick = [this, i] { menuConversionsTableItem_Click(i); };
  }
  if (tables.isEmpty()) {
    menuSelectConversionsTable->setEnabled(false);
    menuApplyConversionsTable->setEnabled(false);
    menuAutoApplyConversionsTable->setEnabled(false);
  }

  KelAppEx::CenterForm(*this);
  KelFont::FillFontList(*ComboFonts);
  for (int i = 0; i < ComboFonts->listCount(); ++i) {
    if (ComboFonts->list(i) == Text1->FontName()) {
      ComboFonts->setListIndex(i);
      break;
    }
  }
  for (int i = 0; i < ComboFontSize->listCount(); ++i) {
    if (ComboFontSize->list(i) == QString::number(Text1->FontSize())) {
      ComboFontSize->setListIndex(i);
      break;
    }
  }

  LineBreakLength = 2;
  FemalePictureSet = 2;
  MalePictureSet = 2;
  AppliedVoice = -1;
  AudioFormatIndexSapi4 = -1;
  AudioFormatIndexSapi5 = -1;

  if (settings.exists()) {
    EventLock lock(EventLockCount);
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
      ResolutionWarned = true;
  }

  const QSize screen = forms::screenPixels();
  if (screen.width() >= kMinScreenWidth && screen.height() >= kMinScreenHeight) {
    ResizeEnabled = true;
  } else if (!ResolutionWarned) {
    forms::msgBox(
        MultiLang::TranslateText(QStringLiteral("Orabel requires at least 1024x768 resolution screen.")),
        forms::kMbOkOnly | forms::kMbIconCritical, QStringLiteral("Orabel"));
    ResolutionWarned = true;
  }

  Voice = MainVoiceFactory ? MainVoiceFactory() : std::make_unique<sapi::SpVoice>();
  if (!Voice) {
    const QString message =
        QStringList{
            QStringLiteral("Orabel can't start."),
            QStringLiteral("On Windows 2000 or previous, you must install "
                           "MS-SAPI5.1 pack."),
            QStringLiteral("(Search for ''SAPI51.msi'' file and install him)."),
            QStringLiteral("If you want use SAPI4 voices, you must install "
                           "SAPI4 redistributable pack."),
            QStringLiteral("(Search for ''spchapi.exe'' and install him)."),
        }
            .join(QStringLiteral("\r\n"));
    forms::msgBox(MultiLang::TranslateText(message), forms::kMbOkOnly | forms::kMbIconExclamation,
                  QStringLiteral("Orabel"));
    ExitCode = 1;
    unload();
    return;
  }
  PlayOverVoice = std::make_unique<sapi::SpVoice>();
  PlayOverVoice->setPriority(sapi::SVPOver);
  if (!DSSFactory) DSSFactory = sapi4::fliteEngineControlFactory();
  DSS = DSSFactory();
  Sapi4Available = DSS != nullptr;
  if (!Sapi4Available) menuSAPI4->setEnabled(false);
  Voice->setEventInterests(Voice->EventInterests() | kAudioLevelInterest);
  connectEngineEvents();

  ListRecognizerDevices();
  if (!RecognitionAvailable) {
    menuASROptions->setEnabled(false);
    CheckASR->setEnabled(false);
  }

  {
    EventLock lock(EventLockCount);
    const bool wantsSapi4 = settings.exists() && settings.read(QStringLiteral("SpeechInterface"),
                                                               QStringLiteral("SAPI5")) == "SAPI4";
    if (!wantsSapi4)
      menuSAPI5_Click();
    else if (Sapi4Available)
      menuSAPI4_Click();
  }
  EnumerateVoices();

  if (VoiceCount == 0 || Voice->GetAudioOutputs().empty()) {
    const QString message = VoiceCount == 0 ? QStringLiteral("No voices actually installed")
                                            : QStringLiteral("No audio devices available");
    forms::msgBox(MultiLang::TranslateText(message), forms::kMbOkOnly | forms::kMbIconExclamation,
                  QStringLiteral("Orabel"));
    DisableAllControls();
    // Nobody would see the disabled window of a hidden run.
    if (request.hidden) {
      ExitCode = 1;
      unload();
    }
    return;
  }

  ListAudioOutputs();
  ListAudioFormats();

  bool voiceSelected = false;
  {
    EventLock lock(EventLockCount);
    ComboVoci->clear();
    for (const VoiceInfo& voice : Voices)
      ComboVoci->addItem(voices::voiceBoxEntryText(voice, SpeechEngine == kEngineSapi4));
    LoadCustomTags();
    if (settings.exists())
      voiceSelected = ApplySettings(settings);
    else
      ApplyFirstRunSettings();
    if (!voiceSelected) ComboVoci->setListIndex(0);

    if (!request.hidden) show();
    Text1->setLocked(true);
    repaint();
    ImpostaVoce(SelectedVoice);
  }

  if (settings.exists()) ApplyAudioSettings(settings);
  if (ComboAudioOutput->listIndex() < 0) ComboAudioOutput->setListIndex(0);
  if (SpeechEngine != kEngineSapi4) SelectOutputFormatEntry();

  MultiLang::TranslateForm(*this);
  ActOnCommandLine(request);
  if (isUnloaded()) return;
  Text1->setLocked(false);
  StatusBar[2]->setCaption(ComboVoci->list(ComboVoci->listIndex()));
}

void Form1::DisableAllControls() {
  for (int i = 0; i < controlCount(); ++i) control(i).setEnabled(false);
  Text1->setEnabled(false);
}

void Form1::Form_Resize() {
  if (ResizeEnabled && Resizer1) Resizer1->ResizeControls();
}
