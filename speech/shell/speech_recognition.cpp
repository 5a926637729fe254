// Speech recognition of the main window: the keyword grammar that a script's "#RECOGNIZE" line
// waits on, dictation into the editor, and the choice of recognizer and audio input. Everything
// here runs on the UI thread; the context's events arrive there too.
#include <forms/dialogs.h>
#include <recognition/recognizer.h>

#include <QCoreApplication>
#include <algorithm>

#include "form_asr_options.h"
#include "kel_app_ex.h"
#include "multi_lang.h"
#include "shell/form1.h"

namespace {

const char* const kKeywordRuleName = "NomeRegola";
const char* const kOtherWords = "OTHER_WORDS";

// A remembered index that no longer names an entry (a device went away, a hand-edited settings
// file) falls back to the nearest one that does.
int16_t clampedIndex(int16_t index, size_t count) {
  return static_cast<int16_t>(std::clamp<int>(index, 0, static_cast<int>(count) - 1));
}

std::vector<QString> descriptions(const std::vector<recognition::Token>& tokens) {
  std::vector<QString> names;
  for (const recognition::Token& token : tokens) names.push_back(QString::fromStdString(token.description));
  return names;
}

}  // namespace

void Form1::ListRecognizerDevices() {
  if (!RecognitionBackend) RecognitionBackend = &recognition::systemBackend();
  recognition::SharedRecognizer shared(*RecognitionBackend);
  const std::vector<recognition::Token> inputs = shared.audioInputs();
  const std::vector<recognition::Token> recognizers = shared.recognizers();
  if (inputs.empty() || recognizers.empty()) return;
  Speech->recognition().RecognitionAvailable = true;
  AudioInputNames = descriptions(inputs);
  RecognizerNames = descriptions(recognizers);
}

bool Form1::createRecoContext() {
  if (!RecognitionBackend) RecognitionBackend = &recognition::systemBackend();
  recognition::InprocRecognizer recognizer(*RecognitionBackend);
  const std::vector<recognition::Token> inputs = recognizer.audioInputs();
  const std::vector<recognition::Token> recognizers = recognizer.recognizers();
  if (inputs.empty() || recognizers.empty()) return false;
  Speech->recognition().AudioInputIndex = clampedIndex(Speech->recognition().AudioInputIndex, inputs.size());
  Speech->recognition().RecognizerIndex =
      clampedIndex(Speech->recognition().RecognizerIndex, recognizers.size());
  if (!recognizer.setAudioInput(inputs[static_cast<size_t>(Speech->recognition().AudioInputIndex)]))
    return false;
  if (!recognizer.setRecognizer(recognizers[static_cast<size_t>(Speech->recognition().RecognizerIndex)]))
    return false;
  ASR = recognizer.createRecoContext();
  if (!ASR) return false;
  QObject::connect(ASR.get(), &recognition::RecoContext::Recognition, this,
                   [this](const recognition::RecoResult& result) { ASR_Recognition(result); });
  QObject::connect(ASR.get(), &recognition::RecoContext::FalseRecognition, this,
                   [this](const recognition::RecoResult& result) { ASR_FalseRecognition(result); });
  RecoGrammar = ASR->createGrammar(0);
  if (!RecoGrammar) {
    releaseRecoContext();
    return false;
  }
  return true;
}

void Form1::releaseRecoContext() {
  KeywordRuleStart = nullptr;
  KeywordRule = nullptr;
  RecoGrammar = nullptr;  // goes with its context
  ASR.reset();
}

int32_t Form1::LoadKeywordGrammar(QStringList& keywords) {
  if (!Speech->recognition().RecognitionAvailable) {
    if (!Speech->recognition().KeywordMessageShown) {
      forms::msgBox(MultiLang::TranslateText(QStringLiteral(
                        "On Windows 2000 or previous, you must install MS-SAPI5.1 Recognition Engine to use "
                        "Recognition's KeyWords.")),
                    forms::kMbIconExclamation);
      Speech->recognition().KeywordMessageShown = true;
    }
    return 0;
  }

  // A failure while the keyword grammar is built leaves recognition off.
  const auto fail = [this] {
    releaseRecoContext();
    Speech->recognition().RecognitionState = 0;
    return 0;
  };

  if (Speech->recognition().RecognitionState == 0 || Speech->recognition().DictationMode != 0) {
    releaseRecoContext();
    if (!createRecoContext()) return fail();
  }
  if (!KelAppEx::IsArrayDimensioned(keywords)) return 0;

  Speech->recognition().CatchOtherWords = 0;
  RecoGrammar->reset(0);
  ASR->resume();
  KeywordRule = RecoGrammar->rules().add(kKeywordRuleName, recognition::kSRATopLevel, 1);
  if (!KeywordRule) return fail();
  KeywordRuleStart = KeywordRule->initialState();

  for (const QString& entry : keywords) {
    const QString word = entry.toLower().trimmed();
    if (word.compare(QLatin1String(kOtherWords), Qt::CaseInsensitive) == 0) {
      Speech->recognition().CatchOtherWords = 1;
      continue;
    }
    // An entry of blanks only has no word to listen for: like an empty entry it adds nothing,
    // rather than a path that needs no word.
    if (word.isEmpty()) continue;
    if (!KeywordRuleStart->addWordTransition(nullptr, word.toStdString(), " ", recognition::kSGLexical, "", 0,
                                             "", 1.0f)) {
      return fail();
    }
  }

  if (!RecoGrammar->rules().commit()) return fail();
  if (!RecoGrammar->cmdSetRuleState(kKeywordRuleName, recognition::kSGDSActive)) return fail();
  Speech->recognition().DictationMode = 0;
  Speech->recognition().RecognitionState = 1;
  return 1;
}

void Form1::StartDictation() {
  if (!Speech->recognition().RecognitionAvailable) return;
  StopRecognition();
  if (!createRecoContext()) return;
  RecoGrammar->dictationLoad("", recognition::kSLOStatic);
  if (!RecoGrammar->dictationSetState(recognition::kSGDSActive)) {
    releaseRecoContext();  // no context is kept while recognition is off
    Speech->recognition().RecognitionState = 0;
    return;
  }
  Speech->recognition().DictationMode = 1;
  Speech->recognition().RecognitionState = 1;
}

void Form1::PauseRecognition() {
  if (Speech->recognition().DictationMode != 0) {
    if (RecoGrammar) RecoGrammar->dictationSetState(recognition::kSGDSInactive);
  } else if (ASR) {
    ASR->pause();
  }
  Speech->recognition().RecognitionState = 2;
}

void Form1::ResumeDictation() {
  if (RecoGrammar) RecoGrammar->dictationSetState(recognition::kSGDSActive);
  Speech->recognition().RecognitionState = 1;
}

// The tick's pause and resume of a keyword wait: the context only, RecognitionState stays 1.
void Form1::PauseKeywordContext() {
  if (ASR) ASR->pause();
}

void Form1::ResumeKeywordContext() {
  if (ASR) ASR->resume();
}

void Form1::StopRecognition() {
  if (Speech->recognition().RecognitionState == 1 && Speech->recognition().DictationMode == 0) {
    PauseRecognition();
    // A keyword heard just before the pause may still be waiting in the queue.
    QCoreApplication::processEvents();
  }
  Speech->recognition().RecognitionState = 0;
  releaseRecoContext();
}

void Form1::ASR_FalseRecognition(const recognition::RecoResult&) {
  if (Speech->recognition().CatchOtherWords == 1)
    Speech->recognition().RecognizedText = QString::fromLatin1(kOtherWords);
}

void Form1::ASR_Recognition(const recognition::RecoResult& result) {
  const QString phrase = QString::fromStdString(result.text);
  if (Speech->recognition().DictationMode == 0) {
    Speech->recognition().RecognizedText = phrase.toUpper();
    return;
  }
  appendDictatedPhrase(phrase);
}

void Form1::appendDictatedPhrase(const QString& phrase) {
  const QString lastLine = Text1->GetLine(Text1->LineCount() - 1);
  const QString chatBotSeparator = lastLine.isEmpty() ? QString() : QStringLiteral("\r\n");
  const QString plainSeparator =
      lastLine.isEmpty() || lastLine.endsWith(QLatin1Char(' ')) ? QString() : QStringLiteral(" ");

  if (CheckIA->enabled() && CheckIA->value() == 1) {
    Text1->setText(Text1->text() + chatBotSeparator + phrase);
    if (Speech->state() == State::Speaking) {
      Speech->stop();
    }
    if (Speech->state() == State::Idle) {
      Speech->speak(ChatBotAnswer(phrase));  // the next regular tick speaks it
    }
  } else {
    Text1->setText(Text1->text() + plainSeparator + phrase);
  }
  Text1->setSelStart(Text1->Length());
}

void Form1::GetASROptions(std::vector<QString>& Out_ASREngines, int16_t& Out_ASREngineIndex,
                          std::vector<QString>& Out_ASRAudioDevices, int16_t& Out_ASRAudioDeviceIndex) {
  Out_ASREngines = RecognizerNames;
  Out_ASREngineIndex = Speech->recognition().RecognizerIndex;
  Out_ASRAudioDevices = AudioInputNames;
  Out_ASRAudioDeviceIndex = Speech->recognition().AudioInputIndex;
}

void Form1::SetASROptions(int16_t In_ASREngineIndex, int16_t In_ASRAudioDeviceIndex) {
  Speech->recognition().RecognizerIndex = In_ASREngineIndex;
  Speech->recognition().AudioInputIndex = In_ASRAudioDeviceIndex;
}

void Form1::CheckASR_Click() {
  if (CheckASR->value() == 1) {
    StartDictation();
    if (Speech->recognition().RecognitionState == 0)
      CheckASR->setValue(0);  // runs this handler again, which stops
  } else {
    StopRecognition();
  }
}

void Form1::menuASROptions_Click() {
  StopRecognition();
  CheckASR->setValue(0);
  FormASROptions dialog({[this](std::vector<QString>& names, int16_t& index, std::vector<QString>& inputs,
                                int16_t& inputIndex) { GetASROptions(names, index, inputs, inputIndex); },
                         [this](int16_t index, int16_t inputIndex) { SetASROptions(index, inputIndex); }});
  dialog.ShowModalOver(*this);
}
