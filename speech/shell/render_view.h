// What the user sees of a render: the save dialog, the progress window with its Abort, and the
// countdown to switching off after it. The speech controller's render view port. UI thread only.
#pragma once

#include <forms/form.h>

#include "controller/controller_ports.h"
#include "dialogs/form_wait_to_saving.h"
#include "dialogs/form_wait_to_shutdown.h"
#include "shell/dialog_folders.h"

class Form1;

class RenderView : public RenderViewPort {
 public:
  RenderView(Form1& window, DialogFolders& dialogFolders) : window_(window), dialogFolders_(dialogFolders) {}

  bool AskRenderOutputFile(QString& path, AudioFileType& type) override;
  void ShowRenderProgress() override;
  void UpdateRenderProgress(const QString& message1, const QString& message2, bool grayed,
                            uint8_t percent) override;
  void RenderEnded(bool aborted) override;

  forms::FormSlot<FormWaitToSaving> WaitToSavingWindow;
  forms::FormSlot<FormWaitToShutdown> WaitToShutdownWindow;

 private:
  Form1& window_;
  DialogFolders& dialogFolders_;
};
