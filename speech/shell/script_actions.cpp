// The actions of the script's keywords on the main window: sounds, waits, part breaks, listening
// requests, programs and documents. All run on the UI thread inside the tick; none shows a message:
// whatever cannot be done makes its line do nothing.
#include <core/clock.h>
#include <core/text_codec.h>
#include <forms/dialogs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <chrono>

#include "controller/script_arguments.h"
#include "controller/script_sound.h"
#include "kel_path_manager.h"
#include "line_ends.h"
#include "multi_lang.h"
#include "outside_programs.h"
#include "shell/form1.h"
#include "shell/silence_wav.h"
#include "shell/windowless_messages.h"

namespace {

// A stream reading `path` in the voice's output format, or nullptr when the file cannot be read.
std::shared_ptr<sapi::SpFileStream> openSound(const QString& path, const sapi::SpVoice& voice) {
  auto stream = std::make_shared<sapi::SpFileStream>();
  if (auto output = voice.AudioOutputStream()) stream->Format.Type = output->Format.Type;
  if (!stream->Open(path, sapi::SSFMOpenForRead)) return nullptr;
  return stream;
}

// Extra room in the editor after a text opened by the script, so the user can go on typing.
constexpr int kOpenedTextSpare = 32000;

}  // namespace

void Form1::scriptError(const QString& message) {
  forms::msgBox(message, forms::kMbOkOnly | forms::kMbIconExclamation);
}

void Form1::scriptLineSkipped(const QString& line, const QString& why) {
  ReportScriptProblem(line.trimmed() + QStringLiteral(": ") + MultiLang::TranslateText(why) +
                      MultiLang::TranslateText(QStringLiteral("; the line was skipped")));
}

void Form1::ReportScriptProblem(const QString& message) {
  if (run_.windowSeen()) {
    StatusBar[2]->setCaption(message);
    return;
  }
  if (reportedScriptProblems_.contains(message)) return;
  reportedScriptProblems_.insert(message);
  WriteMessageLine(message);
}

void Form1::ScriptPlay(const QString& argument) {
  if (!voices_.mainVoice()) return;
  const QString line = QStringLiteral("#PLAY ") + argument;
  ScriptSound sound = ScriptSound::prepare(argument, document_.scriptFolder());
  if (sound.playPath.isEmpty()) return scriptLineSkipped(line, sound.problem);
  std::shared_ptr<sapi::SpFileStream> stream = openSound(sound.playPath, *voices_.mainVoice());
  if (!stream) {
    sound.removeTemporary();
    return scriptLineSkipped(line,
                             QStringLiteral("the sound file cannot be played (only PCM WAV and MP3 can)"));
  }
  if (Speech->state() == State::Rendering) {
    voices_.mainVoice()->SpeakStream(stream, sapi::SVSFDefault);
    stream->Close();
    sound.removeTemporary();
    return;
  }
  // The tick waits for the voice before the next line, then closes the stream and removes the file.
  PlaySound.start(*voices_.mainVoice(), std::move(stream), std::move(sound));
}

void Form1::ScriptPlayOver(const QString& argument) {
  if (PlayOverSound.active()) StopPlayOver();
  if (!voices_.playOverVoice()) return;
  const QString line = QStringLiteral("#PLAYOVER ") + argument;
  ScriptSound sound = ScriptSound::prepare(argument, document_.scriptFolder());
  if (sound.playPath.isEmpty()) return scriptLineSkipped(line, sound.problem);
  std::shared_ptr<sapi::SpFileStream> stream = openSound(sound.playPath, *voices_.playOverVoice());
  if (!stream) {
    sound.removeTemporary();
    return scriptLineSkipped(line,
                             QStringLiteral("the sound file cannot be played (only PCM WAV and MP3 can)"));
  }
  PlayOverSound.start(*voices_.playOverVoice(), std::move(stream), std::move(sound));
}

void Form1::ScriptEndPlayOver() {
  if (PlayOverSound.active()) StopPlayOver();
}

void Form1::StopPlayOver() {
  // The voice may still hold sound it has already read; cut it off so the sound really ends here.
  if (voices_.playOverVoice() && voices_.playOverVoice()->Status().RunningState != sapi::SRSEDone)
    voices_.playOverVoice()->Speak(QStringLiteral(" "), sapi::SVSFPurgeBeforeSpeak | sapi::SVSFlagsAsync);
  PlayOverSound.end();
}

void Form1::ScriptBreak() {
  Speech->breakRenderPart();
}

void Form1::ScriptWait(const QString& argument) {
  if (!ScriptArguments::hasLeadingNumber(argument))
    return scriptLineSkipped(QStringLiteral("#WAIT ") + argument, QStringLiteral("no number of seconds"));
  const int16_t seconds = ScriptArguments::waitSeconds(argument);
  if (seconds < 1) return;
  if (Speech->state() != State::Rendering) {
    Speech->holdScriptUntil(core::clock().now() + std::chrono::seconds(seconds));
    return;
  }
  if (PlayOverSound.active()) {
    Speech->SpeakToFile(QStringLiteral("'<SILENCE MSEC=\"%1\"/>'").arg(int32_t(seconds) * 1000));
    return;
  }
  if (!voices_.mainVoice()) return;
  if (silenceWav_.isEmpty()) silenceWav_ = makeSilenceWav();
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

void Form1::ScriptRecognizeWithTimeout(const QString& rest) {
  ScriptArguments::TimedRecognition heard;
  if (!ScriptArguments::timedRecognition(rest, heard)) return;
  Speech->listen(heard.keywords, heard.timeoutSeconds);
}

void Form1::ScriptRecognize(const QString& rest) {
  Speech->listen(ScriptArguments::recognitionWords(rest));
}

void Form1::ScriptExecute(const QString& argument) {
  // Clipboard text is not the user's own script: it never runs a program.
  if (Speech->speakingClipboardText()) return;
  KelPathManager paths;
  QString path;
  QString arguments;
  paths.GetPathAndArguments(argument, path, arguments);
  if (path.isEmpty()) return;
  // A document (anything that exists and is no program) opens in the desktop's program for it;
  // anything else is the user's command line, run as written.
  const QFileInfo target(path);
  if (target.exists() && !(target.isFile() && target.isExecutable())) {
    KelStartProgram::StartProgram(QStringLiteral("xdg-open"), {path}, false, false,
                                  KelStartProgram::Priority::Normal);
    return;
  }
  KelStartProgram::StartShellCommandLine(argument);
}

void Form1::ScriptOpen(const QString& argument) {
  // Clipboard text is not the user's own script: it never replaces the editor's text.
  if (Speech->speakingClipboardText()) return;
  KelPathManager paths;
  QString path;
  QString ignored;
  paths.GetPathAndArguments(argument, path, ignored);
  if (!paths.ExistPath(path)) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  file.close();
  const QString text = LineEnds::ToEditor(DocumentImport::DecodeTextFileBytes(bytes));

  Text1->setText(QString());
  Text1->setBufferSize(static_cast<int>(text.size()) + kOpenedTextSpare);
  Text1->setText(text);
  document_.setScriptDocument(path);  // its sounds are looked up beside it

  Speech->speakInstead(Text1->text());
}
