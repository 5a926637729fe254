// The recognizers: the shared one lists what the machine offers; the in-process one listens with
// a chosen engine on a chosen audio input through the contexts it creates.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "recognition/backend.h"
#include "recognition/reco_context.h"

namespace recognition {

class SharedRecognizer {
 public:
  explicit SharedRecognizer(Backend& backend = systemBackend()) : backend_(backend) {}
  std::vector<Token> audioInputs() { return backend_.audioInputs(); }
  std::vector<Token> recognizers() { return backend_.recognizers(); }

 private:
  Backend& backend_;
};

class InprocRecognizer {
 public:
  explicit InprocRecognizer(Backend& backend = systemBackend()) : backend_(backend) {}
  std::vector<Token> audioInputs() { return backend_.audioInputs(); }
  std::vector<Token> recognizers() { return backend_.recognizers(); }
  // Until set, the first input and the first recognizer listed are used.
  bool setAudioInput(const Token& input);
  bool setRecognizer(const Token& recognizer);
  // nullptr when the engine or the input cannot be opened, or none is listed.
  std::unique_ptr<RecoContext> createRecoContext();

 private:
  Backend& backend_;
  std::optional<Token> audioInput_;
  std::optional<Token> recognizer_;
};

}  // namespace recognition
