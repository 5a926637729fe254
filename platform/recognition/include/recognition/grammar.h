// Grammars of a recognition context: command rules built from word transitions between states,
// and the dictation grammar. A rule is heard only after the rules are committed and the rule is
// set active; dictation only after it is loaded and set active.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "recognition/backend.h"

namespace recognition {

inline constexpr int kSRATopLevel = 1;  // rule attribute: the rule can be heard on its own
inline constexpr int kSGLexical = 1;    // word transition type: plain words
inline constexpr int kSGDSInactive = 0;
inline constexpr int kSGDSActive = 1;
inline constexpr int kSLOStatic = 0;  // dictation load option

class GrammarRule;
class GrammarRules;
class RecoContext;
class RecoGrammar;

class GrammarState {
 public:
  // Adds a path that reads `words` (split at any of `separators`) and goes on to `destination`, a
  // state of the same rule, or ends the rule when destination is nullptr. Fails when a word is
  // not in the engine's vocabulary, when no word is given, or when the type is not kSGLexical.
  // The property arguments and the weight are accepted and not used.
  bool addWordTransition(GrammarState* destination, const std::string& words, const std::string& separators,
                         int type, const std::string& propertyName, int propertyId,
                         const std::string& propertyValue, float weight);

 private:
  friend class GrammarRule;
  GrammarState(GrammarRule& rule, int index) : rule_(rule), index_(index) {}
  GrammarRule& rule_;
  int index_;
};

class GrammarRule {
 public:
  const std::string& name() const { return name_; }
  int id() const { return id_; }
  int attributes() const { return attributes_; }
  GrammarState* initialState() { return states_.front().get(); }
  GrammarState* addState();

 private:
  friend class GrammarRules;
  friend class GrammarState;
  GrammarRule(RecoGrammar& grammar, std::string name, int attributes, int id);
  RecoGrammar& grammar_;
  std::string name_;
  int attributes_;
  int id_;
  std::vector<std::unique_ptr<GrammarState>> states_;
  std::vector<std::vector<WordTransition>> transitions_;  // by state index
};

class GrammarRules {
 public:
  // nullptr when a rule of that name exists already or the name is empty.
  GrammarRule* add(const std::string& name, int attributes, int id);
  GrammarRule* findRule(const std::string& name) const;
  int count() const { return static_cast<int>(rules_.size()); }
  // Makes the rules as they stand now the ones that can be heard.
  bool commit();

 private:
  friend class RecoGrammar;
  explicit GrammarRules(RecoGrammar& grammar) : grammar_(grammar) {}
  RecoGrammar& grammar_;
  std::vector<std::unique_ptr<GrammarRule>> rules_;
};

class RecoGrammar {
 public:
  ~RecoGrammar();
  int64_t id() const { return id_; }
  GrammarRules& rules() { return rules_; }
  // Drops every rule (committed ones too) and the dictation; the language is not used.
  bool reset(int languageId);
  // Sets a committed top-level rule active (kSGDSActive) or inactive.
  bool cmdSetRuleState(const std::string& name, int state);
  bool dictationLoad(const std::string& topic, int option);
  // Fails when dictation was not loaded.
  bool dictationSetState(int state);

  // What this grammar makes the engine listen for now.
  ListenFor listenFor() const;

 private:
  friend class RecoContext;
  friend class GrammarRules;
  friend class GrammarState;
  RecoGrammar(RecoContext& context, int64_t id);

  RecoContext& context_;
  int64_t id_;
  GrammarRules rules_;
  std::vector<RuleGraph> committed_;
  std::set<std::string> active_;
  bool dictationLoaded_ = false;
  bool dictationActive_ = false;
};

}  // namespace recognition
