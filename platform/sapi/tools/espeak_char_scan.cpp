// Finds the characters that make the installed espeak-ng misbehave. Runs under valgrind only: it
// speaks blocks of code points with one voice of the voice table the way the engine wrapper does,
// and where valgrind's error count grows it halves the block until single code points are left.
// Prints each such code point in hexadecimal, one a line. scripts/scan-espeak-characters runs it
// for every language and writes the table the engine wrapper filters with.
//
//   espeak_char_scan --languages                 the languages of the voice table
//   espeak_char_scan LANGUAGE FIRST-LAST...      scan the ranges (hexadecimal) with that language;
//                                                above U+FFFF only the assigned code points
#include <espeak-ng/speak_lib.h>
#include <valgrind/valgrind.h>

#include <QChar>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "espeak_voice_catalog.h"
#include "espeak_voice_listing.h"
#include "espeak_voice_table.h"

namespace {

constexpr size_t kBlock = 64;

int discardAudio(short*, int, espeak_EVENT*) {
  return 0;
}

// Under valgrind the engine spends most of its time making audio, which the characters do not
// change: the fastest rate before espeak-ng hands the audio to its speed-up stage, and the highest
// pitch (fewer harmonics a sample), make far less of it from the same text.
void speakFast() {
  espeak_SetParameter(espeakRATE, espeakRATE_MAXIMUM - 1, 0);
  espeak_SetParameter(espeakPITCH, 100, 0);
}

// Each code point alone and twice in a row, between blanks: a digit misbehaves alone, others only
// within a word. A letter of another script stands before each: espeak-ng misreads many characters
// only when it switches to their script, which it would do once for a whole block of them.
void speak(const std::vector<char32_t>& codePoints) {
  std::wstring text;
  for (char32_t c : codePoints) {
    text += L' ';
    text += c >= 0x400 && c < 0x530 ? L'\u03B1' : L'\u0430';  // Greek alpha in Cyrillic, else Cyrillic a
    text += L' ';
    text += wchar_t(c);
    text += L' ';
    text += wchar_t(c);
    text += wchar_t(c);
  }
  text += L'.';
  espeak_Synth(text.c_str(), (text.size() + 1) * sizeof(wchar_t), 0, POS_CHARACTER, 0,
               espeakCHARS_WCHAR | espeakENDPAUSE, nullptr, nullptr);
}

unsigned errorsAfter(const std::vector<char32_t>& codePoints) {
  const unsigned before = VALGRIND_COUNT_ERRORS;
  speak(codePoints);
  return VALGRIND_COUNT_ERRORS - before;
}

void bisect(const std::vector<char32_t>& codePoints) {
  if (codePoints.empty() || errorsAfter(codePoints) == 0) return;
  if (codePoints.size() == 1) {
    std::printf("%04X\n", unsigned(codePoints.front()));
    std::fflush(stdout);
    return;
  }
  const auto half = codePoints.begin() + long(codePoints.size() / 2);
  bisect({codePoints.begin(), half});
  bisect({half, codePoints.end()});
}

void scan(const std::vector<char32_t>& codePoints) {
  for (size_t at = 0; at < codePoints.size(); at += kBlock) {
    const auto from = codePoints.begin() + long(at);
    bisect({from, from + long(std::min(kBlock, codePoints.size() - at))});
    std::fprintf(stderr, "espeak_char_scan: up to U+%04X\r",
                 unsigned(*(from + long(std::min(kBlock, codePoints.size() - at)) - 1)));
  }
  std::fprintf(stderr, "\n");
}

// Above U+FFFF, where most code points are unassigned or private, the assigned ones.
bool scanned(char32_t c) {
  if (c < 0x10000) return c < 0xD800 || c > 0xDFFF;
  const QChar::Category category = QChar::category(c);
  return category != QChar::Other_NotAssigned && category != QChar::Other_PrivateUse;
}

std::vector<char32_t> rangeOf(const std::string& text) {
  const size_t dash = text.find('-');
  const char32_t first = char32_t(std::strtoul(text.substr(0, dash).c_str(), nullptr, 16));
  const char32_t last =
      dash == std::string::npos ? first : char32_t(std::strtoul(text.substr(dash + 1).c_str(), nullptr, 16));
  std::vector<char32_t> codePoints;
  for (char32_t c = first; c <= last && c <= 0x10FFFF; ++c)
    if (scanned(c)) codePoints.push_back(c);
  return codePoints;
}

std::string languageOf(const char* languageVariant) {
  const std::string s(languageVariant);
  return s.substr(0, s.find('+'));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--languages") {
    std::set<std::string> printed;
    for (const sapi::EspeakTableVoice& voice : sapi::espeakVoiceTable())
      if (printed.insert(languageOf(voice.languageVariant)).second)
        std::printf("%s\n", languageOf(voice.languageVariant).c_str());
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: espeak_char_scan --languages | LANGUAGE FIRST-LAST...\n");
    return 2;
  }
  if (!RUNNING_ON_VALGRIND) {
    std::fprintf(stderr, "espeak_char_scan: run it under valgrind (scripts/scan-espeak-characters)\n");
    return 2;
  }
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr,
                        espeakINITIALIZE_DONT_EXIT | espeakINITIALIZE_PHONEME_EVENTS) <= 0) {
    std::fprintf(stderr, "espeak_char_scan: espeak-ng does not start\n");
    return 1;
  }
  espeak_SetSynthCallback(discardAudio);
  const auto name =
      sapi::EspeakVoiceCatalog(sapi::listEspeakVoices()).resolve(argv[1], sapi::VoiceGender::Male);
  if (!name || espeak_SetVoiceByName(name->c_str()) != EE_OK) {
    std::fprintf(stderr, "espeak_char_scan: espeak-ng has no voice for %s\n", argv[1]);
    return 1;
  }
  speakFast();
  if (errorsAfter({U'a'}) != 0) std::fprintf(stderr, "espeak_char_scan: plain text already gives errors\n");
  for (int i = 2; i < argc; ++i) scan(rangeOf(argv[i]));
  return 0;
}
