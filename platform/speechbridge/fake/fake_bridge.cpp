/*
 * Implements the fake bridge's C entry points over one process-wide State. Every entry point goes
 * through answer, which appends a line such as Mrm_TTSSetRate(5) to the transcript. answer then
 * returns the code scripted for that name, or kOk. Mrm_TTSInit stores the window only when it
 * answers kOk, and notify sends messages to that stored window. reset replaces the whole State,
 * clearing scripts, calls and window, and restarting stream numbers.
 */
#include "fake_bridge.h"

#include <map>

#include "msgwin/msgwin.h"

namespace mrm::fake {
namespace {

struct State {
  std::map<std::string, int32_t> scripts;
  std::vector<std::string> calls;
  Window window = 0;
  // The next stream number handed out. It rises only on a successful Mrm_TTSSpeak that was given a
  // non-null streamNo.
  int32_t nextStream = 1;
};

State& state() {
  // A function-local static, built on first use and shared by every entry point.
  static State s;
  return s;
}

std::string quoted(Text text) {
  // A null pointer and an empty text both show as <null>; a text Hi shows as "Hi", quotes
  // included.
  if (!text || !*text) return "<null>";
  return "\"" + std::string(*text) + "\"";
}

int32_t answer(const std::string& name, const std::vector<std::string>& args = {}) {
  std::string call = name + "(";
  // A ", " goes before every argument after the first, as in Mrm_TTSSpeak("Hello", -1, 0, 0, 0).
  for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
  state().calls.push_back(call + ")");
  // The call is recorded before the script is looked up, so calls that answer an error appear in
  // the transcript too.
  auto it = state().scripts.find(name);
  return it == state().scripts.end() ? kOk : it->second;
}

std::string number(int64_t value) {
  return std::to_string(value);
}

}  // namespace

void reset() {
  state() = State{};
}
void script(const std::string& entryPoint, int32_t code) {
  state().scripts[entryPoint] = code;
}
std::vector<std::string> transcript() {
  return state().calls;
}
void clearTranscript() {
  state().calls.clear();
}
Window noticeWindow() {
  return state().window;
}
void notify(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  msgwin::sendMessage(state().window, message, wParam, lParam);
}

}  // namespace mrm::fake

using namespace mrm;
using mrm::fake::answer;

extern "C" {

int32_t Mrm_TTSInit(Window window) {
  // The transcript shows only whether a window was given, not its value.
  int32_t code = answer("Mrm_TTSInit", {window ? "window" : "0"});
  if (code == kOk) fake::state().window = window;
  return code;
}
int32_t Mrm_TTSSpeak(Text text, int32_t synchronous, int32_t xmlTags, int32_t isFile, int32_t punctuate,
                     int32_t* streamNo) {
  int32_t code = answer("Mrm_TTSSpeak", {fake::quoted(text), fake::number(synchronous), fake::number(xmlTags),
                                         fake::number(isFile), fake::number(punctuate)});
  if (code == kOk && streamNo) *streamNo = fake::state().nextStream++;
  return code;
}
int32_t Mrm_TTSChangeVoice(Text tokenId) {
  return answer("Mrm_TTSChangeVoice", {fake::quoted(tokenId)});
}
int32_t Mrm_TTSWaitUntilDone(int32_t waitTime) {
  return answer("Mrm_TTSWaitUntilDone", {fake::number(waitTime)});
}
void Mrm_TTSCleanup() {
  // Cleanup returns nothing, so a code scripted for it is recorded and then dropped; the same
  // holds for Mrm_TTSResetSaveToWave.
  answer("Mrm_TTSCleanup");
}
int32_t Mrm_TTSSetVolume(int32_t volume) {
  return answer("Mrm_TTSSetVolume", {fake::number(volume)});
}
int32_t Mrm_TTSSetRate(int32_t rate) {
  return answer("Mrm_TTSSetRate", {fake::number(rate)});
}
int32_t Mrm_TTSSetPriority(int32_t priority) {
  return answer("Mrm_TTSSetPriority", {fake::number(priority)});
}
int32_t Mrm_TTSPause() {
  return answer("Mrm_TTSPause");
}
int32_t Mrm_TTSResume() {
  return answer("Mrm_TTSResume");
}
int32_t Mrm_TTSStop() {
  return answer("Mrm_TTSStop");
}
int32_t Mrm_TTSSkip(int32_t amount) {
  return answer("Mrm_TTSSkip", {fake::number(amount)});
}
int32_t Mrm_TTSSpeakWave(Text fileName) {
  return answer("Mrm_TTSSpeakWave", {fake::quoted(fileName)});
}
int32_t Mrm_TTSSavToWave(Text fileName) {
  return answer("Mrm_TTSSavToWave", {fake::quoted(fileName)});
}
void Mrm_TTSResetSaveToWave() {
  answer("Mrm_TTSResetSaveToWave");
}
int32_t Mrm_TTSGetStatus() {
  return answer("Mrm_TTSGetStatus");
}
int32_t Mrm_TTSSetSyncSpeakTimeout(int32_t timeout) {
  return answer("Mrm_TTSSetSyncSpeakTimeout", {fake::number(timeout)});
}
int32_t Mrm_TTSSetOutputFormat(Text formatName) {
  return answer("Mrm_TTSSetOutputFormat", {fake::quoted(formatName)});
}
int32_t Mrm_TTSSetDestination(Text tokenId) {
  return answer("Mrm_TTSSetDestination", {fake::quoted(tokenId)});
}

}  // extern "C"
