// The control's call sequences on the fake bridge.
#include <QFile>
#include <stdexcept>

#include "control_fixture.h"
#include "mrm_er_msg.h"
#include "qt_scratch_files.h"

namespace mrm {
namespace {

using testing::ControlTest;
using testing::outputId;
using testing::voiceId;
using testmain::scratchPath;

// Wraps a string in double quotes, as the fake bridge records string arguments. For example,
// text("Hi") gives "\"Hi\"", so expected call lines can be built from paths and ids.
std::string text(const QString& s) {
  return "\"" + s.toStdString() + "\"";
}

// Fixture for the control's engine traffic. Calling calls() and discarding its answer starts the
// log afresh, as the later expectations here show.
class MrmTtsControl : public ControlTest {
 protected:
  // Initialises the engine and forgets the calls that took.
  void initialise(TMrmTTS& control) {
    // Resume is the first call that reaches the engine, so it runs the whole initialisation. A
    // fatal failure here returns from this helper only, not from the test.
    ASSERT_EQ(control.Resume(), kOk);
    // Drops the initialisation calls so each test's expectations list only its own traffic.
    calls();
  }
};

// A new control stays hidden and disabled and calls nothing. The first engine call runs Init, then
// sends every setting in a fixed order (voice, destination, volume 50, rate 0, priority 0, timeout
// 0, output format) before the call itself.
TEST_F(MrmTtsControl, ConstructionCallsNothingAndTheFirstInitHandsTheEngineEverySetting) {
  TMrmTTS control;
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(control.Voice(), "Anna (US)");
  EXPECT_EQ(control.Port(), "Speakers");
  EXPECT_FALSE(control.isVisible());
  EXPECT_FALSE(control.isEnabled());
  EXPECT_EQ(control.Resume(), kOk);
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "Mrm_TTSInit(window)",
                         "Mrm_TTSChangeVoice(" + text(voiceId("V_ANNA")) + ")",
                         "Mrm_TTSSetDestination(" + text(outputId("Speakers")) + ")",
                         "Mrm_TTSSetVolume(50)",
                         "Mrm_TTSSetRate(0)",
                         "Mrm_TTSSetPriority(0)",
                         "Mrm_TTSSetSyncSpeakTimeout(0)",
                         "Mrm_TTSSetOutputFormat(\"SPSF_11kHz16BitMono\")",
                         "Mrm_TTSResume()",
                     }));
}

// Each case sets all five inputs, calls SpeakPlus with stream 7, and checks the answer, the bridge
// calls and the stream. The successful speaks number their streams 1, 2 and 3 in turn.
TEST_F(MrmTtsControl, SpeakPlusFollowsInputAndOutput) {
  TMrmTTS control;
  initialise(control);
  const QString textFile = scratchPath("in.txt"), waveIn = scratchPath("in.wav"), waveOut = scratchPath("out.wav");
  QFile(textFile).open(QIODevice::WriteOnly);
  QFile(waveIn).open(QIODevice::WriteOnly);
  const std::string save = "Mrm_TTSSavToWave(" + text(waveOut) + ")", reset = "Mrm_TTSResetSaveToWave()";
  // A wave output wraps the speak in SavToWave and ResetSaveToWave, and that reset still comes
  // when the text is empty or the input file is missing. A bare "out.wav" is refused before any
  // call, while "./out.wav" passes. A file input sets the third Speak flag to -1, and a wave input
  // uses SpeakWave, which leaves the stream as it was.
  struct Case {
    TInputType input;
    TOutputType output;
    QString text, inputFile, waveFile;
    int32_t code;
    std::vector<std::string> calls;
    int32_t stream;  // after the call, from 7
  };
  // clang-format off
  const Case cases[] = {
      {itText, otSpeaker,   "Hi", {},        {},        kOk, {"Mrm_TTSSpeak(\"Hi\", 0, 0, 0, 0)"}, 1},
      {itText, otWaveFile,  "",   {},        waveOut,   kOk, {save, reset}, 7},
      {itText, otWaveFile,  "Hi", {},        "out.wav", kInvalidFileName, {}, 7},
      {itText, otWaveFile,  "Hi", {},        "./out.wav", kOk, {"Mrm_TTSSavToWave(\"./out.wav\")", "Mrm_TTSSpeak(\"Hi\", 0, 0, 0, 0)", reset}, 2},
      {itFile, otSpeaker,   {},   textFile,  {},        kOk, {"Mrm_TTSSpeak(" + text(textFile) + ", 0, 0, -1, 0)"}, 3},
      {itFile, otWaveFile,  {},   scratchPath("none.txt"), waveOut, kUnableToReadInputFile, {save, reset}, 7},
      {itFile, otSpeaker,   {},   scratchPath(""), {},       kUnableToReadInputFile, {}, 7},
      {itWave, otSpeaker,   {},   waveIn,    {},        kOk, {"Mrm_TTSSpeakWave(" + text(waveIn) + ")"}, 7},
      {itWave, otSpeaker,   {},   scratchPath("none.wav"), {}, kUnableToReadInputFile, {}, 7},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Every field is set on every case, so an empty field clears what the previous case left.
    control.setInput(c.input);
    control.setOutput(c.output);
    control.setText(c.text);
    control.setInputFile(c.inputFile);
    control.setWaveFile(c.waveFile);
    // Reset to 7 each time, so an unchanged 7 shows the call gave no stream number.
    int32_t stream = 7;
    // The text and input file streamed here name the failing case.
    EXPECT_EQ(control.SpeakPlus(stream), c.code) << c.text.toStdString() << c.inputFile.toStdString();
    EXPECT_EQ(calls(), c.calls) << c.text.toStdString() << c.inputFile.toStdString();
    EXPECT_EQ(stream, c.stream);
  }
}

// Bridge flags are -1 for true and 0 for false. With ASynchronous off and XMLTags and Punctuate
// on, Speak sends -1, -1, 0, -1 instead of the default zeros. So the first flag is the inverse of
// ASynchronous, and the third, the file flag, stays 0.
TEST_F(MrmTtsControl, SpeakFlagsComeFromTheProperties) {
  TMrmTTS control;
  initialise(control);
  control.setText("Hi");
  control.setASynchronous(false);
  control.setXMLTags(true);
  control.setPunctuate(true);
  EXPECT_EQ(control.Speak(), kOk);
  EXPECT_EQ(calls(), std::vector<std::string>{"Mrm_TTSSpeak(\"Hi\", -1, -1, 0, -1)"});
  // A scripted failure comes back from Speak unchanged.
  fake::script("Mrm_TTSSpeak", kSpErrUninitialized);
  EXPECT_EQ(control.Speak(), kSpErrUninitialized);
}

// After initialisation the engine holds volume 50, rate 0, normal priority, timeout 0 and format
// 6. Setting those again sends nothing; only values that differ go out.
TEST_F(MrmTtsControl, EngineSettersSendOnlyChangesAndShowFailures) {
  TMrmTTS control;
  initialise(control);
  control.setVolume(50);
  control.setRate(0);
  control.setPriority(ptNormal);
  control.setSyncSpeakTimeout(0);
  EXPECT_TRUE(control.setOutputFormat(6));
  EXPECT_TRUE(calls().empty());

  control.setVolume(80);
  control.setRate(-3);
  // ptOverride reaches the bridge as 2.
  control.setPriority(ptOverride);
  control.setSyncSpeakTimeout(500);
  // Format 35 is sent by its name, SPSF_48kHz16BitStereo.
  EXPECT_TRUE(control.setOutputFormat(35));
  EXPECT_EQ(calls(), (std::vector<std::string>{"Mrm_TTSSetVolume(80)", "Mrm_TTSSetRate(-3)",
                                               "Mrm_TTSSetPriority(2)", "Mrm_TTSSetSyncSpeakTimeout(500)",
                                               "Mrm_TTSSetOutputFormat(\"SPSF_48kHz16BitStereo\")"}));
  EXPECT_TRUE(boxes().empty());

  // Formats 36 and -1 answer false and leave 35 in place.
  EXPECT_FALSE(control.setOutputFormat(36));
  EXPECT_FALSE(control.setOutputFormat(-1));
  EXPECT_EQ(control.OutputFormat(), 35);

  // A refused rate is still kept by the property, and the failure is shown as one box with the
  // message for its code.
  fake::script("Mrm_TTSSetRate", kEInvalidArg);
  control.setRate(40);
  EXPECT_EQ(control.Rate(), 40);
  EXPECT_EQ(boxes(), std::vector<QString>{GetErrorMessage(kEInvalidArg)});
  EXPECT_EQ(calls(), std::vector<std::string>{"Mrm_TTSSetRate(40)"});
}

// Voices are looked up in the list for the current language, 409 at the start. An unknown name
// falls back to the list's first voice, and that fallback is sent to the engine too.
TEST_F(MrmTtsControl, VoiceAndPortResolveAgainstTheirLists) {
  TMrmTTS control;
  initialise(control);
  control.setVoice("Ben (US, GB)");
  EXPECT_EQ(control.Voice(), "Ben (US, GB)");
  control.setVoice("Dino (IT)");  // not a voice of language 409
  EXPECT_EQ(control.Voice(), "Anna (US)");
  EXPECT_EQ(calls(), (std::vector<std::string>{"Mrm_TTSChangeVoice(" + text(voiceId("V_BEN")) + ")",
                                               "Mrm_TTSChangeVoice(" + text(voiceId("V_ANNA")) + ")"}));
  // A failing voice change is shown as a box.
  fake::script("Mrm_TTSChangeVoice", kSpErrNotFound);
  control.setVoice("Anna (US)");
  EXPECT_EQ(boxes(), std::vector<QString>{GetErrorMessage(kSpErrNotFound)});

  calls();
  // Changing the language sends nothing by itself.
  control.setLanguage("410");
  EXPECT_TRUE(calls().empty());
  // "x" is no voice of 410, so the first voice of that list, Dino, is taken.
  control.setVoice("x");
  EXPECT_EQ(control.Voice(), "Dino (IT)");
  // A language with no voices leaves the voice empty.
  control.setLanguage("999");
  control.setVoice("x");
  EXPECT_EQ(control.Voice(), "");
  calls();

  fake::script("Mrm_TTSSetDestination", kEFail);
  // A failing destination still keeps the new port.
  control.setPort("Headphones");
  EXPECT_EQ(control.Port(), "Headphones");
  EXPECT_EQ(calls(), std::vector<std::string>{"Mrm_TTSSetDestination(" + text(outputId("Headphones")) + ")"});
  EXPECT_EQ(boxes().size(), 2u);  // the two voice changes; a failing destination is not shown
}

// With no outputs seeded the port is empty, and the message comes with construction. The two
// setPort calls on the first control add no box, while the second control's construction adds its
// own.
TEST_F(MrmTtsControl, NoSoundOutputIsToldOncePerControl) {
  seedOutputs({});
  TMrmTTS control;
  EXPECT_EQ(control.Port(), "");
  control.setPort("Speakers");
  control.setPort("1");
  EXPECT_EQ(boxes(), std::vector<QString>{"No Sound output device detected."});
  TMrmTTS second;
  EXPECT_EQ(boxes().size(), 2u);
}

// Lookups need no initialisation. An index past the end answers an empty string, and a negative
// one throws out_of_range with the index in its text.
TEST_F(MrmTtsControl, LookupsAndTheirIndexErrors) {
  TMrmTTS control;
  EXPECT_EQ(control.GetVoice(1), "Ben (US, GB)");
  EXPECT_EQ(control.GetVoice(2), "");
  EXPECT_EQ(control.GetPort(0), "Speakers");
  EXPECT_EQ(control.GetPort(2), "");
  EXPECT_EQ(control.GetLanguage(0), "409");
  EXPECT_EQ(control.GetLanguage(3), "");
  EXPECT_EQ(control.GetSpecificVoice("Female", "", ""), "Anna (US)");
  // Spaces around the first argument are ignored. A third argument that names no voice answers
  // empty.
  EXPECT_EQ(control.GetSpecificVoice(" Male ", "Adult", ""), "Ben (US, GB)");
  EXPECT_EQ(control.GetSpecificVoice("Male", "", "Nobody"), "");
  // Under a blank language the search still answers the first match: Anna for no criteria, Ben for
  // Male.
  control.setLanguage(" ");
  EXPECT_EQ(control.GetSpecificVoice("", "", ""), "Anna (US)");
  EXPECT_EQ(control.GetSpecificVoice("Male", "", ""), "Ben (US, GB)");
  // GetMessage prints the code as eight upper-case hex digits, then " - " and its text.
  EXPECT_EQ(control.GetMessage(int32_t(0x80AA0005)), "80AA0005 - Unable to read input file");
  for (auto lookup : {&TMrmTTS::GetVoice, &TMrmTTS::GetPort, &TMrmTTS::GetLanguage}) {
    try {
      (control.*lookup)(-1);
      ADD_FAILURE() << "no index error";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
  }
  // None of these lookups reached the bridge.
  EXPECT_TRUE(calls().empty());
}

// Both controls share one engine, and before speaking a control sends only the settings the engine
// last received from someone else. Here the engine last got format 35 from second, so first sends
// its rate 3 and format 6, but not volume 50.
TEST_F(MrmTtsControl, BeforeEverySpeakTheControlSendsTheSettingsTheEngineDoesNotHold) {
  TMrmTTS first, second;
  first.setText("One");
  second.setText("Two");
  first.setRate(3);
  second.setRate(-4);
  second.setOutputFormat(35);
  // Drops the setters' traffic so only the speak's calls are checked.
  calls();
  EXPECT_EQ(first.Speak(), kOk);
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"Mrm_TTSSetRate(3)", "Mrm_TTSSetOutputFormat(\"SPSF_11kHz16BitMono\")",
                                      "Mrm_TTSSpeak(\"One\", 0, 0, 0, 0)"}));
  // Nothing changed since the last speak, so only the speak goes out.
  EXPECT_EQ(first.Speak(), kOk);
  EXPECT_EQ(calls(), std::vector<std::string>{"Mrm_TTSSpeak(\"One\", 0, 0, 0, 0)"});
  // A call of the other control that reaches the engine changes nothing of what it holds.
  EXPECT_EQ(second.WaitUntilDone(0), kOk);
  EXPECT_EQ(first.Speak(), kOk);
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"Mrm_TTSWaitUntilDone(0)", "Mrm_TTSSpeak(\"One\", 0, 0, 0, 0)"}));
  // A refused value is not held: it is sent again.
  second.setVolume(70);
  fake::script("Mrm_TTSSetVolume", kEInvalidArg);
  // Volume 50 is refused here, yet the speak still goes out and answers kOk.
  EXPECT_EQ(first.Speak(), kOk);
  fake::script("Mrm_TTSSetVolume", kOk);
  EXPECT_EQ(first.Speak(), kOk);
  EXPECT_EQ(calls(), (std::vector<std::string>{"Mrm_TTSSetVolume(70)", "Mrm_TTSSetVolume(50)",
                                               "Mrm_TTSSpeak(\"One\", 0, 0, 0, 0)", "Mrm_TTSSetVolume(50)",
                                               "Mrm_TTSSpeak(\"One\", 0, 0, 0, 0)"}));
}

TEST_F(MrmTtsControl, PortSetToItsOwnValueSendsNothing) {
  TMrmTTS control;
  initialise(control);
  // Speakers is already the port after initialisation.
  control.setPort("Speakers");
  EXPECT_TRUE(calls().empty());
  control.setPort("Headphones");
  EXPECT_EQ(calls(), std::vector<std::string>{"Mrm_TTSSetDestination(" + text(outputId("Headphones")) + ")"});
}

}  // namespace
}  // namespace mrm
