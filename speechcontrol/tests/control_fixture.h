// A control's world for tests: a seeded token store read as it is (installing off), the fake
// engine, scripted dialogs and the fake bridge's transcript.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_bridge.h"
#include "forms/dialogs.h"
#include "mrm_tts.h"
#include "registry/registry_store.h"
#include "sapi/engine.h"
#include "sapi/token.h"
#include "sapi/token_category.h"

namespace mrm::testing {

// One voice to register. language may list several values separated by a semicolon, as for V_BEN.
struct SeededVoice {
  const char* token;
  const char* description;
  const char* language;
  const char* gender;
};

// clang-format off
inline const std::vector<SeededVoice> kSeededVoices = {
    {"V_ANNA",  "Anna (US)",     "409",     "Female"},
    {"V_BEN",   "Ben (US, GB)",  "409;809", "Male"},
    {"V_CLARA", "Clara (GB)",    "809",     "Female"},
    {"V_DINO",  "Dino (IT)",     "410",     "Male"},
};
// clang-format on

inline QString voiceId(const char* token) {
  // voiceId("V_ANNA") gives the voices category, then \Tokens\V_ANNA; EnumTokens reports this same
  // form as tokenId.
  return QString(sapi::kCategoryVoices) + "\\Tokens\\" + token;
}
inline QString outputId(const char* name) {
  return QString(sapi::kCategoryAudioOutput) + "\\Tokens\\OUT_" + name;
}

class ControlTest : public ::testing::Test {
 protected:
  // Every test starts from a fresh fake engine, the four seeded voices and two outputs.
  void SetUp() override {
    fake::reset();
    sapi::selectEngine(sapi::EngineKind::Fake);
    // With installation off, the store is read exactly as seeded.
    sapi::setTokenInstallation(false);
    for (const SeededVoice& v : kSeededVoices)
      sapi::registerToken(sapi::kCategoryVoices, v.token,
                          {v.description,
                           {{"Name", v.token}, {"Language", v.language}, {"Gender", v.gender}, {"Age", "Adult"}},
                           {{"Engine", "fake"}}});
    seedOutputs({"Speakers", "Headphones"});
  }
  // Turns installation back on, so later tests see the default.
  void TearDown() override { sapi::setTokenInstallation(true); }

  static void seedOutputs(const std::vector<const char*>& outputs) {
    sapi::clearTokens(sapi::kCategoryAudioOutput);
    // The Tokens key is created after clearing, so the category exists even when the list of
    // outputs is empty.
    registry::RegistryStore::user().createKey(std::string(sapi::kCategoryAudioOutput) + "\\Tokens");
    for (const char* name : outputs)
      sapi::registerToken(sapi::kCategoryAudioOutput, QString("OUT_") + name, {name, {{"Name", name}}, {}});
  }

  // The transcript since the last call of this function.
  static std::vector<std::string> calls() {
    // Reading clears the transcript, so the next call returns only what came after this one.
    auto t = fake::transcript();
    fake::clearTranscript();
    return t;
  }
  // The prompts of the scripted message boxes requested so far, in order.
  std::vector<QString> boxes() const {
    std::vector<QString> texts;
    for (const auto& r : dialogs.boxRequests) texts.push_back(r.prompt);
    return texts;
  }

  forms::ScriptedDialogs dialogs;
};

}  // namespace mrm::testing
