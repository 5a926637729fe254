#include "sphinx_engine.h"

#include <core/ascii.h>
#include <core/thread_start.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "jsgf.h"
#include "sphinx_library.h"

namespace recognition {
namespace {

constexpr char kRulesSearch[] = "rules";
constexpr char kDictationSearch[] = "dictation";
constexpr int kSampleRate = 16000;                   // what the acoustic model was trained on
constexpr size_t kReadBytes = kSampleRate * 2 / 10;  // 100 ms

// Words go into a grammar text, so only plain vocabulary spellings are let through.
bool plainWord(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '\'' || c == '-' || c == '.' || c == '_';
  });
}

}  // namespace

SphinxEngine::SphinxEngine(SphinxModel model, ps_decoder_s* decoder, std::string inputId, Events events)
    : model_(std::move(model)),
      sphinx_(*sphinx()),
      decoder_(decoder),
      inputId_(std::move(inputId)),
      events_(std::move(events)) {
  startThread();
}

bool SphinxEngine::startThread() {
  if (auto started = core::startThread("recognition", [this] { run(); })) thread_ = std::move(*started);
  return thread_.joinable();
}

SphinxEngine::~SphinxEngine() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    if (reading_) reading_->stop();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  giveBackDecoder(model_, decoder_);
}

bool SphinxEngine::knowsWord(const std::string& word) {
  const std::string lower = core::asciiLowerCase(word);
  if (!plainWord(lower)) return false;
  std::lock_guard lock(mutex_);
  char* phones = sphinx_.lookupWord(decoder_, lower.c_str());
  if (!phones) return false;
  sphinx_.free(phones);
  return true;
}

bool SphinxEngine::loadDictation() {
  std::lock_guard lock(mutex_);
  if (dictationLoaded_) return true;
  if (model_.languageModel.empty()) return false;
  if (!sphinx_.languageModel(decoder_, kDictationSearch) &&
      sphinx_.setLanguageModelFile(decoder_, kDictationSearch, model_.languageModel.c_str()) != 0) {
    return false;
  }
  dictationLoaded_ = true;
  return true;
}

bool SphinxEngine::listen(const ListenFor& what) {
  {
    std::lock_guard lock(mutex_);
    if (what.dictation && !dictationLoaded_) return false;
    // Without its thread nothing would be heard; tried again, as the system may have one by now.
    if (!thread_.joinable() && !startThread()) return false;
    listening_ = what;
    changed_ = true;
  }
  wake_.notify_all();
  return true;
}

// The decoder's own JSGF call keeps the parsed grammar for good; this one frees it once the
// decoder holds the search built from it.
bool SphinxEngine::setRulesSearch(const std::string& jsgf) {
  jsgf_t* grammar = sphinx_.parseGrammar(jsgf.c_str(), nullptr);
  if (!grammar) return false;
  bool set = false;
  if (jsgf_rule_t* rule = sphinx_.publicRule(grammar)) {
    const float weight = static_cast<float>(sphinx_.cmdLnFloat(sphinx_.config(decoder_), "-lw"));
    if (fsg_model_t* fsg = sphinx_.buildFsg(grammar, rule, sphinx_.logmath(decoder_), weight)) {
      set = sphinx_.setFsg(decoder_, kRulesSearch, fsg) == 0;
      sphinx_.freeFsg(fsg);
    }
  }
  sphinx_.freeGrammar(grammar);
  return set;
}

// With both rules and dictation active the rules win: the decoder runs one search at a time.
bool SphinxEngine::applySearch() {
  if (!listening_.rules.empty()) {
    const std::string jsgf = toJsgf(listening_.rules);
    if (!jsgf.empty() && setRulesSearch(jsgf)) return sphinx_.setSearch(decoder_, kRulesSearch) == 0;
  }
  if (listening_.dictation) return sphinx_.setSearch(decoder_, kDictationSearch) == 0;
  return false;
}

void SphinxEngine::endUtterance(bool report) {
  if (!inUtterance_) return;
  sphinx_.endUtterance(decoder_);
  inUtterance_ = false;
  if (!report || !speechHeard_) return;
  int32 score = 0;
  const char* hypothesis = sphinx_.hypothesis(decoder_, &score);
  const std::string text = hypothesis ? hypothesis : "";
  if (text.empty()) {
    if (events_.rejected) events_.rejected(position_);
  } else if (events_.recognized) {
    events_.recognized(text, position_);
  }
}

// Worker thread: reads the input while something is listened for, feeds the decoder, and cuts
// utterances where speech ends.
void SphinxEngine::run() {
  std::vector<uint8_t> buffer(kReadBytes);
  std::unique_lock lock(mutex_);
  bool searchReady = false;
  while (true) {
    wake_.wait(lock, [this] { return quit_ || (changed_ || (!listening_.empty() && !inputEnded_)); });
    if (quit_) break;
    if (changed_) {
      changed_ = false;
      endUtterance(false);  // what was half heard belonged to the old grammar
      searchReady = !listening_.empty() && applySearch();
      continue;
    }
    if (!searchReady) {
      listening_ = {};
      continue;
    }
    if (!capture_) {
      lock.unlock();
      auto capture = audio::CaptureStream::open(inputId_, audio::WaveFormat{kSampleRate, 16, 1});
      lock.lock();
      capture_ = std::move(capture);
      if (!capture_) {
        inputEnded_ = true;
        continue;
      }
    }
    reading_ = capture_.get();
    if (quit_) break;
    lock.unlock();
    const size_t got = capture_->read(buffer);
    lock.lock();
    reading_ = nullptr;
    if (quit_) break;
    if (changed_ || listening_.empty()) continue;  // read across a pause or a grammar change: dropped
    position_ += got;
    if (got == 0) {
      inputEnded_ = true;
      endUtterance(true);
      continue;
    }
    if (!inUtterance_) {
      sphinx_.startUtterance(decoder_);
      inUtterance_ = true;
      speechHeard_ = false;
    }
    sphinx_.processRaw(decoder_, reinterpret_cast<const int16*>(buffer.data()), got / 2, FALSE, FALSE);
    const bool inSpeech = sphinx_.inSpeech(decoder_) != 0;
    speechHeard_ = speechHeard_ || inSpeech;
    if (speechHeard_ && !inSpeech) endUtterance(true);
  }
  endUtterance(false);
}

}  // namespace recognition
