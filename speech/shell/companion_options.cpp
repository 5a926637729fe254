// The companion options of the main window: the chat-bot personality menu, the two Enter-key
// options, the clipboard reader's switch, the chat bot's answers, and the Explorer, About and
// donation windows of the Options and Help menus.
#include <QDir>

#include "form_about.h"
#include "form_donations.h"
#include "form_shell_extensions.h"
#include "kel_app_ex.h"
#include "owned_dialog.h"
#include "proper_case.h"
#include "shell/form1.h"

// Adds menu item i for each *.ia file in the program folder, sorted by name. The caption is the
// proper-cased name without its last extension ("my.bot.ia" gives "my.bot"), and the tag keeps the
// file name so it can be loaded. With no file, the personality menu is disabled.
void Form1::ListPersonalityFiles() {
  const QStringList files =
      QDir(KelAppEx::AppPathWithSlash()).entryList({QStringLiteral("*.ia")}, QDir::Files, QDir::Name);
  for (int i = 0; i < files.size(); ++i) {
    auto& item = add<forms::MenuItem>(QStringLiteral("menuAIItem"), i, menuSelectAI);
    item.setCaption(ProperCase(QFileInfo(files[i]).completeBaseName()));
    item.setTag(files[i]);
    item.onClick = [this, i] { menuAIItem_Click(i); };
  }
  menuSelectAI->setEnabled(!files.isEmpty());
}

void Form1::menuAIItem_Click(int index) {
  auto* chosen = find<forms::MenuItem>(QStringLiteral("menuAIItem"), index);
  // Clicking the item that is already checked does nothing, so its file is not loaded again.
  if (!chosen || chosen->checked()) return;
  // Every item is unchecked before the chosen one is checked, so at most one stays checked.
  for (forms::Control* control : controlArray(QStringLiteral("menuAIItem")))
    static_cast<forms::MenuItem*>(control)->setChecked(false);
  chosen->setChecked(true);
  // The caption is recorded here, not the file name held in the tag.
  AIPersonalityFile = chosen->caption();
  Parlo1.LoadIAFile(KelAppEx::AppPathWithSlash() + chosen->tag());
  const VoiceInfo* voice = voices_.selectedVoiceInfo();
  // The chat option is enabled only when the bot is ready, a voice is selected, the voice's gender
  // in capitals equals the bot's Gender(), and the bot's LinguaCode contains the voice's Language.
  CheckIA->setEnabled(Parlo1.IsReady() && voice && voice->Gender.toUpper() == Parlo1.Gender() &&
                      Parlo1.LinguaCode().contains(voice->Language));
}

void Form1::CheckIA_Click() {
  // Checking either Enter-key option clears the other, so both are never on together.
  if (CheckIA->value() == 1) CheckSpeechLineOnPressEnter->setValue(0);
}

void Form1::CheckSpeechLineOnPressEnter_Click() {
  if (CheckSpeechLineOnPressEnter->value() == 1) CheckIA->setValue(0);
}

void Form1::CheckGetClipboard_Click() {
  // Turning the clipboard reader off makes the speech controller forget the clipboard text it
  // holds.
  if (CheckGetClipboard->value() == 0) Speech->forgetClipboardText();
}

QString Form1::ChatBotAnswer(const QString& text) {
  QString question = text;
  return Parlo1.Rispondi(question);
}

void Form1::menuExplorerIntegration_Click() {
  // The Explorer window opens without blocking, while About and Donations open as modal dialogs.
  OwnedDialog::Show(ShellExtensionsWindow.get(), this);
}

void Form1::menuAboutOrabel_Click() {
  OwnedDialog::ShowModal(AboutWindow.get(), this);
}

void Form1::menuDonations_Click() {
  OwnedDialog::ShowModal(DonationsWindow.get(), this);
}
