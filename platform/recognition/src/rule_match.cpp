/*
 * Finds the first rule, in the given order, that reads the heard words exactly from state 0 to an
 * end. Words are compared with core::sameAsciiText, and the rule's own spelling is returned.
 */
#include <recognition/backend.h>

#include <core/ascii.h>

#include <algorithm>
#include <cctype>

namespace recognition {
namespace {

// Depth-first over the rule's states; every transition reads at least one word, so loops end.
bool walk(const RuleGraph& rule, int state, const std::vector<std::string>& heard, size_t at,
          std::vector<std::string>& path) {
  for (const WordTransition& t : rule.states[state]) {
    if (at + t.words.size() > heard.size()) continue;
    bool same = true;
    for (size_t i = 0; i < t.words.size() && same; ++i) same = core::sameAsciiText(t.words[i], heard[at + i]);
    if (!same) continue;
    const size_t before = path.size();
    path.insert(path.end(), t.words.begin(), t.words.end());
    const size_t next = at + t.words.size();
    // For example, with state 0 "open" going to 1 and state 1 "file" ending, heard {"Open","file"}
    // gives the path {"open","file"}. A failed branch is cut back by the resize before the next
    // transition is tried.
    if (t.destination < 0 ? next == heard.size() : walk(rule, t.destination, heard, next, path)) return true;
    path.resize(before);
  }
  return false;
}

}  // namespace

std::vector<std::string> matchRules(const std::vector<RuleGraph>& rules,
                                    const std::vector<std::string>& heard) {
  for (const RuleGraph& rule : rules) {
    std::vector<std::string> path;
    // No heard words never match any rule.
    if (!rule.states.empty() && !heard.empty() && walk(rule, 0, heard, 0, path)) return path;
  }
  return {};
}

}  // namespace recognition
