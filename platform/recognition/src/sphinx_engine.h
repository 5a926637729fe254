// A PocketSphinx engine listening to one audio input on its own thread. Utterances are cut where
// the decoder hears speech end (or the input ends); each is reported as recognised words, or as a
// false recognition when the grammar gives no words for it.
#pragma once

#include <audio/capture.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <recognition/backend.h>

#include "decoder_pool.h"

namespace recognition {

struct SphinxApi;

class SphinxEngine : public Engine {
 public:
  // `decoder` comes from takeDecoder().
  SphinxEngine(SphinxModel model, ps_decoder_s* decoder, std::string inputId, Events events);
  ~SphinxEngine() override;

  bool knowsWord(const std::string& word) override;
  bool loadDictation() override;
  bool listen(const ListenFor& what) override;

 private:
  void run();
  bool startThread();                            // with mutex_ held, or in the constructor
  bool applySearch();                            // with mutex_ held
  bool setRulesSearch(const std::string& jsgf);  // with mutex_ held
  void endUtterance(bool report);                // with mutex_ held

  SphinxModel model_;
  const SphinxApi& sphinx_;  // loaded: the decoder was made with it
  ps_decoder_s* decoder_;
  std::string inputId_;
  Events events_;
  std::unique_ptr<audio::CaptureStream> capture_;  // worker thread only, once opened

  std::mutex mutex_;
  std::condition_variable wake_;
  ListenFor listening_;
  bool changed_ = false;
  bool dictationLoaded_ = false;
  bool inputEnded_ = false;
  bool inUtterance_ = false;
  bool speechHeard_ = false;
  bool quit_ = false;
  uint64_t position_ = 0;
  audio::CaptureStream* reading_ = nullptr;  // the capture while the worker reads it, for stop()
  std::thread thread_;
};

}  // namespace recognition
