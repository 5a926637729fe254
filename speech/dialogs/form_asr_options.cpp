/*
 * Shows the recognizer and input lists supplied by the main window and hands back the chosen
 * indices. ShowModalOver calls load(), which runs Form_Load; if a list is empty, Form_Load unloads
 * the dialog, and ShowModalOver then returns without showing anything. Each combo is filled in
 * list order, so the index it reports on OK is the index in the list it was given.
 */
#include "dialogs/form_asr_options.h"

#include <QApplication>

#include "support/multi_lang.h"

namespace {

// Fills the list and selects the remembered entry; an index outside the list selects the first.
void fillList(forms::ComboBox& box, const std::vector<QString>& names, int16_t index) {
  for (const QString& name : names) box.addItem(name);
  // With three names, index 2 selects the third entry, while index 5 or -1 selects the first.
  box.setListIndex(index >= 0 && index < int(names.size()) ? index : 0);
}

}  // namespace

FormASROptions::FormASROptions(ASROptionsAccess access)
    : Form("FormASROptions"),
      FrameRecognitionEngine(add<forms::Frame>("FrameRecognitionEngine")),
      ComboRecognitionEngine(add<forms::ComboBox>("ComboRecognitionEngine")),
      FrameRecognitionAudioInput(add<forms::Frame>("FrameRecognitionAudioInput")),
      ComboRecognitionInputDevice(add<forms::ComboBox>("ComboRecognitionInputDevice")),
      CommandOK(add<forms::CommandButton>("CommandOK")),
      CommandCancel(add<forms::CommandButton>("CommandCancel")),
      access_(std::move(access)) {
  setCaption("ASR Options");
  setBorderStyle(forms::BorderStyle::FixedSingle);
  setWindowIcon(QApplication::windowIcon());
  setWidth(4215);
  setHeight(3105);
  FrameRecognitionEngine.setCaption("Select Recognition Engine");
  FrameRecognitionEngine.setGeometry({240, 120, 3735, 975});
  // Both combos sit at the same offset, each inside its own frame.
  ComboRecognitionEngine.setContainer(FrameRecognitionEngine);
  ComboRecognitionEngine.setGeometry({240, 360, 3255, 315});
  FrameRecognitionAudioInput.setCaption("Select Audio Input Device");
  FrameRecognitionAudioInput.setGeometry({240, 1200, 3735, 975});
  ComboRecognitionInputDevice.setContainer(FrameRecognitionAudioInput);
  ComboRecognitionInputDevice.setGeometry({240, 360, 3255, 315});
  CommandOK.setCaption("OK");
  CommandOK.setDefault(true);
  CommandOK.setGeometry({480, 2400, 1455, 495});
  CommandCancel.setCaption("Cancel");
  CommandCancel.setCancel(true);
  CommandCancel.setGeometry({2280, 2400, 1455, 495});
  // The size is fixed after the width and height are set, so the dialog cannot be resized.
  setFixedSize(size());

  CommandOK.onClick = [this] { CommandOK_Click(); };
  CommandCancel.onClick = [this] { CommandCancel_Click(); };
}

void FormASROptions::ShowModalOver(forms::Form& owner) {
  load();
  if (isUnloaded()) return;
  // For an owner 9000 wide at left 1000 and this 4215-wide dialog, left = 1000 + (9000 - 4215) / 2
  // = 3392.5.
  setLeft(owner.left() + (owner.width() - width()) / 2.0);
  setTop(owner.top() + (owner.height() - height()) / 2.0);
  showModal(&owner);
}

void FormASROptions::Form_Load() {
  MultiLang::TranslateForm(*this);
  std::vector<QString> recognizers, inputs;
  int16_t recognizerIndex = 0, inputIndex = 0;
  // When GetASROptions is unset, both lists stay empty, and the check below closes the dialog.
  if (access_.GetASROptions) access_.GetASROptions(recognizers, recognizerIndex, inputs, inputIndex);
  if (recognizers.empty() || inputs.empty()) {
    unload();
    return;
  }
  fillList(ComboRecognitionEngine, recognizers, recognizerIndex);
  fillList(ComboRecognitionInputDevice, inputs, inputIndex);
}

void FormASROptions::CommandOK_Click() {
  // When SetASROptions is unset, OK just closes the dialog. The list indices are narrowed to
  // int16_t to match the access types.
  if (access_.SetASROptions)
    access_.SetASROptions(int16_t(ComboRecognitionEngine.listIndex()),
                          int16_t(ComboRecognitionInputDevice.listIndex()));
  unload();
}

void FormASROptions::CommandCancel_Click() {
  unload();
}
