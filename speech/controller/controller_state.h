// The speech controller's variables: the request that every command and the tick meet through,
// the line queue, and the variables of the script and keyword-wait steps that the tick
// reads. The state and the render are the controller's own (speech_controller.h). UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>

#include "controller/line_queue.h"
#include "controller/speech_states.h"

// Intervals of `TimerSpeech`: the regular tick, and the kick that makes the next tick follow at once.
inline constexpr int kTickIntervalMs = 100;
inline constexpr int kKickIntervalMs = 1;

// The XML tags of the speak calls; the controller's own.
struct SpeakTags {
  // 1 keeps XML tags in force for the following speak calls.
  uint8_t PersistTags = 0;
  uint8_t TagsForCurrentLineOnly = 0;
};

struct SpeechControllerState : LineQueue {
  // The request and its arguments.
  Request SpeechRequest = Request::None;
  QString PendingText;
  int32_t StartLine = 0;
  int32_t StartColumn = 0;
  int32_t StopLine = 0;
  int32_t CurrentLine = 0;
  bool CaretFollows = false;
  int32_t CaretLineOffset = 0;
  bool HighlightWords = false;

  // A WAIT line of the script in force.
  uint8_t WaitPending = 0;
  std::chrono::system_clock::time_point WaitUntil{};

  // Keyword wait, shared with the script and recognition.
  QStringList RecognitionKeywords;
  QString RecognizedText;  // the words heard last, upper case; "" from the start of a wait
  int32_t RecognitionTimeout = 0;
  bool RecognitionTimedOut = false;

  // Clipboard reader.
  QString LastClipboardText;
  uint8_t ClipboardTickCount = 0;
  // Text of the clipboard is the clipboard owner's, not the user's script: while it is spoken the
  // script runs no program and opens no file.
  bool SpeakingClipboardText = false;

  SpeakTags Tags;

  // The save dialog's choice of audio file type, remembered; none before the settings are read.
  // A render sets it to the type it writes.
  AudioFileType OutputFileType{};
};
