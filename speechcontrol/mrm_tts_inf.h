// The process-wide binding of the speech-engine bridge: loads libMrmMS5in.so from this code's own
// folder, binds its entry points by name and offers one wrapper per entry point. A wrapper answers
// 0x80AA0002 when the library is missing and 0x80AA0003 when it lacks the entry point, and then
// calls nothing.
//
// The bridge sends its notices to a window of the binding, which hands each one to the control
// that queued its job, found by the notice's stream number (phoneme and viseme notices carry it
// modulo 256, word, sentence, bookmark and voice-change notices modulo 65536); a notice of a stream
// nobody queued goes to the control that spoke last. A bridge that takes callers is told which
// control each call acts for, so that one control's Stop, Pause and Resume leave the others' jobs
// alone, and a control going away stops its jobs. All members run on the UI thread.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "msgwin/msgwin.h"
#include "speechbridge/mrm_bridge.h"

namespace mrm {

// What the engine holds: the values last sent to it and accepted, unknown until then (a value the
// engine refused leaves it unknown).
struct EngineSettings {
  std::optional<QByteArray> voice, port, outputFormat;
  std::optional<int32_t> volume, rate, priority, syncSpeakTimeout;
};

class TMrmTTSInf {
 public:
  // The binding of the process, made by its first user and destroyed with its last.
  static std::shared_ptr<TMrmTTSInf> acquire();
  // The binding of the process is still there: its last release may wait for the event loop.
  static bool alive();

  TMrmTTSInf();
  ~TMrmTTSInf();
  TMrmTTSInf(const TMrmTTSInf&) = delete;
  TMrmTTSInf& operator=(const TMrmTTSInf&) = delete;

  bool loaded() const { return library_ != nullptr; }
  bool Initialised() const { return initialised_; }

  // Initialises the engine once, with the binding's notice window; `control` is the caller's window.
  int32_t Init(msgwin::Hwnd control);
  int32_t Speak(msgwin::Hwnd control, const QString& text, bool synchronous, bool xmlTags, bool isFile,
                bool punctuate, int32_t& streamNo);
  int32_t SpeakWave(msgwin::Hwnd control, const QString& fileName);
  int32_t ChangeVoice(const QByteArray& tokenId);
  int32_t WaitUntilDone(msgwin::Hwnd control, int32_t waitTime);
  int32_t SetVolume(int32_t value);
  int32_t SetRate(int32_t value);
  int32_t SetPriority(int32_t value);
  int32_t SetSyncSpeakTimeout(int32_t value);
  int32_t Pause(msgwin::Hwnd control);
  int32_t Resume(msgwin::Hwnd control);
  int32_t Stop(msgwin::Hwnd control);
  int32_t Skip(msgwin::Hwnd control, int32_t amount);
  int32_t SavToWave(const QString& fileName);
  void ResetSaveToWave();
  int32_t SetOutputFormat(const QByteArray& formatName);
  int32_t SetDestination(const QByteArray& tokenId);

  // Every control speaks with its own settings: before a speak it sends those that differ.
  const EngineSettings& held() const { return held_; }
  // A control going away gets no further notices, and its jobs stop.
  void forget(msgwin::Hwnd control);
  // Lets go of a control's reference. Inside a notice the bridge's code is on the stack, so the
  // last reference then goes when the event loop is back (the clean-up and unloading with it).
  static void release(std::shared_ptr<TMrmTTSInf> binding);

 private:
  static std::weak_ptr<TMrmTTSInf>& current();

#define MRM_DECLARE_POINTER(name, result, args) result(*name##_) args = nullptr;
  MRM_BRIDGE_ENTRY_POINTS(MRM_DECLARE_POINTER)
  MRM_BRIDGE_CALLER_ENTRY_POINTS(MRM_DECLARE_POINTER)
#undef MRM_DECLARE_POINTER

  // Tells the bridge, when it takes callers, which control the calls that follow act for.
  void actFor(msgwin::Hwnd control);

  // The control's job of that stream number, so its notices reach the control.
  void rememberJob(int32_t stream, msgwin::Hwnd control);
  msgwin::Lresult route(uint32_t msg, msgwin::Wparam wParam, msgwin::Lparam lParam);
  msgwin::Hwnd receiverOf(uint32_t msg, msgwin::Wparam wParam, msgwin::Lparam lParam) const;
  // Records what a setter sent when the engine accepted it.
  template <typename T>
  static int32_t remember(std::optional<T>& held, const T& value, int32_t code);

  struct Job {
    uint32_t stream;
    msgwin::Hwnd control;
  };

  void* library_ = nullptr;
  bool initialised_ = false;
  msgwin::Hwnd noticeWindow_ = 0;
  EngineSettings held_;
  msgwin::Hwnd lastSpeaker_ = 0;
  msgwin::Hwnd caller_ = 0;  // the control the bridge was last told of
  std::deque<Job> jobs_;     // newest first
  int routing_ = 0;          // notices being handed to a control
};

}  // namespace mrm
