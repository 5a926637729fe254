// A backend for exact tests: the test lists the recognizers and inputs, says which words the
// engine knows, and makes the engine "hear" a phrase. What is heard reaches the context's signals
// through the event loop, as with the real engine.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "recognition/backend.h"

namespace recognition {

class FakeEngine;

class FakeBackend : public Backend {
 public:
  FakeBackend();
  ~FakeBackend() override;

  std::vector<Token> recognizerTokens;
  std::vector<Token> audioInputTokens;
  std::set<std::string> unknownWords;  // words the engine does not know (lower case)
  // "createEngine" and "loadDictation" fail when named here.
  std::set<std::string> failing;

  std::vector<Token> recognizers() override { return recognizerTokens; }
  std::vector<Token> audioInputs() override { return audioInputTokens; }
  std::unique_ptr<Engine> createEngine(const Token& recognizer, const Token& audioInput,
                                       Engine::Events events) override;

  // The engine made last hears the phrase: while it listens to dictation the phrase is recognised
  // as it stands; while it listens to rules a phrase that a rule reads is recognised in the rule's
  // words, any other is a false recognition. False when nothing listens.
  bool hear(const std::string& phrase);
  // The tokens the engine made last was made with; what it listens for now.
  const Token& engineRecognizer() const;
  const Token& engineAudioInput() const;
  const ListenFor& listening() const;
  bool engineAlive() const { return engine_ != nullptr; }

 private:
  friend class FakeEngine;
  FakeEngine* engine_ = nullptr;
};

}  // namespace recognition
