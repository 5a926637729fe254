// Speech recognition of the main window: the keyword grammar that a script's "#RECOGNIZE" line
// waits on, dictation into the editor, and the choice of recognizer and audio input. Everything
// here runs on the UI thread; the context's events arrive there too.
#include <forms/dialogs.h>
#include <recognition/recognizer.h>

#include <QCoreApplication>

#include "form_asr_options.h"
#include "kel_app_ex.h"
#include "multi_lang.h"
#include "shell/form1.h"

namespace {

// The keyword rule is added and later activated under this name, so both calls must use the same
// string.
const char* const kKeywordRuleName = "NomeRegola";
// A keyword entry equal to this, in any case, adds no word: it makes false recognitions count, and
// they are reported to the speech controller under this same name.
const char* const kOtherWords = "OTHER_WORDS";

// Keeps the tokens' order, so a stored recognizer or input index picks the same entry in the name
// list as in the token list.
std::vector<QString> descriptions(const std::vector<recognition::Token>& tokens) {
  std::vector<QString> names;
  for (const recognition::Token& token : tokens) names.push_back(QString::fromStdString(token.description));
  return names;
}

}  // namespace

// Lists devices through a shared recognizer and falls back to the system backend on first use.
// Only when both lists have entries are the names stored and the devices marked as found;
// otherwise the earlier names and status stay as they are.
void Form1::ListRecognizerDevices() {
  if (!RecognitionBackend) RecognitionBackend = &recognition::systemBackend();
  recognition::SharedRecognizer shared(*RecognitionBackend);
  const std::vector<recognition::Token> inputs = shared.audioInputs();
  const std::vector<recognition::Token> recognizers = shared.recognizers();
  if (inputs.empty() || recognizers.empty()) return;
  recognitionStatus_.devicesFound();
  AudioInputNames = descriptions(inputs);
  RecognizerNames = descriptions(recognizers);
}

// Builds an in-process recognizer on the chosen input and recognizer, whose stored indices are
// first kept within the two list sizes so that they can index the lists. A grammar that cannot be
// made releases the new context, so no context is kept without a grammar.
bool Form1::createRecoContext() {
  if (!RecognitionBackend) RecognitionBackend = &recognition::systemBackend();
  recognition::InprocRecognizer recognizer(*RecognitionBackend);
  const std::vector<recognition::Token> inputs = recognizer.audioInputs();
  const std::vector<recognition::Token> recognizers = recognizer.recognizers();
  if (inputs.empty() || recognizers.empty()) return false;
  recognitionStatus_.keepDevicesWithin(recognizers.size(), inputs.size());
  if (!recognizer.setAudioInput(inputs[static_cast<size_t>(recognitionStatus_.audioInputIndex())]))
    return false;
  if (!recognizer.setRecognizer(recognizers[static_cast<size_t>(recognitionStatus_.recognizerIndex())]))
    return false;
  ASR = recognizer.createRecoContext();
  if (!ASR) return false;
  // Both connections use this window as their context, so they end when either object is
  // destroyed.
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
  // The rule pointers belong to the grammar, and the grammar to the context, so they are cleared
  // first.
  KeywordRuleStart = nullptr;
  KeywordRule = nullptr;
  RecoGrammar = nullptr;  // goes with its context
  ASR.reset();
}

// Listening cannot start: the script's line acts as a timeout, and the user learns why.
int32_t Form1::cannotListen(const QString& why) {
  // Returns 0, which LoadKeywordGrammar hands back as a wait that could not start.
  ReportScriptProblem(MultiLang::TranslateText(QStringLiteral("Listening for keywords: ")) +
                      MultiLang::TranslateText(why));
  return 0;
}

// Returns 1 when listening for the keywords and 0 otherwise. An existing keyword context is
// reused; a new one is made when recognition is off or in dictation. Example: {"Yes", "
// other_words ", "  "} gives a rule with the single word "yes" and turns on the catching of other
// words.
int32_t Form1::LoadKeywordGrammar(QStringList& keywords) {
  const QString kNoInput = QStringLiteral("no audio input device");
  if (!recognitionStatus_.available()) return cannotListen(kNoInput);

  // A failure while the keyword grammar is built leaves recognition off.
  const auto fail = [this](const QString& why) {
    releaseRecoContext();
    recognitionStatus_.stop();
    return cannotListen(why);
  };

  if (recognitionStatus_.off() || recognitionStatus_.dictation()) {
    releaseRecoContext();
    if (!createRecoContext()) return fail(kNoInput);
  }
  // A keyword array that is not dimensioned returns 0 with no message and leaves any new context
  // in place.
  if (!KelAppEx::IsArrayDimensioned(keywords)) return 0;

  // Reset on every load, so one script's choice of catching other words does not carry over to the
  // next.
  recognitionStatus_.catchOtherWords(false);
  RecoGrammar->reset(0);
  // The context may have been paused by an earlier wait or by the tick.
  ASR->resume();
  const QString kNotStarted = QStringLiteral("the recognizer could not start");
  KeywordRule = RecoGrammar->rules().add(kKeywordRuleName, recognition::kSRATopLevel, 1);
  if (!KeywordRule) return fail(kNotStarted);
  KeywordRuleStart = KeywordRule->initialState();

  for (const QString& entry : keywords) {
    // Words are lowered before they are added, and ASR_Recognition upper-cases what is heard, so
    // the script compares against upper case whatever case the keywords were given in.
    const QString word = entry.toLower().trimmed();
    if (word.compare(QLatin1String(kOtherWords), Qt::CaseInsensitive) == 0) {
      recognitionStatus_.catchOtherWords(true);
      continue;
    }
    // An entry of blanks only has no word to listen for: like an empty entry it adds nothing,
    // rather than a path that needs no word.
    if (word.isEmpty()) continue;
    // One word the recognizer cannot add fails the whole load, and the message quotes the entry as
    // written.
    if (!KeywordRuleStart->addWordTransition(nullptr, word.toStdString(), " ", recognition::kSGLexical, "", 0,
                                             "", 1.0f)) {
      return fail(QStringLiteral("'%1' ").arg(entry.trimmed()) +
                  MultiLang::TranslateText(QStringLiteral("is not in the recognizer's dictionary")));
    }
  }

  // The rules must be committed and then activated by name before the status says keywords are
  // listening.
  if (!RecoGrammar->rules().commit()) return fail(kNotStarted);
  if (!RecoGrammar->cmdSetRuleState(kKeywordRuleName, recognition::kSGDSActive)) return fail(kNotStarted);
  recognitionStatus_.keywordsListening();
  return 1;
}

void Form1::StartDictation() {
  if (!recognitionStatus_.available()) return;
  // Ends any keyword wait and drops its context, so dictation always starts on a fresh context.
  StopRecognition();
  if (!createRecoContext()) return;
  RecoGrammar->dictationLoad("", recognition::kSLOStatic);
  if (!RecoGrammar->dictationSetState(recognition::kSGDSActive)) {
    releaseRecoContext();  // no context is kept while recognition is off
    recognitionStatus_.stop();
    return;
  }
  recognitionStatus_.dictationListening();
}

void Form1::PauseRecognition() {
  if (recognitionStatus_.off()) return;  // nothing listens (a keyword wait that could not start)
  // Dictation is paused by deactivating its grammar, a keyword wait by pausing the context.
  if (recognitionStatus_.dictation()) {
    if (RecoGrammar) RecoGrammar->dictationSetState(recognition::kSGDSInactive);
  } else if (ASR) {
    ASR->pause();
  }
  recognitionStatus_.pause();
}

void Form1::ResumeDictation() {
  // This does not check the status, so the caller must only resume a paused dictation.
  if (RecoGrammar) RecoGrammar->dictationSetState(recognition::kSGDSActive);
  recognitionStatus_.resume();
}

bool Form1::dictationListening() const {
  return recognitionStatus_.dictation() && recognitionStatus_.listening();
}

bool Form1::dictationPaused() const {
  return recognitionStatus_.dictation() && recognitionStatus_.paused();
}

// The tick's pause and resume of a keyword wait: the context only, the status stays listening.
void Form1::PauseKeywordContext() {
  if (ASR) ASR->pause();
}

void Form1::ResumeKeywordContext() {
  if (ASR) ASR->resume();
}

void Form1::StopRecognition() {
  if (recognitionStatus_.listening() && !recognitionStatus_.dictation()) {
    PauseRecognition();
    // A keyword heard just before the pause may still be waiting in the queue.
    QCoreApplication::processEvents();
  }
  recognitionStatus_.stop();
  releaseRecoContext();
}

void Form1::ASR_FalseRecognition(const recognition::RecoResult&) {
  // Reported only when the keyword list contained the other-words entry.
  if (recognitionStatus_.catchesOtherWords()) Speech->heard(QString::fromLatin1(kOtherWords));
}

void Form1::ASR_Recognition(const recognition::RecoResult& result) {
  const QString phrase = QString::fromStdString(result.text);
  if (!recognitionStatus_.dictation()) {
    Speech->heard(phrase.toUpper());
    return;
  }
  appendDictatedPhrase(phrase);
}

void Form1::appendDictatedPhrase(const QString& phrase) {
  // With last line "hello", dictated text goes on after a space, or after a line break for the
  // chat bot; after "hello " it follows with no space, and after an empty last line it follows
  // with no separator in either mode.
  const QString lastLine = Text1->GetLine(Text1->LineCount() - 1);
  const QString chatBotSeparator = lastLine.isEmpty() ? QString() : QStringLiteral("\r\n");
  const QString plainSeparator =
      lastLine.isEmpty() || lastLine.endsWith(QLatin1Char(' ')) ? QString() : QStringLiteral(" ");

  if (CheckIA->enabled() && CheckIA->value() == 1) {
    Text1->setText(Text1->text() + chatBotSeparator + phrase);
    // The answer is queued only if the controller is Idle after the stop; otherwise the phrase
    // stays in the editor unanswered.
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
  Out_ASREngineIndex = recognitionStatus_.recognizerIndex();
  Out_ASRAudioDevices = AudioInputNames;
  Out_ASRAudioDeviceIndex = recognitionStatus_.audioInputIndex();
}

void Form1::SetASROptions(int16_t In_ASREngineIndex, int16_t In_ASRAudioDeviceIndex) {
  // Only records the choice: it takes effect at the next createRecoContext.
  recognitionStatus_.chooseDevices(In_ASREngineIndex, In_ASRAudioDeviceIndex);
}

void Form1::CheckASR_Click() {
  if (CheckASR->value() == 1) {
    StartDictation();
    if (recognitionStatus_.off()) CheckASR->setValue(0);  // runs this handler again, which stops
  } else {
    StopRecognition();
  }
}

void Form1::menuASROptions_Click() {
  // Recognition is stopped and the box unchecked before the dialog, and dictation is not restarted
  // afterwards, so the new devices are used when the user checks the box again.
  StopRecognition();
  CheckASR->setValue(0);
  FormASROptions dialog({[this](std::vector<QString>& names, int16_t& index, std::vector<QString>& inputs,
                                int16_t& inputIndex) { GetASROptions(names, index, inputs, inputIndex); },
                         [this](int16_t index, int16_t inputIndex) { SetASROptions(index, inputIndex); }});
  dialog.ShowModalOver(*this);
}
