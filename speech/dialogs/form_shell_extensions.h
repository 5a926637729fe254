// The "Orabel Shell Extensions" window: four check boxes, one per context-menu verb (open, speak,
// convert to WAV, convert to MP3). It opens showing the verbs installed (for "txt", or as desktop
// entries); OK writes every checked verb and removes every unchecked one for all six document
// types, in the registry store and as the desktop's entries (the window closes once the desktop's
// tools are done); Cancel writes nothing.
#pragma once

#include <forms/form.h>

#include <QThread>
#include <memory>

#include "settings/kel_shell_extensions.h"

class FormShellExtensions : public forms::Form {
 public:
  FormShellExtensions();
  ~FormShellExtensions() override;

  forms::Frame& Frame1;
  forms::CheckBox& CheckOpen;
  forms::CheckBox& CheckSpeak;
  forms::CheckBox& CheckWav;
  forms::CheckBox& CheckMp3;
  forms::CommandButton& CommandOk;
  forms::CommandButton& CommandCancel;

  // The program the verbs start, and the command line a verb runs: the program quoted, the
  // switch, the file quoted.
  static QString ProgramPath();
  static QString CommandLine(const QString& programSwitch);

 protected:
  void Form_Load() override;
  void Form_Unload(int& cancel) override;

 private:
  void CommandOk_Click();
  void CommandCancel_Click();

  std::unique_ptr<KelShellExtensions> shellExtensions_;
  // The desktop's side of OK, on a thread of its own.
  std::unique_ptr<QThread> desktopWork_;
};
