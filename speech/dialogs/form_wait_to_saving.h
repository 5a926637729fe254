// The progress window of a render to audio files: two progress lines, the percentage in its
// caption, Abort, and the request to switch the machine off when the render ends.
#pragma once

#include <forms/form.h>

#include <QString>
#include <cstdint>
#include <functional>

class FormWaitToSaving : public forms::Form {
 public:
  FormWaitToSaving();

  // One progress step. Runs while the render keeps the thread busy, so whenever a text changes it
  // lets pending events through (repaint, Abort); otherwise it only repaints.
  void AggiornaFormWaitToSaving(const QString& In_Messaggio1, const QString& In_Messaggio2,
                                bool In_Messaggio2IsGrayed, uint8_t In_PercentualeDiAvanzamento);

  // Abort: the main window's abort of the render, then the end of an encoder being waited for.
  void CommandAbort_Click();

  // The main window: its AbortSaveToFile, and the window minimised and enabled with this one.
  std::function<void()> AbortSaveToFile;
  forms::Form* mainWindow = nullptr;

  forms::Frame& Frame1;
  forms::Label& Label1;
  forms::Label& Label2;
  forms::CheckBox& CheckShutdownAtEnd;
  forms::CommandButton& CommandAbort;

 protected:
  void Form_Load() override;
  void Form_QueryUnload(int& cancel, int unloadMode) override;
  void Form_Resize() override;
  void showEvent(QShowEvent* event) override;

 private:
  forms::WindowState lastState_ = forms::WindowState::Normal;
};
