// Helpers of the voice tests: a private store and scratch folder per test case, an event log, and
// waiting for queued events.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "sapi/voice.h"

namespace sapi::testing {

// A folder of the running test case; test cases of one binary run in parallel processes.
inline std::filesystem::path scratchFile(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::path(std::getenv("ORABEL_TEST_SCRATCH")) /
                              (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::create_directories(dir);
  return dir / name;
}

// Gives the test case its own token store (and, optionally, a file sink as its sound device).
// Call before the first voice is made.
inline void isolate(bool withFileSink = false) {
  // A device opened by an earlier test in this process would go on writing to that test's sink.
  audio::Mixer::instance().shutdown();
  std::filesystem::remove(scratchFile("registry.store"));
  setenv("REGISTRY_STORE", scratchFile("registry.store").c_str(), 1);
  if (withFileSink) {
    setenv("AUDIO_SINK_FILE", scratchFile("sink.wav").c_str(), 1);
    // A device of the voices' own format, so that what they say arrives unchanged.
    setenv("AUDIO_SINK_FORMAT", "22050:1", 1);
  } else {
    unsetenv("AUDIO_SINK_FILE");
  }
}

inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Events as short texts: "start 1", "word 1 0 5", "level 1 50", "end 1".
struct EventLog {
  std::vector<std::string> events;
  void attach(SpVoice& voice) {
    QObject::connect(&voice, &SpVoice::StartStream, [this](long n, qint64) { add("start", n); });
    QObject::connect(&voice, &SpVoice::EndStream, [this](long n, qint64) { add("end", n); });
    QObject::connect(&voice, &SpVoice::Word, [this](long n, qint64, long pos, long len) {
      events.push_back("word " + std::to_string(n) + " " + std::to_string(pos) + " " + std::to_string(len));
    });
    QObject::connect(&voice, &SpVoice::AudioLevel, [this](long n, qint64, long level) {
      events.push_back("level " + std::to_string(n) + " " + std::to_string(level));
    });
  }
  void add(const char* what, long n) { events.push_back(std::string(what) + " " + std::to_string(n)); }
  bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  std::vector<std::string> without(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.rfind(prefix, 0) != 0) out.push_back(e);
    return out;
  }
};

}  // namespace sapi::testing
