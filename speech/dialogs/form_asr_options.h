// The recognition options dialog: which recognizer and which audio input the program listens
// with. It reads the lists and the present choice through `GetASROptions` and hands the new
// choice back through `SetASROptions` on OK; Cancel changes nothing. The position of an entry in
// a list is the index of that recognizer or input.
#pragma once

#include <forms/form.h>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The main window's two operations the dialog talks through.
struct ASROptionsAccess {
  std::function<void(std::vector<QString>& Out_RecognizerNames, int16_t& Out_RecognizerIndex,
                     std::vector<QString>& Out_InputNames, int16_t& Out_InputIndex)>
      GetASROptions;
  std::function<void(int16_t In_RecognizerIndex, int16_t In_InputIndex)> SetASROptions;
};

class FormASROptions : public forms::Form {
 public:
  explicit FormASROptions(ASROptionsAccess access);

  // Loads the dialog and shows it modally, centred on its owner. With no recognizer or no input
  // to choose from it closes at once.
  void ShowModalOver(forms::Form& owner);

  forms::Frame& FrameRecognitionEngine;
  forms::ComboBox& ComboRecognitionEngine;
  forms::Frame& FrameRecognitionAudioInput;
  forms::ComboBox& ComboRecognitionInputDevice;
  forms::CommandButton& CommandOK;
  forms::CommandButton& CommandCancel;

 protected:
  void Form_Load() override;

 private:
  void CommandOK_Click();
  void CommandCancel_Click();

  ASROptionsAccess access_;
};
