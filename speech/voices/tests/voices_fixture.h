// A main window on the fake engines whose voice table comes from fixture voice tokens, with the
// audio format box filled as start-up fills it, and message boxes answered by a script.
#pragma once

#include <forms/dialogs.h>
#include <sapi/token.h>

#include "shell/tests/controller_fixture.h"
#include "shell/tests/speech_controller_test_access.h"

struct FixtureVoice {
  const char* name;
  const char* gender;
  const char* vendor;
  const char* language;
  int preferredFormat;
};

class VoicesTest : public ControllerTest {
 protected:
  void SetUp() override {
    useVoices({
        {"Anna", "Female", "Acme", "409", 22},
        {"Bruno_Rossi", "male", "Acme, Labs", "410", 18},
        {"Carla", "FEMALE", "Other", "40C;410", 22},
        {"Dario", "Male", "Acme", "410", 22},
    });
    ControllerTest::SetUp();
    form->voices().ListAudioFormats();
  }

  void TearDown() override {
    ControllerTest::TearDown();
    sapi::clearTokens(sapi::kCategoryVoices);  // the next voice lists the engine's own voices again
  }

  // The installed voices of the fake engine, in this order.
  static void useVoices(const std::vector<FixtureVoice>& rows) {
    sapi::clearTokens(sapi::kCategoryVoices);
    int n = 0;
    for (const FixtureVoice& row : rows) {
      sapi::TokenData data;
      data.description = QString("Fixture voice ") + row.name;
      data.attributes = {
          {"Name", row.name}, {"Gender", row.gender}, {"Vendor", row.vendor}, {"Language", row.language}};
      data.values = {{"Engine", "fake"},
                     {"VoiceSpec", row.name},
                     {"PreferredFormat", QString::number(row.preferredFormat)}};
      sapi::registerToken(sapi::kCategoryVoices, QString("FIXTURE_%1").arg(n++), data);
    }
  }

  // Start-up's way in: the engine chosen under the event lock, then the voice list filled.
  void switchOnSapi5() {
    {
      EventLock lock(form->controlEvents());
      form->voices().menuSAPI5_Click();
    }
    form->voices().ReloadVoiceList();
  }

  // Lets the tick finish what was asked of it; the texts spoken meanwhile.
  std::vector<QString> settle() {
    for (int i = 0; i < 10; ++i) {
      finishSpeaking();
      if (form->Speech->state() == State::Idle &&
          controllerVars(*form->Speech).SpeechRequest == Request::None)
        break;
      tick();
    }
    return spokenTexts();
  }

  QStringList voiceBoxTexts() const {
    QStringList texts;
    for (int i = 0; i < form->controls().ComboVoci->listCount(); ++i)
      texts << form->controls().ComboVoci->list(i);
    return texts;
  }

  forms::ScriptedDialogs dialogs;
};
