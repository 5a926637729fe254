/*
 * A scripted engine for tests. Each FakeEngine records itself with its backend on construction as
 * the engine that hear() reaches, and listen() only stores what it is given. hear splits the
 * phrase at whitespace and checks it against the stored rules with matchRules. It then calls the
 * recognized or rejected event at once, on the caller's thread, with a stream position that grows
 * over the engine's whole life.
 */
#include <recognition/fake_backend.h>

#include <core/ascii.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace recognition {
namespace {

// Joins with single spaces, so {"open","file"} gives "open file"; no words give "".
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

}  // namespace

class FakeEngine : public Engine {
 public:
  FakeEngine(FakeBackend& backend, Token recognizer, Token input, Events events)
      : backend_(backend),
        recognizer_(std::move(recognizer)),
        input_(std::move(input)),
        events_(std::move(events)) {
    backend_.engine_ = this;
  }
  ~FakeEngine() override {
    // A newer engine may already have replaced this one as the backend's latest, so the pointer is
    // cleared only while it still names this engine.
    if (backend_.engine_ == this) backend_.engine_ = nullptr;
  }

  bool knowsWord(const std::string& word) override {
    // The word is lowercased before lookup, so "Open" and "OPEN" both hit an entry "open".
    return !backend_.unknownWords.count(core::asciiLowerCase(word));
  }
  bool loadDictation() override { return !backend_.failing.count("loadDictation"); }
  bool listen(const ListenFor& what) override {
    listening_ = what;
    return true;
  }

  bool hear(const std::string& phrase) {
    if (listening_.empty()) return false;
    // Rejected phrases advance the position too; for example "open file", 9 characters, adds
    // 28800.
    position_ += phrase.size() * kBytesPerCharacter;
    if (listening_.dictation) {
      // Dictation gets the phrase exactly as given, spacing included, without splitting it into
      // words.
      events_.recognized(phrase, position_);
      return true;
    }
    std::vector<std::string> words;
    std::istringstream in(phrase);
    for (std::string word; in >> word;) words.push_back(word);
    const std::vector<std::string> match = matchRules(listening_.rules, words);
    if (match.empty()) {
      events_.rejected(position_);
    } else {
      events_.recognized(joined(match), position_);
    }
    return true;
  }

  FakeBackend& backend_;
  Token recognizer_, input_;
  Events events_;
  ListenFor listening_;
  uint64_t position_ = 0;

 private:
  static constexpr uint64_t kBytesPerCharacter = 3200;  // 100 ms of 16 kHz 16-bit sound
};

FakeBackend::FakeBackend()
    : recognizerTokens{{"fake-recognizer", "Fake recognizer"}},
      audioInputTokens{{"fake-input", "Fake input"}} {}

FakeBackend::~FakeBackend() = default;

std::unique_ptr<Engine> FakeBackend::createEngine(const Token& recognizer, const Token& audioInput,
                                                  Engine::Events events) {
  if (failing.count("createEngine")) return nullptr;
  return std::make_unique<FakeEngine>(*this, recognizer, audioInput, std::move(events));
}

bool FakeBackend::hear(const std::string& phrase) {
  return engine_ && engine_->hear(phrase);
}

const Token& FakeBackend::engineRecognizer() const {
  // A static empty token lets callers always get a reference, even when no engine is alive.
  static const Token none;
  return engine_ ? engine_->recognizer_ : none;
}

const Token& FakeBackend::engineAudioInput() const {
  static const Token none;
  return engine_ ? engine_->input_ : none;
}

const ListenFor& FakeBackend::listening() const {
  static const ListenFor none;
  return engine_ ? engine_->listening_ : none;
}

}  // namespace recognition
