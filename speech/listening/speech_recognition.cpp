// Speech recognition: the keyword grammar that a script's "#RECOGNIZE" line waits on, dictation
// into the editor, and the choice of recognizer and audio input. Everything here runs on the UI
// thread; the context's events arrive there too.
#include <forms/dialogs.h>
#include <recognition/recognizer.h>

#include <QCoreApplication>

#include "dialogs/form_asr_options.h"
#include "listening/listening.h"
#include "settings/kel_app_ex.h"
#include "support/multi_lang.h"

namespace {

// The single top-level rule of a keyword wait; it is added and then activated under this same
// name.
const char* const kKeywordRuleName = "NomeRegola";
// A keyword entry that is never listened for: it makes false recognitions report as heard under
// this name instead.
const char* const kOtherWords = "OTHER_WORDS";

// One name per token, in the same order, so a chosen index addresses both the names and the
// tokens.
std::vector<QString> descriptions(const std::vector<recognition::Token>& tokens) {
  std::vector<QString> names;
  for (const recognition::Token& token : tokens) names.push_back(QString::fromStdString(token.description));
  return names;
}

}  // namespace

// The shared recognizer only lists devices; unless both lists are non-empty, nothing is recorded
// and recognition stays unavailable.
void Listening::ListRecognizerDevices() {
  recognition::SharedRecognizer shared(backend());
  const std::vector<recognition::Token> inputs = shared.audioInputs();
  const std::vector<recognition::Token> recognizers = shared.recognizers();
  if (inputs.empty() || recognizers.empty()) return;
  recognitionStatus_.devicesFound();
  audioInputNames_ = descriptions(inputs);
  recognizerNames_ = descriptions(recognizers);
}

bool Listening::createRecoContext() {
  recognition::InprocRecognizer recognizer(backend());
  const std::vector<recognition::Token> inputs = recognizer.audioInputs();
  const std::vector<recognition::Token> recognizers = recognizer.recognizers();
  if (inputs.empty() || recognizers.empty()) return false;
  // The remembered indexes are clamped before indexing, e.g. audio input 3 with two inputs left
  // becomes 1.
  recognitionStatus_.keepDevicesWithin(recognizers.size(), inputs.size());
  if (!recognizer.setAudioInput(inputs[static_cast<size_t>(recognitionStatus_.audioInputIndex())]))
    return false;
  if (!recognizer.setRecognizer(recognizers[static_cast<size_t>(recognitionStatus_.recognizerIndex())]))
    return false;
  context_ = recognizer.createRecoContext();
  if (!context_) return false;
  // The context is also the receiver, so these connections end when the context is destroyed.
  QObject::connect(context_.get(), &recognition::RecoContext::Recognition, context_.get(),
                   [this](const recognition::RecoResult& result) { ASR_Recognition(result); });
  QObject::connect(context_.get(), &recognition::RecoContext::FalseRecognition, context_.get(),
                   [this](const recognition::RecoResult& result) { ASR_FalseRecognition(result); });
  // A failure from here on releases the context; the earlier returns happen before context_ is
  // assigned.
  grammar_ = context_->createGrammar(0);
  if (!grammar_) {
    releaseRecoContext();
    return false;
  }
  return true;
}

void Listening::releaseRecoContext() {
  // The rule pointers and the grammar are cleared before the context they belong to is released,
  // so none is left pointing into it.
  keywordRuleStart_ = nullptr;
  keywordRule_ = nullptr;
  grammar_ = nullptr;  // goes with its context
  context_.reset();
}

// Listening cannot start: the script's line acts as a timeout, and the user learns why.
int32_t Listening::cannotListen(const QString& why) {
  host_.reportListeningProblem(MultiLang::TranslateText(QStringLiteral("Listening for keywords: ")) +
                               MultiLang::TranslateText(why));
  return 0;
}

// Returns 1 when keyword listening has started, 0 otherwise. A keyword wait that is already
// running or paused reuses its context; an off or dictating one gets a fresh context.
int32_t Listening::LoadKeywordGrammar(QStringList& keywords) {
  const QString kNoInput = QString::fromUtf8(MultiLang::Translatable("no audio input device"));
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
  // An undimensioned keyword array returns 0 without a message and keeps the context made above.
  if (!KelAppEx::IsArrayDimensioned(keywords)) return 0;

  recognitionStatus_.catchOtherWords(false);
  // The reset drops the previous wait's rules and OTHER_WORDS flag, and the resume undoes a pause
  // left on the context.
  grammar_->reset(0);
  context_->resume();
  const QString kNotStarted = QStringLiteral("the recognizer could not start");
  keywordRule_ = grammar_->rules().add(kKeywordRuleName, recognition::kSRATopLevel, 1);
  if (!keywordRule_) return fail(kNotStarted);
  keywordRuleStart_ = keywordRule_->initialState();

  for (const QString& entry : keywords) {
    // Entries are matched lower-cased and trimmed, so "  Yes " listens for "yes", which
    // ASR_Recognition reports back as "YES".
    const QString word = entry.toLower().trimmed();
    if (word.compare(QLatin1String(kOtherWords), Qt::CaseInsensitive) == 0) {
      recognitionStatus_.catchOtherWords(true);
      continue;
    }
    // An entry of blanks only has no word to listen for: like an empty entry it adds nothing,
    // rather than a path that needs no word.
    if (word.isEmpty()) continue;
    // One word the recognizer cannot add fails the whole load, so recognition is off, and the
    // message quotes the entry as written.
    if (!keywordRuleStart_->addWordTransition(nullptr, word.toStdString(), " ", recognition::kSGLexical, "",
                                              0, "", 1.0f)) {
      return fail(QStringLiteral("'%1' ").arg(entry.trimmed()) +
                  MultiLang::TranslateText(QStringLiteral("is not in the recognizer's dictionary")));
    }
  }

  // The status says listening only after both the commit and the activation succeed.
  if (!grammar_->rules().commit()) return fail(kNotStarted);
  if (!grammar_->cmdSetRuleState(kKeywordRuleName, recognition::kSGDSActive)) return fail(kNotStarted);
  recognitionStatus_.keywordsListening();
  return 1;
}

void Listening::StartDictation() {
  if (!recognitionStatus_.available()) return;
  // Any keyword wait is torn down first; if anything below fails, the status is left off, which
  // CheckASR_Click reads to clear the box.
  StopRecognition();
  if (!createRecoContext()) return;
  // The load's result is not checked; only the activation below decides.
  grammar_->dictationLoad("", recognition::kSLOStatic);
  if (!grammar_->dictationSetState(recognition::kSGDSActive)) {
    releaseRecoContext();  // no context is kept while recognition is off
    recognitionStatus_.stop();
    return;
  }
  recognitionStatus_.dictationListening();
}

void Listening::PauseRecognition() {
  // In keyword mode the whole context is paused, in dictation only dictation is deactivated;
  // either way the status becomes paused.
  if (recognitionStatus_.off()) return;  // nothing listens (a keyword wait that could not start)
  if (recognitionStatus_.dictation()) {
    if (grammar_) grammar_->dictationSetState(recognition::kSGDSInactive);
  } else if (context_) {
    context_->pause();
  }
  recognitionStatus_.pause();
}

void Listening::ResumeDictation() {
  // The status goes back to on whatever the mode is.
  if (grammar_) grammar_->dictationSetState(recognition::kSGDSActive);
  recognitionStatus_.resume();
}

bool Listening::dictationListening() const {
  // The dictation flag outlives recognition, so the state is checked as well.
  return recognitionStatus_.dictation() && recognitionStatus_.listening();
}

bool Listening::dictationPaused() const {
  return recognitionStatus_.dictation() && recognitionStatus_.paused();
}

// The tick's pause and resume of a keyword wait: the context only, the status stays listening.
void Listening::PauseKeywordContext() {
  if (context_) context_->pause();
}

void Listening::ResumeKeywordContext() {
  if (context_) context_->resume();
}

void Listening::StopRecognition() {
  // Only a running keyword wait is paused and drained; the pause stops new results while the
  // queued ones reach the host before the context is released.
  if (recognitionStatus_.listening() && !recognitionStatus_.dictation()) {
    PauseRecognition();
    // A keyword heard just before the pause may still be waiting in the queue.
    QCoreApplication::processEvents();
  }
  recognitionStatus_.stop();
  releaseRecoContext();
}

void Listening::ASR_FalseRecognition(const recognition::RecoResult&) {
  // Reports false recognitions only when the last keyword list held OTHER_WORDS.
  if (recognitionStatus_.catchesOtherWords()) host_.keywordHeard(QString::fromLatin1(kOtherWords));
}

void Listening::ASR_Recognition(const recognition::RecoResult& result) {
  const QString phrase = QString::fromStdString(result.text);
  // Keywords are reported upper-cased, matching the upper-case keyword names; dictated text goes
  // unchanged.
  if (!recognitionStatus_.dictation()) {
    host_.keywordHeard(phrase.toUpper());
    return;
  }
  host_.phraseDictated(phrase);
}

void Listening::GetASROptions(std::vector<QString>& Out_ASREngines, int16_t& Out_ASREngineIndex,
                              std::vector<QString>& Out_ASRAudioDevices,
                              int16_t& Out_ASRAudioDeviceIndex) const {
  // The indexes are reported as chosen; they are clamped only when the next context is created.
  Out_ASREngines = recognizerNames_;
  Out_ASREngineIndex = recognitionStatus_.recognizerIndex();
  Out_ASRAudioDevices = audioInputNames_;
  Out_ASRAudioDeviceIndex = recognitionStatus_.audioInputIndex();
}

void Listening::SetASROptions(int16_t In_ASREngineIndex, int16_t In_ASRAudioDeviceIndex) {
  // No range check here: createRecoContext clamps the indexes on its next run.
  recognitionStatus_.chooseDevices(In_ASREngineIndex, In_ASRAudioDeviceIndex);
}

void Listening::CheckASR_Click() {
  // A value of 1 means the box was just checked.
  if (CheckASR->value() == 1) {
    StartDictation();
    if (recognitionStatus_.off()) CheckASR->setValue(0);  // runs this handler again, which stops
  } else {
    StopRecognition();
  }
}

void Listening::menuASROptions_Click() {
  // Recognition is stopped before the dialog, so the new choices apply when the next context is
  // created.
  StopRecognition();
  CheckASR->setValue(0);
  FormASROptions dialog({[this](std::vector<QString>& names, int16_t& index, std::vector<QString>& inputs,
                                int16_t& inputIndex) { GetASROptions(names, index, inputs, inputIndex); },
                         [this](int16_t index, int16_t inputIndex) { SetASROptions(index, inputIndex); }});
  dialog.ShowModalOver(window_);
}

recognition::Backend& Listening::backend() {
  // Uses the system backend on first use unless one is already set.
  if (!backend_) backend_ = &recognition::systemBackend();
  return *backend_;
}
