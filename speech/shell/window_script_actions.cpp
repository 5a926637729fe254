// The actions of the script's keywords: the voice, sounds, waits, part breaks, listening requests,
// programs and documents. All run on the UI thread inside the tick; none shows a message box: whatever
// cannot be done makes its line do nothing, and the line is reported as skipped.
#include "shell/window_script_actions.h"

#include <core/clock.h>
#include <core/process.h>
#include <core/text_codec.h>
#include <forms/dialogs.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <chrono>

#include "controller/script_arguments.h"
#include "controller/script_sound.h"
#include "controller/speech_controller.h"
#include "documents/document_import.h"
#include "settings/kel_path_manager.h"
#include "shell/main_controls.h"
#include "shell/open_document.h"
#include "shell/program_run.h"
#include "shell/silence_wav.h"
#include "shell/windowless_messages.h"
#include "support/multi_lang.h"
#include "support/outside_programs.h"
#include "voices/voice_engines.h"

namespace {

// A stream reading `path` in the voice's output format, or nullptr when the file cannot be read.
std::shared_ptr<sapi::SpFileStream> openSound(const QString& path, const sapi::SpVoice& voice) {
  auto stream = std::make_shared<sapi::SpFileStream>();
  if (auto output = voice.AudioOutputStream()) stream->Format.Type = output->Format.Type;
  if (!stream->Open(path, sapi::SSFMOpenForRead)) return nullptr;
  return stream;
}

// The path a script argument starts with (quotes allowed), without the arguments after it.
QString pathOf(const QString& argument) {
  QString path;
  QString arguments;
  KelPathManager().GetPathAndArguments(argument, path, arguments);
  return path;
}

// Extra room in the editor after a text opened by the script, so the user can go on typing.
constexpr int kOpenedTextSpare = 32000;

}  // namespace

WindowScriptActions::WindowScriptActions(VoiceEngines& voices, OpenDocument& document, const ProgramRun& run,
                                         const MainControls& controls,
                                         const std::unique_ptr<SpeechController>& speech)
    : voices_(voices),
      document_(document),
      run_(run),
      controls_(controls),
      speech_(speech),
      silenceWav_(makeSilenceWav()) {}

void WindowScriptActions::scriptError(const QString& message) {
  forms::msgBox(message, forms::kMbOkOnly | forms::kMbIconExclamation);
}

void WindowScriptActions::scriptLineSkipped(const QString& line, const QString& why) {
  ReportScriptProblem(line.trimmed() + QStringLiteral(": ") + MultiLang::TranslateText(why) +
                      MultiLang::TranslateText(QStringLiteral("; the line was skipped")));
}

void WindowScriptActions::ReportScriptProblem(const QString& message) {
  if (run_.windowSeen()) {
    controls_.StatusBar[2]->setCaption(message);
    return;
  }
  if (reportedProblems_.contains(message)) return;
  reportedProblems_.insert(message);
  WriteMessageLine(message);
}

// Selects the voice named, in any letter case, by its name or as the voice box shows it.
void WindowScriptActions::ScriptVoice(const QString& name) {
  if (voices_.selectVoiceByName(name) || name.isEmpty()) return;
  ReportScriptProblem(QStringLiteral("#VOICE ") + name + QStringLiteral(": ") +
                      MultiLang::TranslateText(QStringLiteral("no installed voice has this name")));
}

std::shared_ptr<sapi::SpFileStream> WindowScriptActions::openScriptSound(const QString& line,
                                                                         const QString& argument,
                                                                         const sapi::SpVoice& voice,
                                                                         ScriptSound& sound) {
  sound = ScriptSound::prepare(argument, document_.scriptFolder());
  if (sound.playPath.isEmpty()) {
    scriptLineSkipped(line, sound.problem);
    return nullptr;
  }
  std::shared_ptr<sapi::SpFileStream> stream = openSound(sound.playPath, voice);
  if (!stream) {
    sound.removeTemporary();
    scriptLineSkipped(line,
                      MultiLang::Translatable("the sound file cannot be played (only PCM WAV and MP3 can)"));
  }
  return stream;
}

void WindowScriptActions::ScriptPlay(const QString& argument) {
  if (!voices_.mainVoice()) return;
  ScriptSound sound;
  std::shared_ptr<sapi::SpFileStream> stream =
      openScriptSound(QStringLiteral("#PLAY ") + argument, argument, *voices_.mainVoice(), sound);
  if (!stream) return;
  if (speech_->state() == State::Rendering) {
    voices_.mainVoice()->SpeakStream(stream, sapi::SVSFDefault);
    stream->Close();
    sound.removeTemporary();
    return;
  }
  // The tick waits for the voice before the next line, then closes the stream and removes the file.
  playSound_.start(*voices_.mainVoice(), std::move(stream), std::move(sound));
}

void WindowScriptActions::ScriptPlayOver(const QString& argument) {
  if (playOverSound_.active()) StopPlayOver();
  if (!voices_.playOverVoice()) return;
  ScriptSound sound;
  std::shared_ptr<sapi::SpFileStream> stream =
      openScriptSound(QStringLiteral("#PLAYOVER ") + argument, argument, *voices_.playOverVoice(), sound);
  if (stream) playOverSound_.start(*voices_.playOverVoice(), std::move(stream), std::move(sound));
}

void WindowScriptActions::ScriptEndPlayOver() {
  if (playOverSound_.active()) StopPlayOver();
}

void WindowScriptActions::StopPlayOver() {
  // The voice may still hold sound it has already read; cut it off so the sound really ends here.
  if (voices_.playOverVoice() && voices_.playOverVoice()->Status().RunningState != sapi::SRSEDone)
    voices_.playOverVoice()->Speak(QStringLiteral(" "), sapi::SVSFPurgeBeforeSpeak | sapi::SVSFlagsAsync);
  playOverSound_.end();
  if (playOverStopped) playOverStopped();
}

void WindowScriptActions::ScriptBreak() {
  speech_->breakRenderPart();
}

void WindowScriptActions::ScriptWait(const QString& argument) {
  if (!ScriptArguments::hasLeadingNumber(argument))
    return scriptLineSkipped(QStringLiteral("#WAIT ") + argument,
                             MultiLang::Translatable("no number of seconds"));
  const int16_t seconds = ScriptArguments::waitSeconds(argument);
  if (seconds < 1) return;
  if (speech_->state() != State::Rendering) {
    speech_->holdScriptUntil(core::clock().now() + std::chrono::seconds(seconds));
    return;
  }
  if (playOverSound_.active()) {
    speech_->SpeakToFile(QStringLiteral("'<SILENCE MSEC=\"%1\"/>'").arg(int32_t(seconds) * 1000));
    return;
  }
  if (!voices_.mainVoice()) return;
  // The silence goes through a file of its own, unique in the temporary folder and removed at the end.
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("silence_XXXXXX.wav")));
  if (!file.open() || file.write(silenceWav_) != silenceWav_.size() || !file.flush()) return;
  std::shared_ptr<sapi::SpFileStream> stream = openSound(file.fileName(), *voices_.mainVoice());
  if (!stream) return;
  for (int16_t i = 0; i < seconds; ++i) {
    stream->Seek(0);
    voices_.mainVoice()->SpeakStream(stream, sapi::SVSFDefault);
  }
  stream->Close();
}

void WindowScriptActions::ScriptRecognizeWithTimeout(const QString& rest) {
  ScriptArguments::TimedRecognition heard;
  if (!ScriptArguments::timedRecognition(rest, heard)) return;
  speech_->listen(heard.keywords, heard.timeoutSeconds);
}

void WindowScriptActions::ScriptRecognize(const QString& rest) {
  speech_->listen(ScriptArguments::recognitionWords(rest));
}

void WindowScriptActions::ScriptExecute(const QString& argument) {
  // Clipboard text is not the user's own script: it never runs a program.
  if (speech_->speakingClipboardText()) return;
  const ScriptArguments::ProgramCall call = ScriptArguments::programCall(argument, document_.scriptFolder());
  if (call.path.isEmpty()) return;
  const QString line = QStringLiteral("#EXECUTE ") + argument;
  // A document opens in the desktop's program for it; a program starts with its arguments as
  // they stand. No shell reads the line: ";", "|", "$(...)" and ">" are plain text.
  const QFileInfo target(call.path);
  if (!target.exists() && core::findProgram(core::toAnsi(call.path), std::string()).empty())
    return scriptLineSkipped(line, MultiLang::Translatable("no such program or document"));
  // Only regular files are documents: the opener would read a device or pipe for ever.
  if (const QString notRegular = DocumentImport::NotRegularFileReason(call.path); !notRegular.isEmpty())
    return scriptLineSkipped(line, notRegular);
  const bool document = target.exists() && !target.isExecutable();
  const QString program = document ? QStringLiteral("xdg-open") : call.path;
  const QStringList arguments = document ? QStringList{call.path} : call.arguments;
  if (!KelStartProgram::StartProgram(program, arguments, /*wait=*/false, /*show=*/true,
                                     KelStartProgram::Priority::Normal))
    scriptLineSkipped(line, MultiLang::Translatable("the program could not be started"));
}

void WindowScriptActions::ScriptOpen(const QString& argument) {
  // Clipboard text is not the user's own script: it never replaces the editor's text.
  if (speech_->speakingClipboardText()) return;
  const QString path = ScriptArguments::locatedBesideDocument(pathOf(argument), document_.scriptFolder());
  const QString line = QStringLiteral("#OPEN ") + argument;
  if (!KelPathManager().ExistPath(path))
    return scriptLineSkipped(line, MultiLang::Translatable("no such file"));
  // The same checks as any document: a device, pipe or folder is never read, nor a file too large
  // for the editor; the text stands as it is in the file.
  const DocumentImport::ImportedDocument document = DocumentImport::ReadTextFile(path);
  if (document.outcome == DocumentImport::ImportOutcome::Refused)
    return scriptLineSkipped(line, document.reason);
  if (document.outcome != DocumentImport::ImportOutcome::Read)
    return scriptLineSkipped(line, MultiLang::Translatable("the file cannot be read"));

  controls_.Text1->setText(QString());
  controls_.Text1->setBufferSize(static_cast<int>(document.text.size()) + kOpenedTextSpare);
  controls_.Text1->setText(document.text);
  // Save now writes this document, never the script's with another's text; its sounds are looked
  // up beside it.
  if (documentOpened) documentOpened(path, document);
  document_.setScriptDocument(path);

  speech_->speakInstead(controls_.Text1->text());
}
