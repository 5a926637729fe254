/*
 * Implements the speech control's operations over an engine binding acquired at construction.
 * Construction lists the voices for the current language and the audio outputs, resolves the
 * stored voice and output names to list entries and creates the face; it makes no engine call.
 * Every operation first goes through EnsureEngine. That initialises the binding against the
 * control's lazily created window and, on first use or before each speak, hands over the settings
 * the engine does not hold. Setters compare, store and then send; voice and output names travel as
 * token ids.
 */
#include "mrm_tts.h"

#include <QFileInfo>
#include <stdexcept>

#include "forms/dialogs.h"
#include "mrm_er_msg.h"
#include "mrm_tts_face.h"
#include "mrm_tts_inf.h"
#include "sapi/token.h"
#include "stream_formats.h"

namespace mrm {
namespace {

constexpr int kMinimumSide = 26;

// Only negative indexes throw; an index past the end makes the lookups answer an empty string
// instead.
void checkIndex(int index) {
  if (index < 0) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

QString itemOf(const TokenList& list, int index) {
  return index < int(list.size()) ? list[size_t(index)].description : QString();
}

QString languageCondition(const QString& language) {
  return "Language=" + language.trimmed();
}

// The input file names an existing file (not a folder).
bool readable(const QString& path) {
  QFileInfo info(path);
  return info.exists() && info.isFile();
}

}  // namespace

// outputFormat_ has no in-class default, so it must be set here.
TMrmTTS::TMrmTTS(QWidget* parent) : QWidget(parent), outputFormat_(kDefaultStreamFormat) {
  setVisible(false);
  setEnabled(false);
  binding_ = TMrmTTSInf::acquire();
  setMinimumSize(kMinimumSide, kMinimumSide);
  resize(40, 40);
  EnumTokens(sapi::kCategoryVoices, languageCondition(language_), {}, voices_);
  EnumTokens(sapi::kCategoryAudioOutput, {}, {}, ports_);
  // The defaults "1" name no voice or output: they resolve to the first one. The engine hears of
  // them when it is first initialised.
  voice_ = resolve(voices_, voice_);
  port_ = resolve(ports_, port_);
  // noSoundShown_ makes sure that setPort does not show this warning a second time.
  if (port_.trimmed().isEmpty()) {
    noSoundShown_ = true;
    forms::msgBox("No Sound output device detected.");
  }
  face_ = new TMrmTTSFace(this);
}

// Forgetting the jobs before releasing the binding keeps notices from reaching a control that is
// being destroyed.
TMrmTTS::~TMrmTTS() {
  forgetJobs();
  TMrmTTSInf::release(std::move(binding_));
}

void TMrmTTS::forgetJobs() {
  // A zero window means handle() never ran, and then no job was started: every operation calls it
  // through EnsureEngine.
  if (window_) binding_->forget(window_);
}

msgwin::Hwnd TMrmTTS::handle() {
  if (!window_) {
    window_ = msgwin::attachWidget(this);
    // The window's messages go to notice, and the procedure it replaces is kept in inheritedProc_.
    inheritedProc_ =
        msgwin::setWindowProc(window_, [this](msgwin::Hwnd hwnd, uint32_t msg, msgwin::Wparam w,
                                              msgwin::Lparam l) { return notice(hwnd, msg, w, l); });
  }
  return window_;
}

// Init runs on every call. A failed Init returns before engineSynced_ is set, so the next call
// tries the whole hand-over again.
int32_t TMrmTTS::EnsureEngine(bool beforeSpeak) {
  if (int32_t code = binding_->Init(handle())) return code;
  if (!engineSynced_ || beforeSpeak) {
    engineSynced_ = true;
    handOver();
  }
  return kOk;
}

void TMrmTTS::handOver() {
  // held is what the shared engine holds now, perhaps set by another control; only the differences
  // are sent, and their results are ignored.
  const EngineSettings& held = binding_->held();
  if (held.voice != tokenIdOf(voices_, voice_)) sendVoice();
  if (held.port != tokenIdOf(ports_, port_)) sendPort();
  if (held.volume != volume_) binding_->SetVolume(volume_);
  if (held.rate != rate_) binding_->SetRate(rate_);
  if (held.priority != int32_t(priority_)) binding_->SetPriority(priority_);
  if (held.syncSpeakTimeout != syncSpeakTimeout_) binding_->SetSyncSpeakTimeout(syncSpeakTimeout_);
  if (held.outputFormat != streamFormatName(outputFormat_))
    binding_->SetOutputFormat(streamFormatName(outputFormat_));
}

QByteArray TMrmTTS::tokenIdOf(const TokenList& list, const QString& description) {
  QByteArray id;
  // The loop goes on past a match, so the last item with that description and a non-empty id wins.
  for (const TokenItem& item : list)
    if (item.description == description && !item.tokenId.isEmpty()) id = item.tokenId;
  return id;
}

int32_t TMrmTTS::sendVoice() {
  const QByteArray id = tokenIdOf(voices_, voice_);
  // A voice with no known token sends nothing and still counts as success.
  return id.isEmpty() ? kOk : binding_->ChangeVoice(id);
}

void TMrmTTS::sendPort() {
  const QByteArray id = tokenIdOf(ports_, port_);
  if (!id.isEmpty()) binding_->SetDestination(id);
}

int32_t TMrmTTS::SpeakPlus(int32_t& StreamNo) {
  if (int32_t code = EnsureEngine(true)) return code;
  if (output_ == otWaveFile) {
    // A path without '/' is rejected before the engine is told anything.
    const int slash = waveFile_.lastIndexOf('/');
    if (slash < 0) return kInvalidFileName;
    if (int32_t code = binding_->SavToWave(waveFile_)) return code;
  }
  const bool synchronous = !asynchronous_;
  int32_t code = kOk;
  switch (input_) {
    case itText:
      // Empty text speaks nothing, answers kOk and leaves StreamNo as it was; itWave never sets it
      // either.
      if (!text_.isEmpty())
        code = binding_->Speak(window_, text_, synchronous, xmlTags_, false, punctuate_, StreamNo);
      break;
    case itFile:
      code = readable(inputFile_)
                 ? binding_->Speak(window_, inputFile_, synchronous, xmlTags_, true, punctuate_, StreamNo)
                 : kUnableToReadInputFile;
      break;
    case itWave:
      code = readable(inputFile_) ? binding_->SpeakWave(window_, inputFile_) : kUnableToReadInputFile;
      break;
  }
  // The output goes back to the device after every attempt, whether the speak succeeded or failed.
  if (output_ == otWaveFile) binding_->ResetSaveToWave();
  return code;
}

int32_t TMrmTTS::Speak() {
  int32_t streamNo = 0;
  return SpeakPlus(streamNo);
}

int32_t TMrmTTS::Pause() {
  // No beforeSpeak here, so settings are handed over only when the engine is first reached.
  if (int32_t code = EnsureEngine()) return code;
  return binding_->Pause(window_);
}

int32_t TMrmTTS::Resume() {
  if (int32_t code = EnsureEngine()) return code;
  return binding_->Resume(window_);
}

int32_t TMrmTTS::Stop() {
  if (int32_t code = EnsureEngine()) return code;
  return binding_->Stop(window_);
}

int32_t TMrmTTS::Skip(int32_t Amount) {
  if (int32_t code = EnsureEngine()) return code;
  return binding_->Skip(window_, Amount);
}

int32_t TMrmTTS::WaitUntilDone(int32_t WaitTime) {
  if (int32_t code = EnsureEngine()) return code;
  return binding_->WaitUntilDone(window_, WaitTime);
}

// Builds "Language=409;Gender=Female"; with no language, ";Gender=Female" loses its leading ';'.
// It answers the first match, or "" when the lookup fails or finds nothing, and voice_ stays
// unchanged.
QString TMrmTTS::GetSpecificVoice(const QString& Gender, const QString& Age, const QString& Vendor) {
  QString attributes;
  if (!language_.trimmed().isEmpty()) attributes = languageCondition(language_);
  const std::pair<const char*, QString> optional[] = {
      {";Gender=", Gender}, {";Age=", Age}, {";Vendor=", Vendor}};
  for (const auto& [name, value] : optional)
    if (!value.trimmed().isEmpty()) attributes += name + value.trimmed();
  if (attributes.startsWith(';')) attributes.remove(0, 1);
  TokenList list;
  if (EnumTokens(sapi::kCategoryVoices, attributes, {}, list) != kOk || list.empty()) return {};
  return list.front().description;
}

QString TMrmTTS::GetLanguage(int Ix) {
  checkIndex(Ix);
  QStringList languages;
  GetInstalledLanguages(languages);
  return Ix < languages.size() ? languages[Ix] : QString();
}

QString TMrmTTS::GetPort(int Ix) {
  checkIndex(Ix);
  TokenList list;
  return EnumTokens(sapi::kCategoryAudioOutput, {}, {}, list) == kOk ? itemOf(list, Ix) : QString();
}

QString TMrmTTS::GetVoice(int Ix) {
  checkIndex(Ix);
  TokenList list;
  return EnumTokens(sapi::kCategoryVoices, languageCondition(language_), {}, list) == kOk ? itemOf(list, Ix)
                                                                                          : QString();
}

QString TMrmTTS::GetMessage(int32_t MsgNo) {
  return GetErrorMessage(MsgNo);
}

template <typename T, typename Send>
void TMrmTTS::engineSetter(T& stored, T value, Send send) {
  // An unchanged value neither starts the engine nor shows anything.
  if (stored == value) return;
  // The value stays stored even when sending fails; handOver compares it with the engine's held
  // value before the next speak.
  stored = value;
  int32_t code = EnsureEngine();
  if (code == kOk) code = send();
  if (code != kOk) forms::msgBox(GetErrorMessage(code));
}

void TMrmTTS::setVolume(int value) {
  engineSetter(volume_, value, [&] { return binding_->SetVolume(volume_); });
}

void TMrmTTS::setRate(int value) {
  engineSetter(rate_, value, [&] { return binding_->SetRate(rate_); });
}

void TMrmTTS::setPriority(TPriorityType value) {
  engineSetter(priority_, value, [&] { return binding_->SetPriority(priority_); });
}

void TMrmTTS::setSyncSpeakTimeout(int value) {
  engineSetter(syncSpeakTimeout_, value, [&] { return binding_->SetSyncSpeakTimeout(syncSpeakTimeout_); });
}

bool TMrmTTS::setOutputFormat(int value) {
  if (value < 0 || value >= kStreamFormatCount) return false;
  engineSetter(outputFormat_, value,
               [&] { return binding_->SetOutputFormat(streamFormatName(outputFormat_)); });
  return true;
}

void TMrmTTS::setLanguage(const QString& value) {
  language_ = value;
  // voice_ is not resolved again, so it can name a voice outside the new list; sendVoice then
  // finds no token and sends nothing.
  EnumTokens(sapi::kCategoryVoices, languageCondition(language_), {}, voices_);
}

// Keeps wanted when some description equals it exactly, otherwise takes the first item, otherwise
// "": "1" over [A, B] gives "A".
QString TMrmTTS::resolve(const TokenList& list, const QString& wanted) const {
  for (const TokenItem& item : list)
    if (item.description == wanted) return wanted;
  return list.empty() ? QString() : list.front().description;
}

void TMrmTTS::setVoice(const QString& value) {
  // The resolved name is stored even when the engine cannot be reached, and the same voice is sent
  // again.
  voice_ = resolve(voices_, value);
  if (EnsureEngine() != kOk) return;
  if (int32_t code = sendVoice()) forms::msgBox(GetErrorMessage(code));
}

void TMrmTTS::setPort(const QString& value) {
  const QString port = resolve(ports_, value);
  // The same output again changes nothing: a new device channel would cut a stream playing.
  if (port == port_ && !port.trimmed().isEmpty()) return;
  port_ = port;
  // An empty name means the output list resolved to nothing: the user is warned once, and the
  // engine is left alone.
  if (port_.trimmed().isEmpty()) {
    if (!noSoundShown_) {
      noSoundShown_ = true;
      forms::msgBox("No Sound output device detected.");
    }
    return;
  }
  if (EnsureEngine() != kOk) return;
  sendPort();
}

}  // namespace mrm
