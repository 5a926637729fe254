/*
 * Chooses the engine and audio input for new contexts. A choice is kept only if the backend lists
 * its id when it is set; with no choice, the first listed token is used. Each context gets its own
 * engine, built with that context's event callbacks.
 */
#include <recognition/recognizer.h>

namespace recognition {
namespace {

// Only ids are compared; descriptions may differ.
bool listed(const std::vector<Token>& tokens, const Token& token) {
  for (const Token& t : tokens) {
    if (t.id == token.id) return true;
  }
  return false;
}

}  // namespace

bool InprocRecognizer::setAudioInput(const Token& input) {
  if (!listed(backend_.audioInputs(), input)) return false;
  audioInput_ = input;
  return true;
}

bool InprocRecognizer::setRecognizer(const Token& recognizer) {
  if (!listed(backend_.recognizers(), recognizer)) return false;
  recognizer_ = recognizer;
  return true;
}

std::unique_ptr<RecoContext> InprocRecognizer::createRecoContext() {
  Token input, recognizer;
  if (audioInput_) {
    input = *audioInput_;
  } else if (const auto inputs = backend_.audioInputs(); !inputs.empty()) {
    input = inputs.front();
  } else {
    return nullptr;
  }
  if (recognizer_) {
    recognizer = *recognizer_;
  } else if (const auto recognizers = backend_.recognizers(); !recognizers.empty()) {
    recognizer = recognizers.front();
  } else {
    return nullptr;
  }
  std::unique_ptr<RecoContext> context(new RecoContext);
  context->engine_ = backend_.createEngine(recognizer, input, context->events());
  if (!context->engine_) return nullptr;
  return context;
}

}  // namespace recognition
