// TMrmTTS, the speech control: speech settings as properties, speaking text, text files and wave
// files to the speaker or into a wave file through the engine bridge, lookups of voices, outputs
// and languages, the engine's notices as events, and a small face that mouths the speech.
//
// Every speech operation answers a result code (0 for success; GetMessage gives its text). The
// engine is reached lazily: construction loads the bridge but calls nothing; the first operation
// or engine setter initialises it and hands it this control's engine settings, as it does again
// before every speak with those the engine does not hold (another control may have changed them). Setters
// that reach the engine show a failure in a message box. Runs on the thread of the QApplication only.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "mrm_common.h"
#include "msgwin/msgwin.h"

namespace mrm {

class TMrmTTSInf;
class TMrmTTSFace;

enum TInputType { itText = 0, itFile = 1, itWave = 2 };
enum TOutputType { otSpeaker = 0, otWaveFile = 1 };
enum TPriorityType { ptNormal = 0, ptAlert = 1, ptOverride = 2 };

class TMrmTTS : public QWidget {
  Q_OBJECT

 public:
  explicit TMrmTTS(QWidget* parent = nullptr);
  ~TMrmTTS() override;

  // Speaking and the engine.
  int32_t SpeakPlus(int32_t& StreamNo);
  int32_t Speak();
  int32_t Pause();
  int32_t Resume();
  int32_t Stop();
  int32_t Skip(int32_t Amount);
  int32_t WaitUntilDone(int32_t WaitTime);

  // Lookups. A negative index throws std::out_of_range ("List index out of bounds (-1)").
  QString GetSpecificVoice(const QString& Gender, const QString& Age, const QString& Vendor);
  QString GetLanguage(int Ix);
  QString GetPort(int Ix);
  QString GetVoice(int Ix);
  QString GetMessage(int32_t MsgNo);

  // Properties.
  QString About() const { return about_; }
  void setAbout(const QString& value) { about_ = value; }
  bool Animate() const { return animate_; }
  void setAnimate(bool value);
  bool ASynchronous() const { return asynchronous_; }
  void setASynchronous(bool value) { asynchronous_ = value; }
  TInputType Input() const { return input_; }
  void setInput(TInputType value) { input_ = value; }
  QString InputFile() const { return inputFile_; }
  void setInputFile(const QString& value) { inputFile_ = value; }
  QString Language() const { return language_; }
  void setLanguage(const QString& value);
  TOutputType Output() const { return output_; }
  void setOutput(TOutputType value) { output_ = value; }
  int OutputFormat() const { return outputFormat_; }
  // False, and nothing stored or sent, for a value outside 0..35.
  bool setOutputFormat(int value);
  QString Port() const { return port_; }
  void setPort(const QString& value);
  TPriorityType Priority() const { return priority_; }
  void setPriority(TPriorityType value);
  bool Punctuate() const { return punctuate_; }
  void setPunctuate(bool value) { punctuate_ = value; }
  int Rate() const { return rate_; }
  void setRate(int value);
  int SyncSpeakTimeout() const { return syncSpeakTimeout_; }
  void setSyncSpeakTimeout(int value);
  QString Text() const { return text_; }
  void setText(const QString& value) { text_ = value; }
  QString Voice() const { return voice_; }
  void setVoice(const QString& value);
  int Volume() const { return volume_; }
  void setVolume(int value);
  QString WaveFile() const { return waveFile_; }
  void setWaveFile(const QString& value) { waveFile_ = value; }
  bool XMLTags() const { return xmlTags_; }
  void setXMLTags(bool value) { xmlTags_ = value; }

  // The engine's notices as events (each raised only when assigned).
  std::function<void(TMrmTTS*, int StreamNo, int iBookMark, const QString& aBookMark)> OnBookMark;
  std::function<void(TMrmTTS*, int StreamNo, const QString& VoiceToken, bool PersistXML)> OnVoiceChange;
  std::function<void(TMrmTTS*, int StreamNo, int WordLength, int WordOffset)> OnWordBoundary;
  std::function<void(TMrmTTS*, int StreamNo, int CurrentPhoneme, int NextPhoneme, int VFeature, int Duration)>
      OnPhoneme;
  std::function<void(TMrmTTS*, int StreamNo, int CurrentViseme, int NextViseme, int VFeature, int Duration)>
      OnViseme;
  std::function<void(TMrmTTS*, int StreamNo, int SentenceLength, int SentenceOffset)> OnSentenceBoundary;
  std::function<void(TMrmTTS*, int StreamNo, int AudioLevel)> OnAudioLevel;
  std::function<void(TMrmTTS*, int StreamNo)> OnPrivate;
  std::function<void(TMrmTTS*, int StreamNo)> OnInputStreamStart;
  std::function<void(TMrmTTS*, int StreamNo)> OnInputStreamEnd;
  // Unassigns every event.
  void detachEvents();
  // Stops the control's jobs, whose notices nobody hears from then on, as its destruction does: for
  // a container that lets go of the control inside one of its events, when the control itself goes
  // only once the event loop is back.
  void forgetJobs();

  // The control's window: the bridge's notices for this control's jobs arrive here.
  msgwin::Hwnd handle();
  // The face picture, for those who show or test it.
  const TMrmTTSFace& face() const { return *face_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int32_t EnsureEngine(bool beforeSpeak = false);
  // Hands the engine those engine settings of this control it does not hold, showing no failure.
  void handOver();
  // The token of the item with that description; empty when there is none.
  static QByteArray tokenIdOf(const TokenList& list, const QString& description);
  int32_t sendVoice();
  void sendPort();
  // Stores a changed engine setting and sends it; a failure shows its message.
  template <typename T, typename Send>
  void engineSetter(T& stored, T value, Send send);
  msgwin::Lresult notice(msgwin::Hwnd hwnd, uint32_t msg, msgwin::Wparam wParam, msgwin::Lparam lParam);
  QString resolve(const TokenList& list, const QString& wanted) const;
  void resizeForFace();

  std::shared_ptr<TMrmTTSInf> binding_;
  msgwin::Hwnd window_ = 0;
  msgwin::WindowProc inheritedProc_;
  bool engineSynced_ = false;

  QString about_ = "Tavrin Murmel 1.2";
  bool animate_ = false;
  bool asynchronous_ = true;
  TInputType input_ = itText;
  QString inputFile_;
  QString language_ = "409";
  TOutputType output_ = otSpeaker;
  int outputFormat_;
  QString port_ = "1";
  TPriorityType priority_ = ptNormal;
  bool punctuate_ = false;
  int rate_ = 0;
  int syncSpeakTimeout_ = 0;
  QString text_;
  QString voice_ = "1";
  int volume_ = 50;
  QString waveFile_;
  bool xmlTags_ = false;

  TokenList voices_;
  TokenList ports_;
  bool noSoundShown_ = false;

  TMrmTTSFace* face_ = nullptr;
  int currentViseme_ = 0;
  int lastDrawnFrame_ = -1;
  bool idlePicture_ = true;
};

}  // namespace mrm
