// The script's keyword actions as the speech controller's script port: the PLAY sound on the main
// voice and the PLAYOVER sound under speech, the voice, waits, part breaks, listening requests,
// programs and documents, and the problems a script line meets. It reaches the window only through
// the parts it is handed. UI thread only.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "controller/controller_ports.h"
#include "documents/document_import.h"
#include "shell/script_sound_playback.h"

struct MainControls;
class OpenDocument;
class ProgramRun;
class SpeechController;
class VoiceEngines;

class WindowScriptActions : public ScriptPort {
 public:
  // `controls` give the editor a script opens into and the status line its problems show on;
  // `speech` is the window's controller, which tests replace after the window is made.
  WindowScriptActions(VoiceEngines& voices, OpenDocument& document, const ProgramRun& run,
                      const MainControls& controls, const std::unique_ptr<SpeechController>& speech);

  // Arguments keep the case they were written in. Whatever cannot be done makes its line do nothing.
  void scriptError(const QString& message) override;
  void scriptLineSkipped(const QString& line, const QString& why) override;
  void ScriptVoice(const QString& name) override;
  void ScriptPlay(const QString& argument) override;
  void ScriptPlayOver(const QString& argument) override;
  void ScriptEndPlayOver() override;
  void ScriptBreak() override;
  void ScriptWait(const QString& argument) override;
  void ScriptRecognizeWithTimeout(const QString& rest) override;
  void ScriptRecognize(const QString& rest) override;
  void ScriptExecute(const QString& argument) override;
  void ScriptOpen(const QString& argument) override;

  // A script line that did not do what it says: written to stderr in a run without a window
  // (each message once a run, so a loop does not flood it), else shown on the status line.
  void ReportScriptProblem(const QString& message);

  bool playSoundActive() const override { return playSound_.active(); }
  // The PLAY sound has ended, or speaking was stopped.
  void EndPlaySound() override { playSound_.end(); }
  bool playOverSoundActive() const override { return playOverSound_.active(); }
  // Ends the PLAYOVER sound (called only while it plays).
  void StopPlayOver() override;
  // Told each time the PLAYOVER sound is cut off before its end; tests watch it.
  std::function<void()> playOverStopped;
  // Told when an OPEN line has put the document at `path` into the editor: it becomes the
  // editor's document, which Save writes and the title names.
  std::function<void(const QString& path, const DocumentImport::ImportedDocument& document)> documentOpened;

  // The script's sounds, as they play.
  const ScriptSoundPlayback& playSound() const { return playSound_; }
  const ScriptSoundPlayback& playOverSound() const { return playOverSound_; }
  // The built-in silence a wait writes while rendering.
  const QByteArray& silenceWav() const { return silenceWav_; }

 private:
  // The sound `argument` names, opened for `voice` into `sound`; nullptr, after skipping `line`,
  // when there is none or it cannot be played.
  std::shared_ptr<sapi::SpFileStream> openScriptSound(const QString& line, const QString& argument,
                                                      const sapi::SpVoice& voice, ScriptSound& sound);

  VoiceEngines& voices_;
  OpenDocument& document_;
  const ProgramRun& run_;
  const MainControls& controls_;
  const std::unique_ptr<SpeechController>& speech_;
  ScriptSoundPlayback playSound_;
  ScriptSoundPlayback playOverSound_;
  QSet<QString> reportedProblems_;  // written to stderr already in this run
  QByteArray silenceWav_;
};
