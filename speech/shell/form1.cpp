#include "shell/form1.h"

#include "shell/editor_lines.h"

Form1::Form1() : forms::Form(QStringLiteral("Form1")) {
  buildControls();
  listening_.buildControls();
  menuASROptions->onClick = [this] { listening_.menuASROptions_Click(); };
  connectDocumentCommands();
  buildVoiceControls();
  wireVoiceControls();
  TimerSpeech->onTimer = [this] { Speech->timerElapsed(); };
  SpeakButton->onClick = [this] { SpeakButton_Click(); };
  CommandPauseResume->onClick = [this] { CommandPauseResume_Click(); };
  CommandSpeakFromThisLine->onClick = [this] { CommandSpeakFromThisLine_Click(); };
  CommandSpeakPrevLine->onClick = [this] { CommandSpeakPrevLine_Click(); };
  CommandSpeakCurrentLine->onClick = [this] { CommandSpeakCurrentLine_Click(); };
  CommandSpeakNextLine->onClick = [this] { CommandSpeakNextLine_Click(); };
  menuSpeakSelected->onClick = [this] { menuSpeakSelected_Click(); };
  menuSpeakFromHere->onClick = [this] { menuSpeakFromHere_Click(); };
  Text1->KeyPress = [this](int& keyAscii) { Text1_KeyPress(keyAscii); };
  connectEditingCommands();
  Text1->ContextMenu = [this](bool& cancel) {
    popupMenu(*MenuQuickVoiceSelect);
    cancel = true;
  };
  wireRenderMenus();
}

Form1::~Form1() = default;

void Form1::connectEngineEvents() {
  if (Voice) {
    QObject::connect(Voice.get(), &sapi::SpVoice::Word, this,
                     [this](long, qint64, long position, long length) {
                       Voice_Word(static_cast<int32_t>(position), static_cast<int32_t>(length));
                     });
    QObject::connect(Voice.get(), &sapi::SpVoice::EndStream, this,
                     [this](long, qint64) { Voice_EndStream(); });
    QObject::connect(Voice.get(), &sapi::SpVoice::AudioLevel, this, [this](long, qint64, long level) {
      character_.Voice_AudioLevel(static_cast<int32_t>(level));
    });
  }
  connectDSSEvents();
}

void Form1::connectDSSEvents() {
  if (!DSS) return;
  QObject::connect(DSS.get(), &sapi4::EngineControl::AudioStop, this, [this] { DSS_AudioStop(); });
  QObject::connect(DSS.get(), &sapi4::EngineControl::Visual, this,
                   [this](const sapi4::VisualInfo& info) { character_.DSS_Visual(info.mouthHeight); });
}

void Form1::Voice_Word(int32_t CharacterPosition, int32_t Length) {
  Speech->wordSpoken(CharacterPosition, Length);
}

void Form1::Voice_EndStream() {
  Speech->streamEnded();
}

void Form1::DSS_AudioStop() {
  Speech->streamEnded();
}

const VoiceInfo* Form1::selectedVoiceInfo() const {
  if (SelectedVoice < 0 || static_cast<size_t>(SelectedVoice) >= Voices.size()) return nullptr;
  return &Voices[static_cast<size_t>(SelectedVoice)];
}

bool Form1::characterFemale() const {
  if (SelectedVoice < 0 || static_cast<size_t>(SelectedVoice) >= Voices.size()) return false;
  return Voices[static_cast<size_t>(SelectedVoice)].Gender == QLatin1String("FEMALE");
}

bool Form1::sapi4Speaking() const {
  return DSS && DSS->status() == sapi4::kStatusSpeaking;
}

void Form1::InsertVoiceTagLine() {
  if (const VoiceInfo* voice = selectedVoiceInfo()) InsertVoiceLine(*Text1, voice->Name);
}
bool Form1::recordingPlaybackFinished() {
  return listening_.recordingPlaybackFinished();
}

void Form1::RecordingPlaybackEnded() {
  listening_.RecordingPlaybackEnded();
}
