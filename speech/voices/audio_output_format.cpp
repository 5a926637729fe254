// The main voice's audio output device and format: the two boxes, the format each engine keeps,
// and the voice's own preferred format.
#include <audio/audio_format.h>
#include <forms/dialogs.h>

#include "multi_lang.h"
#include "shell/form1.h"

void Form1::ListAudioOutputs() {
  ComboAudioOutput->clear();
  if (!Voice) return;
  for (const sapi::SpObjectToken& output : Voice->GetAudioOutputs())
    ComboAudioOutput->addItem(output.GetDescription(0));
}

void Form1::ListAudioFormats() {
  ComboAudioFormat->clear();
  for (int type = audio::kFormatFirstPcm; type <= audio::kFormatLastPcm; ++type) {
    ComboAudioFormat->addItem(QString::fromStdString(audio::formatName(type)->name));
    ComboAudioFormat->setItemData(ComboAudioFormat->newIndex(), type);
  }
}

void Form1::SetOutputFormatType(int16_t type) {
  if (!Voice) return;
  Voice->setAllowAudioOutputFormatChangesOnNextSet(false);
  std::shared_ptr<sapi::SpBaseStream> stream = Voice->AudioOutputStream();
  if (!stream) return;
  // A format the voice refuses leaves the stream describing the format it still plays in.
  const long previous = stream->Format.Type;
  stream->Format.Type = type;
  if (!Voice->setAudioOutputStream(stream)) stream->Format.Type = previous;
}

void Form1::SelectOutputFormatEntry() {
  if (!Voice || !Voice->AudioOutputStream()) return;
  const long type = Voice->AudioOutputStream()->Format.Type;
  for (int i = 0; i < ComboAudioFormat->listCount(); ++i) {
    if (ComboAudioFormat->itemData(i) != type) continue;
    {
      EventLock lock(controlEvents_);
      ComboAudioFormat->setListIndex(i);
    }
    (SpeechEngine == kEngineSapi4 ? AudioFormatIndexSapi4 : AudioFormatIndexSapi5) = int16_t(i);
    return;
  }
}

void Form1::ComboAudioFormat_Click() {
  const int entry = ComboAudioFormat->listIndex();
  if (controlEvents_.locked() || entry < 0) return;
  if (Speech->state() != State::Idle && Speech->state() != State::Rendering) stopSpeechNow();
  SetOutputFormatType(int16_t(ComboAudioFormat->itemData(entry)));
  (SpeechEngine == kEngineSapi4 ? AudioFormatIndexSapi4 : AudioFormatIndexSapi5) = int16_t(entry);
}

void Form1::ComboAudioOutput_Click() {
  const int entry = ComboAudioOutput->listIndex();
  if (entry < 0) return;
  if (Speech->state() != State::Idle && Speech->state() != State::Rendering) stopSpeechNow();
  bool selected = false;
  if (Voice) {
    const auto outputs = Voice->GetAudioOutputs();
    selected = size_t(entry) < outputs.size() && Voice->setAudioOutput(outputs[size_t(entry)]);
  }
  if (!selected) {
    forms::msgBox(MultiLang::TranslateText("Impossible to select this device"),
                  forms::kMbOkOnly | forms::kMbIconExclamation,
                  MultiLang::TranslateText("Orabel - Change Audio Output"));
    return;
  }
  ComboAudioFormat_Click();
}

void Form1::menuAutoSelectAudioFormat_Click() {
  menuAutoSelectAudioFormat->setChecked(!menuAutoSelectAudioFormat->checked());
}
