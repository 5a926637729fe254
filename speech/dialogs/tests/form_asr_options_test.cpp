/*
 * Tests FormASROptions against a fake recognition backend. The dialog reads the engine and input
 * names and the remembered indexes through an ASROptionsAccess getter, and hands the choice back
 * through its setter. Owner plays the main window: it copies the descriptions the shared
 * recognizer lists and counts setter calls in sets. Each test loads the dialog, moves the combo
 * boxes, and presses OK or Cancel to check what comes back.
 */
#include "dialogs/form_asr_options.h"

#include <gtest/gtest.h>

#include <recognition/fake_backend.h>
#include <recognition/recognizer.h>

namespace {

// What the main window keeps: the names the shared recognizer lists and the remembered choice.
struct Owner {
  // Descriptions are kept in the backend's order, so an index here matches a position in the
  // dialog's combo box.
  explicit Owner(recognition::Backend& backend) {
    recognition::SharedRecognizer shared(backend);
    for (const auto& t : shared.recognizers()) recognizers.push_back(QString::fromStdString(t.description));
    for (const auto& t : shared.audioInputs()) inputs.push_back(QString::fromStdString(t.description));
  }
  ASROptionsAccess access() {
    // The getter fills all four outputs from Owner's fields; the setter stores both indexes and
    // counts the call, so Cancel (no call) is told apart from OK with unchanged values. Both
    // lambdas capture this, so Owner must outlive the dialog.
    return {[this](std::vector<QString>& names, int16_t& index, std::vector<QString>& inputNames,
                   int16_t& inputIndex) {
              names = recognizers;
              index = RecognizerIndex;
              inputNames = inputs;
              inputIndex = AudioInputIndex;
            },
            [this](int16_t index, int16_t inputIndex) {
              RecognizerIndex = index;
              AudioInputIndex = inputIndex;
              ++sets;
            }};
  }
  std::vector<QString> recognizers, inputs;
  int16_t RecognizerIndex = 0, AudioInputIndex = 0;
  int sets = 0;
};

std::vector<QString> entries(const forms::ComboBox& box) {
  std::vector<QString> out;
  for (int i = 0; i < box.listCount(); ++i) out.push_back(box.list(i));
  return out;
}

class FormASROptionsTest : public ::testing::Test {
 protected:
  FormASROptionsTest() {
    // The dialog lists the second string of each token.
    backend.recognizerTokens = {{"r1", "Engine One"}, {"r2", "Engine Two"}};
    backend.audioInputTokens = {{"file-source", "File source"}, {"pa:1", "Microphone"}, {"pa:2", "Line in"}};
  }
  recognition::FakeBackend backend;
};

TEST_F(FormASROptionsTest, ListsTheBackendsEntriesAndOkHandsTheChoiceBack) {
  Owner owner(backend);
  owner.RecognizerIndex = 1;
  owner.AudioInputIndex = 2;
  FormASROptions dialog(owner.access());
  dialog.load();
  EXPECT_EQ(entries(dialog.ComboRecognitionEngine), (std::vector<QString>{"Engine One", "Engine Two"}));
  EXPECT_EQ(entries(dialog.ComboRecognitionInputDevice),
            (std::vector<QString>{"File source", "Microphone", "Line in"}));
  EXPECT_EQ(dialog.ComboRecognitionEngine.listIndex(), 1);
  EXPECT_EQ(dialog.ComboRecognitionInputDevice.listIndex(), 2);
  EXPECT_EQ(dialog.caption(), "ASR Options");

  // Both selections move before OK, so the setter must report 0 and 1 rather than the remembered 1
  // and 2.
  dialog.ComboRecognitionEngine.setListIndex(0);
  dialog.ComboRecognitionInputDevice.setListIndex(1);
  dialog.CommandOK.onClick();
  EXPECT_EQ(owner.sets, 1);
  EXPECT_EQ(owner.RecognizerIndex, 0);
  EXPECT_EQ(owner.AudioInputIndex, 1);
  EXPECT_TRUE(dialog.isUnloaded());
}

TEST_F(FormASROptionsTest, ARememberedIndexOutsideTheListSelectsTheFirstEntry) {
  struct Case {
    int16_t recognizer, input;
  } cases[] = {{3, 3}, {-1, -5}, {2, -1}};
  for (const auto& c : cases) {
    Owner owner(backend);
    owner.RecognizerIndex = c.recognizer;
    owner.AudioInputIndex = c.input;
    FormASROptions dialog(owner.access());
    dialog.load();
    dialog.CommandOK.onClick();
    EXPECT_EQ(owner.RecognizerIndex, 0) << c.recognizer;
    EXPECT_EQ(owner.AudioInputIndex, 0) << c.input;
  }
}

TEST_F(FormASROptionsTest, CancelLeavesTheChoiceAlone) {
  Owner owner(backend);
  owner.AudioInputIndex = 1;
  FormASROptions dialog(owner.access());
  dialog.load();
  dialog.ComboRecognitionEngine.setListIndex(1);
  dialog.ComboRecognitionInputDevice.setListIndex(2);
  // Cancel unloads without calling the setter, so sets stays 0 and the remembered 0 and 1 survive.
  dialog.CommandCancel.onClick();
  EXPECT_TRUE(dialog.isUnloaded());
  EXPECT_EQ(owner.sets, 0);
  EXPECT_EQ(owner.RecognizerIndex, 0);
  EXPECT_EQ(owner.AudioInputIndex, 1);
}

TEST_F(FormASROptionsTest, OneEntryEachIsShownSelectedAndNoEntryClosesAtOnce) {
  backend.recognizerTokens.resize(1);
  backend.audioInputTokens.resize(1);
  Owner one(backend);
  FormASROptions dialog(one.access());
  dialog.load();
  EXPECT_FALSE(dialog.isUnloaded());
  EXPECT_EQ(dialog.ComboRecognitionEngine.text(), "Engine One");
  EXPECT_EQ(dialog.ComboRecognitionInputDevice.text(), "File source");

  // Only the recognizer list is emptied while one input remains; that alone makes ShowModalOver
  // unload the dialog without calling the setter.
  backend.recognizerTokens.clear();
  Owner none(backend);
  forms::Form mainWindow("Form1");
  FormASROptions unavailable(none.access());
  unavailable.ShowModalOver(mainWindow);  // returns at once: nothing to choose from
  EXPECT_TRUE(unavailable.isUnloaded());
  EXPECT_EQ(none.sets, 0);
}

}  // namespace
