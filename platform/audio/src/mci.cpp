/*
 * Runs text commands against wave buffers held by alias in one process-wide session. run() splits
 * a command into tokens, lower-cases the verb and the arguments for matching, and keeps the
 * original arguments for the alias and the save path. It then finds the device by its alias,
 * ignoring case, and calls the matching WaveBuffer method, whose result code becomes the reply.
 * Positions are counted in bytes, or in milliseconds after "set <alias> time format ms". The
 * numeric entry points reach the same devices through the ids that open returns.
 */
#include "audio/mci.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include "core/ascii.h"
#include "wave_buffer.h"

namespace audio {
namespace {

// Splits at blanks; a double-quoted token may hold blanks (the quotes are removed). Nothing when a
// quote is left open.
std::optional<std::vector<std::string>> tokenize(const std::string& command) {
  std::vector<std::string> tokens;
  size_t i = 0;
  // A quote starts a quoted token only at the start of a token. In ab"c d" the first token is ab"c
  // with its quote kept, and d" is a second token.
  while (i < command.size()) {
    if (std::isspace(static_cast<unsigned char>(command[i]))) {
      ++i;
    } else if (command[i] == '"') {
      size_t end = command.find('"', i + 1);
      if (end == std::string::npos) return std::nullopt;
      // A pair of quotes with nothing between them gives an empty token.
      tokens.push_back(command.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < command.size() && !std::isspace(static_cast<unsigned char>(command[end]))) ++end;
      tokens.push_back(command.substr(i, end - i));
      i = end;
    }
  }
  return tokens;
}

std::optional<uint64_t> number(const std::string& text) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only a whole string of digits counts as a number. A sign, any other character, or a value
  // beyond 64 bits gives nothing.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

uint64_t toUnits(const WaveBuffer& b, uint64_t bytes) {
  // Milliseconds are truncated. At 176400 bytes a second, 88200 bytes are 500 ms, and 88300 bytes
  // are still 500 ms.
  return b.timeInMs ? bytes * 1000 / uint64_t(b.format().bytesPerSecond()) : bytes;
}

uint64_t fromUnits(const WaveBuffer& b, uint64_t units) {
  if (!b.timeInMs) return units;
  // Example: 500 ms at 176400 bytes a second gives 88200 bytes.
  return units * uint64_t(b.format().bytesPerSecond()) / 1000;
}

const char* modeName(uint32_t mode) {
  switch (mode) {
    case kMciModeStop:
      return "stopped";
    case kMciModePlay:
      return "playing";
    case kMciModeRecord:
      return "recording";
    case kMciModeSeek:
      return "seeking";
    case kMciModePause:
      return "paused";
    default:
      return "not ready";
  }
}

MciReply answer(uint32_t error) {
  return {error, {}};
}  // a result with no text
MciReply answer(const std::string& text) {
  return {kMciOk, text};
}

std::optional<std::string> statusItem(WaveBuffer& b, const std::string& item) {
  WaveFormat f = b.format();
  if (item == "mode") return modeName(b.mode());
  if (item == "position") return std::to_string(toUnits(b, b.positionBytes()));
  if (item == "length") return std::to_string(toUnits(b, b.lengthBytes()));
  if (item == "channels") return std::to_string(f.channels);
  if (item == "bitspersample") return std::to_string(f.bitsPerSample);
  if (item == "samplespersec") return std::to_string(f.sampleRate);
  if (item == "bytespersec") return std::to_string(f.bytesPerSecond());
  if (item == "alignment") return std::to_string(f.blockAlign());
  return std::nullopt;
}

}  // namespace

MciSession::MciSession() = default;
MciSession::~MciSession() = default;

MciSession& MciSession::instance() {
  static MciSession session;
  return session;
}

std::shared_ptr<WaveBuffer> MciSession::byAlias(const std::string& alias) const {
  std::string key = core::asciiLowerCase(alias);
  for (const auto& [id, device] : devices_)
    if (core::asciiLowerCase(device->alias) == key) return device;
  return nullptr;
}

std::shared_ptr<WaveBuffer> MciSession::byId(uint32_t id) const {
  auto it = devices_.find(id);
  return it == devices_.end() ? nullptr : it->second;
}

MciReply MciSession::sendString(const std::string& command, size_t returnSize) {
  MciReply reply = run(command);
  if (returnSize == 0) {
    reply.text.clear();
  } else if (reply.text.size() + 1 > returnSize) {
    return answer(kMciErrReturnTooSmall);
  }
  return reply;
}

MciReply MciSession::run(const std::string& command) {
  auto parsed = tokenize(command);
  if (!parsed || parsed->empty()) return answer(kMciErrUnknownCommand);
  std::vector<std::string> t = *parsed;
  const std::string verb = core::asciiLowerCase(t[0]);
  // args keep their case and are used for the alias and the save path. words holds lower-cased
  // copies at the same indexes and is used to match keywords.
  std::vector<std::string> args(t.begin() + 1, t.end());
  std::vector<std::string> words;
  for (const auto& a : args) words.push_back(core::asciiLowerCase(a));

  if (verb == "open") {
    // open new type waveaudio alias <name>
    if (words.empty() || words[0] != "new") return answer(kMciErrBadArgument);
    std::string type, alias;
    // Keywords come in pairs after new. A keyword without its value, or any unknown keyword, is
    // refused. When a keyword is repeated, its last value wins.
    for (size_t i = 1; i < words.size(); i += 2) {
      if (i + 1 >= words.size()) return answer(kMciErrBadArgument);
      if (words[i] == "type")
        type = words[i + 1];
      else if (words[i] == "alias")
        alias = args[i + 1];
      else
        return answer(kMciErrBadArgument);
    }
    // The alias all is refused because "close all" uses that word to name every device.
    if (type != "waveaudio" || alias.empty() || core::asciiLowerCase(alias) == "all")
      return answer(kMciErrBadArgument);
    // Aliases are compared without regard to case, so Sound and sound name the same device.
    if (byAlias(alias)) return answer(kMciErrAliasInUse);
    // Ids only count up, so an id is not handed out again after its device closes. The new id is
    // the reply's text.
    uint32_t id = nextId_++;
    devices_[id] = std::make_shared<WaveBuffer>(id, alias);
    return answer(std::to_string(id));
  }
  if (verb == "close" && words.size() == 1 && words[0] == "all") {
    devices_.clear();
    return answer(kMciOk);
  }
  static const std::vector<std::string> deviceVerbs = {"close", "record", "stop", "pause", "resume",
                                                       "play",  "save",   "set",  "status"};
  if (std::find(deviceVerbs.begin(), deviceVerbs.end(), verb) == deviceVerbs.end())
    return answer(kMciErrUnknownCommand);
  if (args.empty()) return answer(kMciErrBadArgument);
  auto device = byAlias(args[0]);
  if (!device) return answer(kMciErrUnknownDevice);
  WaveBuffer& b = *device;
  // Counts the words after the alias. Each verb below accepts only its own count, and any other
  // count falls through to a bad argument.
  const size_t extra = words.size() - 1;

  if (verb == "close" && extra == 0) {
    devices_.erase(b.id);
    return answer(kMciOk);
  }
  if (verb == "record" && extra == 0) return answer(b.record());
  if (verb == "stop" && extra == 0) return answer(b.stop());
  if (verb == "pause" && extra == 0) return answer(b.pause());
  if (verb == "resume" && extra == 0) return answer(b.resume());
  if (verb == "play") {
    uint64_t from = 0;
    // In "play <alias> from N", N is in the device's current time units and is turned into bytes.
    if (extra == 2 && words[1] == "from") {
      auto n = number(words[2]);
      if (!n) return answer(kMciErrBadArgument);
      from = fromUnits(b, *n);
    } else if (extra != 0) {
      return answer(kMciErrBadArgument);
    }
    return answer(b.play(from));
  }
  if (verb == "save" && extra == 1) return answer(b.save(args[1]));
  if (verb == "set" && extra == 3 && words[1] == "time" && words[2] == "format") {
    if (words[3] == "ms" || words[3] == "milliseconds")
      b.timeInMs = true;
    else if (words[3] == "bytes")
      b.timeInMs = false;
    else
      return answer(kMciErrBadArgument);
    return answer(kMciOk);
  }
  if (verb == "status" && extra == 1) {
    auto value = statusItem(b, words[1]);
    return value ? answer(*value) : answer(kMciErrBadArgument);
  }
  return answer(kMciErrBadArgument);
}

uint32_t MciSession::deviceId(const std::string& alias) {
  auto device = byAlias(alias);
  // 0 stands for no device with that alias.
  return device ? device->id : 0;
}

uint32_t MciSession::statusMode(uint32_t deviceId, uint32_t& mode) {
  auto device = byId(deviceId);
  if (!device) return kMciErrUnknownDevice;
  // mode is written only when the device exists.
  mode = device->mode();
  return kMciOk;
}

uint32_t MciSession::setWaveInput(uint32_t deviceId, uint32_t input) {
  auto device = byId(deviceId);
  return device ? device->setInput(input) : kMciErrUnknownDevice;
}

uint32_t MciSession::setWaveOutput(uint32_t deviceId, uint32_t output) {
  auto device = byId(deviceId);
  return device ? device->setOutput(output) : kMciErrUnknownDevice;
}

uint32_t MciSession::setWaveFormat(uint32_t deviceId, const MciWaveFormat& f) {
  auto device = byId(deviceId);
  if (!device) return kMciErrUnknownDevice;
  // Only PCM with 8 or 16 bits, one or two channels and 1000 to 192000 samples a second is
  // accepted.
  bool pcm = f.formatTag == 1 && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
             (f.channels == 1 || f.channels == 2) && f.samplesPerSec >= 1000 && f.samplesPerSec <= 192000;
  WaveFormat wanted{int(f.samplesPerSec), f.bitsPerSample, f.channels};
  // blockAlign and avgBytesPerSec must equal what the format itself gives. A description that
  // contradicts itself is refused rather than corrected.
  if (!pcm || f.blockAlign != wanted.blockAlign() || f.avgBytesPerSec != uint32_t(wanted.bytesPerSecond()))
    return kMciErrBadArgument;
  return device->setFormat(wanted);
}

}  // namespace audio
