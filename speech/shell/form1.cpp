#include "shell/form1.h"

#include <QApplication>

#include "shell/editor_lines.h"

Form1::Form1() : forms::Form(QStringLiteral("Form1")) {
  buildControls();
  listening_.buildControls();
  controls().menuASROptions->onClick = [this] { listening_.menuASROptions_Click(); };
  connectDocumentCommands();
  buildVoiceControls();
  voices_.wireControls();
  controls().TimerSpeech->onTimer = [this] { Speech->timerElapsed(); };
  controls().SpeakButton->onClick = [this] { SpeakButton_Click(); };
  controls().CommandPauseResume->onClick = [this] { CommandPauseResume_Click(); };
  controls().CommandSpeakFromThisLine->onClick = [this] { CommandSpeakFromThisLine_Click(); };
  controls().CommandSpeakPrevLine->onClick = [this] { CommandSpeakPrevLine_Click(); };
  controls().CommandSpeakCurrentLine->onClick = [this] { CommandSpeakCurrentLine_Click(); };
  controls().CommandSpeakNextLine->onClick = [this] { CommandSpeakNextLine_Click(); };
  // Alt+K turns tracking on or off for the text: the arrow keys that follow belong to the editor,
  // not to the check box, whose neighbours would take them for the font list.
  controls().CheckTracking->onClick = [this] { controls().Text1->SetFocus(); };
  controls().menuSpeakSelected->onClick = [this] { menuSpeakSelected_Click(); };
  controls().menuSpeakFromHere->onClick = [this] { menuSpeakFromHere_Click(); };
  controls().Text1->KeyPress = [this](int& keyAscii) { Text1_KeyPress(keyAscii); };
  connectEditingCommands();
  controls().Text1->ContextMenu = [this](bool& cancel) {
    popupMenu(*controls().MenuQuickVoiceSelect, controls().Text1->ContextMenuPoint());
    cancel = true;
  };
  renderMenus_.wire();
  focusFollower_ = QObject::connect(qApp, &QApplication::focusChanged, this, [this] { showFocusFrame(); });
}

Form1::~Form1() {
  // The controls go before the window: the focus they lose is no longer this window's business.
  QObject::disconnect(focusFollower_);
}

void Form1::TimerSpeech_Timer() {
  Speech->tick();
}

void Form1::Voice_Word(long StreamNumber, int32_t CharacterPosition, int32_t Length) {
  Speech->wordSpoken(StreamNumber, CharacterPosition, Length);
}

void Form1::Voice_EndStream() {
  Speech->streamEnded();
}

void Form1::DSS_AudioStop() {
  Speech->streamEnded();
}

void Form1::InsertVoiceTagLine() {
  if (const VoiceInfo* voice = voices_.selectedVoiceInfo()) InsertVoiceLine(*controls().Text1, voice->Name);
}