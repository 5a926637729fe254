// The main voice's audio output device and format: the two boxes, the format each engine keeps,
// and the voice's own preferred format.
#include <audio/audio_format.h>
#include <forms/controls.h>
#include <forms/dialogs.h>

#include "controller/speech_controller.h"
#include "support/multi_lang.h"
#include "voices/voice_engines.h"

// Box positions follow the order of GetAudioOutputs, and ComboAudioOutput_Click depends on that to
// turn a list index back into an output. Without a voice the box stays empty.
void VoiceEngines::ListAudioOutputs() {
  forms::ComboBox& box = view_.audioOutputBox();
  box.clear();
  if (!vars_.Voice) return;
  for (const sapi::SpObjectToken& output : vars_.Voice->GetAudioOutputs())
    box.addItem(output.GetDescription(0));
}

// Each entry stores its format type as item data, so other code matches entries by that type and
// not by their position in the list.
void VoiceEngines::ListAudioFormats() {
  forms::ComboBox& box = view_.audioFormatBox();
  box.clear();
  for (int type = audio::kFormatFirstPcm; type <= audio::kFormatLastPcm; ++type) {
    box.addItem(QString::fromStdString(audio::formatName(type)->name));
    box.setItemData(box.newIndex(), type);
  }
}

void VoiceEngines::SetOutputFormatType(int16_t type) {
  if (!vars_.Voice) return;
  vars_.Voice->setAllowAudioOutputFormatChangesOnNextSet(false);
  std::shared_ptr<sapi::SpBaseStream> stream = vars_.Voice->AudioOutputStream();
  if (!stream) return;
  // A format the voice refuses leaves the stream describing the format it still plays in.
  const long previous = stream->Format.Type;
  stream->Format.Type = type;
  if (!vars_.Voice->setAudioOutputStream(stream)) stream->Format.Type = previous;
}

void VoiceEngines::SelectOutputFormatEntry() {
  if (!vars_.Voice || !vars_.Voice->AudioOutputStream()) return;
  const long type = vars_.Voice->AudioOutputStream()->Format.Type;
  forms::ComboBox& box = view_.audioFormatBox();
  // If no entry carries the stream's type, the box and the remembered entry keep what they held.
  for (int i = 0; i < box.listCount(); ++i) {
    if (box.itemData(i) != type) continue;
    {
      // While controlEvents is locked, ComboAudioFormat_Click returns at once, so showing the
      // entry does not set the format a second time.
      EventLock lock(view_.controlEvents());
      box.setListIndex(i);
    }
    formatEntryOfEngineInUse() = int16_t(i);
    return;
  }
}

void VoiceEngines::ComboAudioFormat_Click() {
  forms::ComboBox& box = view_.audioFormatBox();
  const int entry = box.listIndex();
  if (view_.controlEvents().locked() || entry < 0) return;
  const State state = view_.speech().state();
  // Any speech other than idle or rendering is stopped before the format changes.
  if (state != State::Idle && state != State::Rendering) stopSpeechNow();
  SetOutputFormatType(int16_t(box.itemData(entry)));
  formatEntryOfEngineInUse() = int16_t(entry);
}

void VoiceEngines::ComboAudioOutput_Click() {
  const int entry = view_.audioOutputBox().listIndex();
  if (entry < 0) return;
  const State state = view_.speech().state();
  if (state != State::Idle && state != State::Rendering) stopSpeechNow();
  bool selected = false;
  if (vars_.Voice) {
    const auto outputs = vars_.Voice->GetAudioOutputs();
    // An index past the end of the list fails in the same way as a device the voice refuses.
    selected = size_t(entry) < outputs.size() && vars_.Voice->setAudioOutput(outputs[size_t(entry)]);
  }
  if (!selected) {
    forms::msgBox(MultiLang::TranslateText("Impossible to select this device"),
                  forms::kMbOkOnly | forms::kMbIconExclamation,
                  MultiLang::TranslateText("Orabel - Change Audio Output"));
    return;
  }
  // The format chosen in the format box is applied again, now on the new output.
  ComboAudioFormat_Click();
}

void VoiceEngines::menuAutoSelectAudioFormat_Click() {
  // Only the check mark changes here.
  forms::MenuItem* item = view_.voiceMenu(VoiceMenu::AutoSelectFormat);
  item->setChecked(!item->checked());
}
