// The voices' events as the bridge's notices to its window, with the bridge's stream numbers.
#include "msgwin/msgwin.h"
#include "speech_bridge.h"
#include "wave_file_job.h"

namespace mrm {
namespace {

uint32_t packed(long high, long low) {
  return (uint32_t(high) << 16) | (uint32_t(low) & 0xFFFF);
}

// Phoneme and viseme notices: the stream in the top byte (so it wraps at 256), the feature in the
// next one, the phoneme or viseme in the low word.
intptr_t mouth(long stream, long feature, long current) {
  return intptr_t((uint32_t(stream & 0xFF) << 24) | (uint32_t(feature & 0xFF) << 16) |
                  (uint32_t(current) & 0xFFFF));
}

}  // namespace

void SpeechBridge::notice(uint32_t message, uint32_t wParam, intptr_t lParam) {
  ++noticing_;
  msgwin::sendMessage(window_, message, wParam, lParam);
  --noticing_;
}

long SpeechBridge::numberOf(const CallerVoice& v, long voiceNumber) {
  const auto found = v.numbers.find(voiceNumber);
  return found == v.numbers.end() ? 0 : found->second;
}

void SpeechBridge::started(long number) {
  if (const auto job = jobs_.find(number); job != jobs_.end()) job->second.started = true;
  notice(kNoticeInputStreamStart, uint32_t(number), 0);
}

void SpeechBridge::ended(CallerVoice& v, long voiceNumber) {
  const long number = numberOf(v, voiceNumber);
  if (!number) return;
  v.numbers.erase(voiceNumber);
  // The job's wave file is in its place (or the old one kept) before anybody hears of the end.
  if (const auto job = jobs_.find(number); job != jobs_.end()) {
    finishFile(v, job->second, true);
    jobs_.erase(job);
  }
  notice(kNoticeInputStreamEnd, uint32_t(number), 0);
}

void SpeechBridge::connectNotices(CallerVoice& cv) {
  sapi::SpVoice* voice = cv.voice.get();
  CallerVoice* v = &cv;
  // A stream the bridge has ended (stopped) says nothing more.
  QObject::connect(voice, &sapi::SpVoice::StartStream, [this, v](long n, qint64) {
    if (long number = numberOf(*v, n)) started(number);
  });
  QObject::connect(voice, &sapi::SpVoice::EndStream, [this, v](long n, qint64) { ended(*v, n); });
  QObject::connect(voice, &sapi::SpVoice::Word, [this, v](long n, qint64, long position, long length) {
    if (long number = numberOf(*v, n)) notice(kNoticeWordBoundary, packed(number, length), position);
  });
  QObject::connect(voice, &sapi::SpVoice::AudioLevel, [this, v](long n, qint64, long level) {
    if (long number = numberOf(*v, n)) notice(kNoticeAudioLevel, uint32_t(level), number);
  });
  QObject::connect(voice, &sapi::SpVoice::Sentence, [this, v](long n, qint64, long position, long length) {
    if (long number = numberOf(*v, n)) notice(kNoticeSentenceBoundary, packed(number, length), position);
  });
  QObject::connect(voice, &sapi::SpVoice::Phoneme,
                   [this, v](long n, qint64, long duration, short next, long feature, short current) {
                     if (long number = numberOf(*v, n))
                       notice(kNoticePhoneme, packed(duration, next), mouth(number, feature, current));
                   });
  QObject::connect(voice, &sapi::SpVoice::Viseme,
                   [this, v](long n, qint64, long duration, long next, long feature, long current) {
                     if (long number = numberOf(*v, n))
                       notice(kNoticeViseme, packed(duration, next), mouth(number, feature, current));
                   });
  // The texts live until the window has handled the notice: sendMessage returns only then.
  QObject::connect(
      voice, &sapi::SpVoice::Bookmark, [this, v](long n, qint64, const QString& mark, long id, long) {
        const QByteArray text = mark.toUtf8();
        if (long number = numberOf(*v, n))
          notice(kNoticeBookmark, packed(number, id), reinterpret_cast<intptr_t>(text.constData()));
      });
  QObject::connect(
      voice, &sapi::SpVoice::VoiceChange, [this, v](long n, qint64, const sapi::SpObjectToken& token, long) {
        const QByteArray id = token.Id().toUtf8();
        if (long number = numberOf(*v, n))
          notice(kNoticeVoiceChange, packed(number, 0), reinterpret_cast<intptr_t>(id.constData()));
      });
}

}  // namespace mrm
