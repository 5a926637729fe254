// The whole listening road with the real engines: a "yes" spoken by espeak-ng into a WAV file,
// read by the file-source input, heard by PocketSphinx through the keyword grammar of a script's
// "#RECOGNIZE" line, and the script going on in its "#IF RECOGNIZED" branch.
#include <audio/devices.h>
#include <gtest/gtest.h>
#include <recognition/recognizer.h>
#include <sapi/engine.h>
#include <sapi/stream.h>
#include <sapi/voice.h>
#include <scratch_files.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>

#include "shell/form1.h"
#include "shell/tests/speech_controller_test_access.h"
#include "voices/tests/voice_engines_test_access.h"

namespace {

constexpr long kFormat16kHz16BitMono = 18;  // what the recognizer's model listens to

// Speaks the text into a WAV file in the scratch folder with espeak-ng, then switches back to the
// fake engine, so the speech the script makes later lands in the fake transcript.
std::filesystem::path spokenWav(const QString& text) {
  const std::filesystem::path path = testmain::scratch(text.toStdString() + ".wav");
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  auto file = std::make_shared<sapi::SpFileStream>();
  file->Format.Type = kFormat16kHz16BitMono;
  EXPECT_TRUE(file->Open(QString::fromStdString(path.string()), sapi::SSFMCreateForWrite));
  sapi::SpVoice voice;
  EXPECT_TRUE(voice.setAudioOutputStream(file));
  voice.Speak(text);
  file->Close();
  sapi::selectEngine(sapi::EngineKind::Fake);
  return path;
}

TEST(RecognitionWithPocketSphinxTest, AYesFromTheFileSourceTakesTheScriptsYesBranch) {
  const std::filesystem::path yes = spokenWav("yes");
  // Points the file-source input at the spoken WAV; the last argument overwrites any earlier
  // value.
  setenv("AUDIO_SOURCE_FILE", yes.c_str(), 1);

  Form1 form;
  // The timer is disabled so the loop below drives TimerSpeech_Timer itself, one tick per pass.
  form.controls().TimerSpeech->setEnabled(false);
  voicesVars(form.voices()).Voice = std::make_unique<sapi::SpVoice>();
  // The voice writes into a memory stream, so nothing is played aloud.
  voicesVars(form.voices()).Voice->setAudioOutputStream(std::make_shared<sapi::SpMemoryStream>());
  voicesVars(form.voices()).PlayOverVoice = std::make_unique<sapi::SpVoice>();
  form.connectEngineEvents();
  form.listening().ListRecognizerDevices();
  ASSERT_TRUE(form.listening().recognitionStatus().available());
  const std::vector<recognition::Token> inputs = recognition::SharedRecognizer().audioInputs();
  // Finds the input whose id is the file-source device and selects it, together with the current
  // recognizer, as the speech recognition input.
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i].id == audio::kFileSourceDeviceId)
      form.listening().SetASROptions(form.listening().recognitionStatus().recognizerIndex(),
                                     static_cast<int16_t>(i));
  }

  sapi::clearFakeEngineTranscript();
  form.controls().Text1->setText(
      "#RECOGNIZE Yes, No\r\n#IF RECOGNIZED Yes\r\nsaid yes\r\n#END IF\r\n#IF RECOGNIZED No\r\nsaid "
      "no\r\n#END IF");
  form.SpeakButton_Click();
  bool listened = false;
  QElapsedTimer waited;
  waited.start();
  // Waits up to 60 s, pumping events 20 ms at a time. Idle with no pending request only ends the
  // wait after Listening was seen; otherwise the idle state before listening starts would end it
  // at once.
  while (waited.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    form.TimerSpeech_Timer();
    if (form.Speech->state() == State::Listening) listened = true;
    if (listened && form.Speech->state() == State::Idle &&
        controllerVars(*form.Speech).SpeechRequest == Request::None)
      break;
  }
  EXPECT_TRUE(listened);
  // The keyword "Yes" comes back as "YES".
  EXPECT_EQ(form.Speech->recognizedText(), "YES");
  ASSERT_TRUE(voicesVars(form.voices()).Voice->WaitUntilDone(60000));
  std::vector<QString> spoken;
  // Blank calls are dropped, so only the lines of the chosen branch are compared: "said yes" and
  // not "said no".
  for (const auto& call : sapi::fakeEngineTranscript()) {
    if (!call.text.trimmed().isEmpty()) spoken.push_back(call.text);
  }
  EXPECT_EQ(spoken, std::vector<QString>{"said yes"});
  // Stops listening and clears the variable so later tests get their usual input.
  form.listening().StopRecognition();
  unsetenv("AUDIO_SOURCE_FILE");
}

}  // namespace
