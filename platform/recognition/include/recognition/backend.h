// What lies under the recognizers: a backend lists recognition engines and audio inputs as tokens
// and makes an engine that listens to one input. The real backend is PocketSphinx on the audio
// layer's inputs; a fake backend serves exact tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace recognition {

// A recognizer or an audio input as the platform lists it.
struct Token {
  std::string id;
  std::string description;
};

// The committed and active part of a grammar, as an engine listens for it.
struct WordTransition {
  std::vector<std::string> words;  // one word sequence
  int destination = -1;            // index of the next state in the rule; -1 ends the rule
};

struct RuleGraph {
  std::string name;
  std::vector<std::vector<WordTransition>> states;  // state 0 is the rule's initial state
};

struct ListenFor {
  std::vector<RuleGraph> rules;
  bool dictation = false;
  bool empty() const { return rules.empty() && !dictation; }
};

// The words of the first path through an active rule that reads exactly `heard`, in the rule's own
// spelling; empty when no rule takes them.
std::vector<std::string> matchRules(const std::vector<RuleGraph>& rules,
                                    const std::vector<std::string>& heard);

class Engine {
 public:
  struct Events {
    // Called on the engine's own thread (the test's thread for the fake).
    std::function<void(const std::string& text, uint64_t streamPosition)> recognized;
    std::function<void(uint64_t streamPosition)> rejected;  // an utterance the grammar does not take
  };

  virtual ~Engine() = default;
  // Whether a word can be listened for (it is in the engine's vocabulary).
  virtual bool knowsWord(const std::string& word) = 0;
  virtual bool loadDictation() = 0;
  // Listens for what is given from now on; an empty ListenFor stops listening.
  virtual bool listen(const ListenFor& what) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::vector<Token> recognizers() = 0;
  virtual std::vector<Token> audioInputs() = 0;
  // nullptr when the engine or the input cannot be opened.
  virtual std::unique_ptr<Engine> createEngine(const Token& recognizer, const Token& audioInput,
                                               Engine::Events events) = 0;
};

// PocketSphinx with the models installed on this machine, listening to the audio layer's inputs.
Backend& systemBackend();

}  // namespace recognition
