// The chat bot's personality menu and answers, the Enter-key options, the clipboard reader, and the
// character's share of the controller's idle ticks and of a chosen voice.
#include "companions/companions.h"

#include <forms/controls.h>
#include <forms/form.h>

#include <QDir>
#include <QFileInfo>

#include "documents/clipboard_text.h"
#include "settings/kel_app_ex.h"
#include "support/menu_choice.h"
#include "support/proper_case.h"

// Each call adds another set of personality items under the menu, because ListPersonalityFiles
// only adds items.
void Companions::buildControls() {
  character_.buildControls();
  ListPersonalityFiles();
  view_.chatBotBox().onClick = [this] { CheckIA_Click(); };
  view_.speakLineOnEnterBox().onClick = [this] { CheckSpeechLineOnPressEnter_Click(); };
  view_.clipboardReaderBox().onClick = [this] { CheckGetClipboard_Click(); };
}

void Companions::ListPersonalityFiles() {
  forms::Form& window = view_.companionsWindow();
  forms::MenuItem& menu = view_.personalityMenu();
  // The program folder's *.ia files, sorted by name. Each item is named "menuAIItem" with its
  // index. Its caption is the file name without its last extension, passed through ProperCase, and
  // its tag keeps the full file name for loading.
  const QStringList files =
      QDir(KelAppEx::AppPathWithSlash()).entryList({QStringLiteral("*.ia")}, QDir::Files, QDir::Name);
  for (int i = 0; i < files.size(); ++i) {
    auto& item = window.add<forms::MenuItem>(QStringLiteral("menuAIItem"), i, &menu);
    item.setCaption(ProperCase(QFileInfo(files[i]).completeBaseName()));
    item.setTag(files[i]);
    item.onClick = [this, i] { menuAIItem_Click(i); };
  }
  // An empty folder leaves the personality menu greyed out.
  menu.setEnabled(!files.isEmpty());
}

void Companions::menuAIItem_Click(int index) {
  // The item is looked up by name and index. When none is found nothing changes, and the loaded
  // personality stays.
  forms::MenuItem* chosen = chooseMenuItem(view_.companionsWindow(), QStringLiteral("menuAIItem"), index);
  if (!chosen) return;
  // Keeps the caption, not the tag. The file loaded is the program folder plus the tag.
  personalityFile_ = chosen->caption();
  chatBot_.LoadIAFile(KelAppEx::AppPathWithSlash() + chosen->tag());
  QString gender, language;
  const bool voice = view_.chosenVoice(gender, language);
  // The voice's gender is uppercased before it is compared, so a table gender of "Female" matches
  // a bot gender of "FEMALE". With no voice chosen the box is disabled.
  view_.chatBotBox().setEnabled(chatBot_.IsReady() && voice && gender.toUpper() == chatBot_.Gender() &&
                                chatBot_.LinguaCode().contains(language));
}

QString Companions::ChatBotAnswer(const QString& text) {
  QString question = text;
  return chatBot_.Rispondi(question);
}

void Companions::CheckIA_Click() {
  // Ticking one Enter-key option clears the other; unticking changes nothing.
  if (view_.chatBotBox().value() == 1) view_.speakLineOnEnterBox().setValue(0);
}

void Companions::CheckSpeechLineOnPressEnter_Click() {
  if (view_.speakLineOnEnterBox().value() == 1) view_.chatBotBox().setValue(0);
}

void Companions::CheckGetClipboard_Click() {
  // When the reader is turned off, the last text is forgotten, so turning it on again reads the
  // same text again.
  if (view_.clipboardReaderBox().value() == 0) view_.forgetClipboardText();
}

void Companions::voiceApplied(bool female, const QString& language, int16_t& pictureIndex) {
  const QString gender = female ? QStringLiteral("FEMALE") : QStringLiteral("MALE");
  const QString& languages = chatBot_.LinguaCode();
  // Unlike a menu choice, this needs a non-empty language list and builds the gender from the
  // female flag.
  view_.chatBotBox().setEnabled(chatBot_.IsReady() && chatBot_.Gender() == gender && !languages.isEmpty() &&
                                languages.contains(language));
  TalkingCharacter::Face& face = character_.face();
  // A hidden character keeps its picture sets, and pictureIndex is left as it came in.
  if (!face.shown()) return;
  // -1 moves this gender on to its next set and writes that set back to the caller. Any other
  // value is used as the set as it is.
  if (pictureIndex == -1) {
    pictureIndex = face.nextPictureSet(female);
  } else {
    face.usePictureSet(female, uint8_t(pictureIndex));
  }
  character_.PaintCharacterFace(female, TalkingCharacter::Picture::Idle);
}

bool Companions::clipboardReaderOn() const {
  return view_.clipboardReaderBox().value() == 1;
}

QString Companions::GetClipboardText() {
  return ClipboardText();
}

void Companions::idleCharacterTick() {
  character_.idleTick();
}
