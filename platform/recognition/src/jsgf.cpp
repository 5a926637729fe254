/*
 * Writes one JSGF grammar for the given rules. Each live rule state becomes a private rule named
 * by its rule and state index. The public <listen> rule offers the initial state of every rule
 * that can end. Words are lowercased.
 */
#include "jsgf.h"

#include <core/ascii.h>

#include <algorithm>
#include <cctype>

namespace recognition {
namespace {

std::string stateName(size_t rule, int state) {
  // For example, rule 2, state 0 gives "<r2s0>".
  return "<r" + std::to_string(rule) + "s" + std::to_string(state) + ">";
}

// States from which some path ends the rule; a JSGF rule cannot be empty, so the others go.
std::vector<bool> liveStates(const RuleGraph& rule) {
  std::vector<bool> live(rule.states.size(), false);
  // Repeats until a pass marks nothing new. For example, a state 1 that only loops back to itself
  // is never marked, and neither is a state 0 whose only transition leads there.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t s = 0; s < rule.states.size(); ++s) {
      if (live[s]) continue;
      for (const WordTransition& t : rule.states[s]) {
        if (t.destination < 0 || live[static_cast<size_t>(t.destination)]) {
          live[s] = true;
          changed = true;
          break;
        }
      }
    }
  }
  return live;
}

}  // namespace

std::string toJsgf(const std::vector<RuleGraph>& rules) {
  std::string body;
  std::vector<std::string> tops;
  for (size_t r = 0; r < rules.size(); ++r) {
    const RuleGraph& rule = rules[r];
    if (rule.states.empty()) continue;
    const std::vector<bool> live = liveStates(rule);
    if (!live[0]) continue;
    tops.push_back(stateName(r, 0));
    for (size_t s = 0; s < rule.states.size(); ++s) {
      if (!live[s]) continue;
      std::string alternatives;
      for (const WordTransition& t : rule.states[s]) {
        // A live state was marked through a transition that survives this test, so its alternative
        // list is never empty.
        if (t.destination >= 0 && !live[static_cast<size_t>(t.destination)]) continue;
        std::string path;
        for (const std::string& word : t.words)
          path += (path.empty() ? "" : " ") + core::asciiLowerCase(word);
        if (t.destination >= 0) path += " " + stateName(r, t.destination);
        alternatives += (alternatives.empty() ? "" : " | ") + path;
      }
      body += stateName(r, static_cast<int>(s)) + " = " + alternatives + ";\n";
    }
  }
  if (tops.empty()) return "";
  std::string top;
  for (const std::string& name : tops) top += (top.empty() ? "" : " | ") + name;
  return "#JSGF V1.0;\ngrammar listen;\npublic <listen> = " + top + ";\n" + body;
}

}  // namespace recognition
