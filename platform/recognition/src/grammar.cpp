/*
 * Grammars collect word transitions per rule state as they are added, and nothing reaches the
 * engine until commit copies the top-level rules into the grammar's committed list. Rule activity
 * is a set of names kept in step with that list; dictation is a loaded flag plus an active flag.
 * Every change that can alter what is heard ends in RecoContext::refresh, which merges all
 * grammars of the context for the engine.
 */
#include <recognition/grammar.h>
#include <recognition/reco_context.h>

namespace recognition {
namespace {

// Runs of separators, and leading or trailing ones, give no empty words; for example "  open
// file " split at " " gives {"open","file"}.
std::vector<std::string> splitWords(const std::string& text, const std::string& separators) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (separators.find(c) != std::string::npos) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

bool GrammarState::addWordTransition(GrammarState* destination, const std::string& words,
                                     const std::string& separators, int type, const std::string&, int,
                                     const std::string&, float) {
  if (type != kSGLexical) return false;
  // The destination is stored as an index into this rule's states, so it must belong to the same
  // rule.
  if (destination && &destination->rule_ != &rule_) return false;
  WordTransition transition;
  transition.words = splitWords(words, separators.empty() ? std::string(" ") : separators);
  if (transition.words.empty()) return false;
  Engine& engine = *rule_.grammar_.context_.engine_;
  // Every word is checked before anything is stored, so a failing call leaves the state's
  // transitions unchanged.
  for (const std::string& word : transition.words) {
    if (!engine.knowsWord(word)) return false;
  }
  transition.destination = destination ? destination->index_ : -1;
  rule_.transitions_[index_].push_back(std::move(transition));
  return true;
}

GrammarRule::GrammarRule(RecoGrammar& grammar, std::string name, int attributes, int id)
    : grammar_(grammar), name_(std::move(name)), attributes_(attributes), id_(id) {
  addState();
}

GrammarState* GrammarRule::addState() {
  const int index = static_cast<int>(states_.size());
  states_.push_back(std::unique_ptr<GrammarState>(new GrammarState(*this, index)));
  // transitions_ grows together with states_, so each state index has its own transition list.
  transitions_.emplace_back();
  return states_.back().get();
}

GrammarRule* GrammarRules::add(const std::string& name, int attributes, int id) {
  if (name.empty() || findRule(name)) return nullptr;
  rules_.push_back(std::unique_ptr<GrammarRule>(new GrammarRule(grammar_, name, attributes, id)));
  return rules_.back().get();
}

GrammarRule* GrammarRules::findRule(const std::string& name) const {
  for (const auto& rule : rules_) {
    if (rule->name() == name) return rule.get();
  }
  return nullptr;
}

bool GrammarRules::commit() {
  grammar_.committed_.clear();
  for (const auto& rule : rules_) {
    // The transitions are copied, so words added after this commit are not heard until the next
    // one. Rules without kSRATopLevel stay out and so can never be set active.
    if (rule->attributes() & kSRATopLevel) grammar_.committed_.push_back({rule->name(), rule->transitions_});
  }
  // Active names that no longer match a committed rule are dropped.
  std::erase_if(grammar_.active_, [this](const std::string& name) {
    for (const RuleGraph& rule : grammar_.committed_) {
      if (rule.name == name) return false;
    }
    return true;
  });
  return grammar_.context_.refresh();
}

RecoGrammar::RecoGrammar(RecoContext& context, int64_t id) : context_(context), id_(id), rules_(*this) {}

RecoGrammar::~RecoGrammar() = default;

bool RecoGrammar::reset(int) {
  // Destroys every rule and state object, so pointers returned earlier by add, findRule,
  // initialState or addState must not be used afterwards.
  rules_.rules_.clear();
  committed_.clear();
  active_.clear();
  dictationLoaded_ = dictationActive_ = false;
  return context_.refresh();
}

bool RecoGrammar::cmdSetRuleState(const std::string& name, int state) {
  bool committed = false;
  for (const RuleGraph& rule : committed_) committed = committed || rule.name == name;
  if (!committed || (state != kSGDSActive && state != kSGDSInactive)) return false;
  if (state == kSGDSActive) {
    active_.insert(name);
  } else {
    active_.erase(name);
  }
  return context_.refresh();
}

bool RecoGrammar::dictationLoad(const std::string&, int) {
  // Loading alone does not change what the engine hears, so there is no refresh here;
  // dictationSetState does it.
  if (!context_.engine_->loadDictation()) return false;
  dictationLoaded_ = true;
  return true;
}

bool RecoGrammar::dictationSetState(int state) {
  if (!dictationLoaded_ || (state != kSGDSActive && state != kSGDSInactive)) return false;
  dictationActive_ = state == kSGDSActive;
  return context_.refresh();
}

ListenFor RecoGrammar::listenFor() const {
  ListenFor what;
  for (const RuleGraph& rule : committed_) {
    if (active_.count(rule.name)) what.rules.push_back(rule);
  }
  what.dictation = dictationActive_;
  return what;
}

}  // namespace recognition
