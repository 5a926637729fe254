/*
 * Connects an engine to its context. The engine's callbacks post each result to the context's own
 * thread, where it is emitted as Recognition or FalseRecognition. refresh rebuilds what the engine
 * listens for from all grammars.
 */
#include <recognition/reco_context.h>

#include <QMetaObject>

namespace recognition {

RecoContext::RecoContext() {
  // Registers RecoResult so it can travel through queued signal connections.
  qRegisterMetaType<recognition::RecoResult>();
}

RecoContext::~RecoContext() {
  // The engine goes first so that it reports nothing to a half-destroyed context.
  engine_.reset();
}

Engine::Events RecoContext::events() {
  Engine::Events events;
  events.recognized = [this](const std::string& text, uint64_t position) {
    const RecoResult result{1, position, text};
    // The result is copied into the posted call, so it does not depend on the engine's callback
    // arguments once the callback returns.
    QMetaObject::invokeMethod(
        this, [this, result] { emit Recognition(result); }, Qt::QueuedConnection);
  };
  events.rejected = [this](uint64_t position) {
    const RecoResult result{1, position, {}};
    QMetaObject::invokeMethod(
        this, [this, result] { emit FalseRecognition(result); }, Qt::QueuedConnection);
  };
  return events;
}

RecoGrammar* RecoContext::createGrammar(int64_t id) {
  grammars_.push_back(std::unique_ptr<RecoGrammar>(new RecoGrammar(*this, id)));
  return grammars_.back().get();
}

bool RecoContext::pause() {
  paused_ = true;
  return refresh();
}

bool RecoContext::resume() {
  paused_ = false;
  return refresh();
}

bool RecoContext::refresh() {
  ListenFor what;
  // A paused context sends an empty ListenFor, which stops the engine, while the grammars keep
  // their state for resume.
  if (!paused_) {
    for (const auto& grammar : grammars_) {
      ListenFor part = grammar->listenFor();
      what.rules.insert(what.rules.end(), part.rules.begin(), part.rules.end());
      what.dictation = what.dictation || part.dictation;
    }
  }
  return engine_->listen(what);
}

}  // namespace recognition
