/*
 * A test engine that records each request in a process-wide transcript and answers with a square
 * wave, one fixed-size chunk per character. It reports words, phonemes, bookmarks and breaks at
 * the sample counts where they fall. Every FakeEngine shares the transcript, which
 * fakeEngineTranscript and clearFakeEngineTranscript read and clear under one mutex.
 */
#include <mutex>
#include <vector>

#include "audio/audio_format.h"
#include "engine_backend.h"
#include "sapi/phonemes.h"

namespace sapi {
namespace {

// Never destroyed: a voice's thread may still speak while the process's statics are destroyed.
std::mutex& transcriptMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<FakeEngineCall>& transcript() {
  static auto* t = new std::vector<FakeEngineCall>;
  return *t;
}

class FakeEngine : public Engine {
 public:
  int sampleRate() const override { return kFakeSampleRate; }

  // Refuses only the voice spec kFakeRefusedVoiceSpec and accepts every other.
  bool hasVoice(const EngineVoice& voice) const override { return voice.engineName != kFakeRefusedVoiceSpec; }

  SynthesisResult synthesize(const SynthesisRequest& r, SynthesisSink& sink) override {
    if (!hasVoice(r.voice)) return SynthesisResult::VoiceRefused;
    {
      std::lock_guard lock(transcriptMutex());
      transcript().push_back(
          {r.voice.name, r.text, r.rate, r.volume, r.pitch, r.spell, r.emphasis, r.punctuation});
    }
    // Full scale times the volume share: volume 100 gives 32767, volume 50 gives 16383.
    const int16_t amplitude = int16_t(32767 * r.volume / 100);
    const int halfPeriod = 20 - r.pitch;  // 10..30 samples
    std::vector<int16_t> chunk(kFakeSamplesPerCharacter);
    int64_t sample = 0;
    bool inWord = false;
    size_t nextBreak = 0, nextMark = 0;
    // Raises by index each mark placed at or before `at`, stamped with the current sample count;
    // nextMark only moves forward, so no mark is raised twice.
    auto marks = [&](int at) {
      for (; nextMark < r.marks.size() && r.marks[nextMark].at <= at; ++nextMark) sink.bookmark(int(nextMark), sample);
    };
    // One character's chunk in milliseconds, rounded to the nearest.
    constexpr int kPhonemeMs = (kFakeSamplesPerCharacter * 1000 + kFakeSampleRate / 2) / kFakeSampleRate;
    // Emits each break due at or before `at` as zeros of its length, and answers false once the
    // sink takes no more audio.
    auto silence = [&](int at) {
      for (; nextBreak < r.breaks.size() && r.breaks[nextBreak].at <= at; ++nextBreak) {
        std::vector<int16_t> zeros(size_t(r.breaks[nextBreak].ms * kFakeSampleRate / 1000));
        if (!sink.audio(zeros)) return false;
        sample += int64_t(zeros.size());
      }
      return true;
    };
    for (int i = 0; i < r.text.size(); ++i) {
      if (!silence(i)) return SynthesisResult::Spoken;
      marks(i);
      const bool blank = r.text[i].isSpace();
      // At a word's first character, the word runs up to the next blank or the text's end.
      if (!blank && !inWord) {
        int end = i;
        while (end < r.text.size() && !r.text[end].isSpace()) ++end;
        sink.word(i, end - i, sample);
      }
      inWord = !blank;
      if (int phoneme = phonemeOfLetter(r.text[i])) {
        int next = 0;
        // The phoneme of the next letter that has one; 0 when none follows.
        for (int k = i + 1; k < r.text.size() && !next; ++k) next = phonemeOfLetter(r.text[k]);
        sink.phoneme(phoneme, next, kPhonemeMs, sample);
      }
      for (int k = 0; k < kFakeSamplesPerCharacter; ++k)
        chunk[k] = blank ? 0 : ((sample + k) / halfPeriod) % 2 ? int16_t(-amplitude) : amplitude;
      if (!sink.audio(chunk)) return SynthesisResult::Spoken;
      sample += kFakeSamplesPerCharacter;
    }
    // Breaks and marks placed after the last character still come out before the request ends.
    silence(int(r.text.size()));
    marks(int(r.text.size()));
    return SynthesisResult::Spoken;
  }

  std::vector<std::pair<QString, TokenData>> voiceTokens() const override {
    // Three voices whose attributes show the shapes real tokens come in: an underscore in the name,
    // a vendor with a comma, two languages, a gender in lower case, a preferred format of their own.
    auto voice = [](QString name, QString gender, QString language, QString vendor, int format) {
      TokenData d;
      d.description = "Fake voice " + name;
      d.attributes = {
          {"Name", name}, {"Gender", gender}, {"Age", "Adult"}, {"Language", language}, {"Vendor", vendor}};
      d.values = {{"VoiceSpec", name}, {"PreferredFormat", QString::number(format)}};
      return d;
    };
    return {
        {"FAKE_Anna", voice("Anna", "Female", "409", "Fake Voices", audio::kFormat22kHz16BitMono)},
        {"FAKE_Bruno", voice("Bruno", "Male", "410", "Fake Voices", 18)},
        {"FAKE_Carla",
         voice("Carla_Rossi", "female", "40C;410", "Fake Voices, Test Lab", audio::kFormat22kHz16BitMono)},
    };
  }
};

}  // namespace

std::unique_ptr<Engine> makeFakeEngine() {
  return std::make_unique<FakeEngine>();
}

std::vector<FakeEngineCall> fakeEngineTranscript() {
  std::lock_guard lock(transcriptMutex());
  return transcript();
}

void clearFakeEngineTranscript() {
  std::lock_guard lock(transcriptMutex());
  transcript().clear();
}

}  // namespace sapi
