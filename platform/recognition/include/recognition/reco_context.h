// A recognition context: the grammars made on it decide what its engine listens for, and what is
// heard comes back as the Recognition and FalseRecognition signals, queued to the thread that
// owns the context (the UI thread), also for the fake engine.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recognition/backend.h"
#include "recognition/grammar.h"

namespace recognition {

struct RecoResult {
  int32_t streamNumber = 1;
  uint64_t streamPosition = 0;  // bytes of input heard before the end of the utterance
  std::string text;             // the words heard; empty for a false recognition
};

class RecoContext : public QObject {
  Q_OBJECT

 public:
  ~RecoContext() override;

  // The grammar belongs to the context and goes with it.
  RecoGrammar* createGrammar(int64_t id);
  // A paused context listens to nothing; resume listens again for what its grammars hold.
  bool pause();
  bool resume();
  bool paused() const { return paused_; }

 signals:
  void Recognition(const recognition::RecoResult& result);
  void FalseRecognition(const recognition::RecoResult& result);

 private:
  friend class InprocRecognizer;
  friend class RecoGrammar;
  friend class GrammarState;
  friend class GrammarRules;
  RecoContext();
  Engine::Events events();
  bool refresh();

  std::unique_ptr<Engine> engine_;
  std::vector<std::unique_ptr<RecoGrammar>> grammars_;
  bool paused_ = false;
};

}  // namespace recognition

Q_DECLARE_METATYPE(recognition::RecoResult)
