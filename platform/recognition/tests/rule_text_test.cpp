/*
 * Checks the grammar text that toJsgf writes and the phrase matching of matchRules. A RuleGraph
 * holds a name and a list of states. Each state lists transitions, each a list of words and a
 * target state index, where -1 ends the rule.
 */
#include <gtest/gtest.h>

#include "jsgf.h"

namespace recognition {
namespace {

// Builds a one-state rule in which each phrase ends the rule.
RuleGraph keywords(const char* name, std::vector<std::vector<std::string>> phrases) {
  RuleGraph rule{name, {{}}};
  for (auto& words : phrases) rule.states[0].push_back({std::move(words), -1});
  return rule;
}

TEST(Jsgf, WritesOneRulePerStateWithGeneratedNames) {
  RuleGraph call{"Call", {{{{"call"}, 1}}, {{{"Anna"}, -1}, {{"the", "office"}, -1}}}};
  // Each rule state becomes <r{rule}s{state}>, the public rule joins each rule's state 0, and
  // words are lowercased, so "Anna" becomes anna.
  EXPECT_EQ(toJsgf({keywords("NomeRegola", {{"yes"}, {"no"}}), call}),
            "#JSGF V1.0;\ngrammar listen;\npublic <listen> = <r0s0> | <r1s0>;\n"
            "<r0s0> = yes | no;\n"
            "<r1s0> = call <r1s1>;\n"
            "<r1s1> = anna | the office;\n");
}

TEST(Jsgf, LeavesOutPathsThatNeverEnd) {
  // State 1 has no transitions, so "go" can never end the rule and no grammar is written at all.
  RuleGraph dead{"Dead", {{{{"go"}, 1}}, {}}};
  EXPECT_EQ(toJsgf({dead}), "");
  RuleGraph mixed{"Mixed", {{{{"go"}, 1}, {{"stay"}, -1}}, {}}};
  EXPECT_EQ(toJsgf({mixed}), "#JSGF V1.0;\ngrammar listen;\npublic <listen> = <r0s0>;\n<r0s0> = stay;\n");
}

TEST(MatchRules, AnswersTheRulesSpellingOfTheFirstPathThatReadsAllWords) {
  const std::vector<RuleGraph> rules = {keywords("a", {{"Yes"}, {"good", "morning"}})};
  struct Case {
    std::vector<std::string> heard;
    std::vector<std::string> match;
  } cases[] = {
      {{"yes"}, {"Yes"}}, {{"GOOD", "morning"}, {"good", "morning"}}, {{"good"}, {}}, {{"yes", "yes"}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(matchRules(rules, c.heard), c.match);
}

}  // namespace
}  // namespace recognition
