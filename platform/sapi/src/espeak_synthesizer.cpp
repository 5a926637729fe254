#include "espeak_synthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "espeak_character_filter.h"
#include "sapi/phoneme_numbers.h"
#include "spoken_numbers.h"

namespace sapi {
namespace {

// Each call's output goes to the sink of the request being synthesised.
struct CallContext {
  SynthesisSink* sink = nullptr;
  const std::vector<int>* toRequest = nullptr;  // engine text index -> request text index, -1 for markup
  std::u16string_view requestText;
  int sampleRate = 22050;
  bool stopped = false;
  bool holdQuiet = false;  // only text that more text follows loses its closing pause
  // The quiet end of what came so far. espeak-ng ends every call with a pause; between two
  // segments of one text it would lengthen the gap (and a SILENCE tag) beyond what was asked.
  std::vector<int16_t> quietTail;
  // A phoneme is handed on when the next one is known (its duration and successor with it).
  struct Held {
    int phoneme = 0;
    int ms = 0;
  };
  std::optional<Held> heldPhoneme;
  int64_t samplesSeen = 0;
  TextSpan lastWord{-1, 0};

  int64_t sampleAt(int ms) const { return int64_t(ms) * sampleRate / 1000; }
  void phoneme(int number, int ms) {
    if (heldPhoneme)
      sink->phoneme(heldPhoneme->phoneme, number, ms - heldPhoneme->ms, sampleAt(heldPhoneme->ms));
    heldPhoneme = Held{number, ms};
  }
  // One event per word of the text: the later words of a spoken number fall on the number again.
  void word(int start, int end, int ms) {
    const TextSpan span = wholeNumberAt(requestText, {start, std::max(end - start, 0)});
    if (span == lastWord) return;
    lastWord = span;
    sink->word(span.position, span.length, sampleAt(ms));
  }
  void flushPhoneme() {
    const int endMs = int(samplesSeen * 1000 / sampleRate);
    if (heldPhoneme)
      sink->phoneme(heldPhoneme->phoneme, 0, std::max(0, endMs - heldPhoneme->ms), sampleAt(heldPhoneme->ms));
    heldPhoneme.reset();
  }
};

constexpr int kQuiet = 16;

// Hands on everything up to the last loud sample and keeps the quiet rest for later.
bool deliver(CallContext& ctx, std::span<const int16_t> samples) {
  auto lastLoud =
      std::find_if(samples.rbegin(), samples.rend(), [](int16_t v) { return std::abs(v) > kQuiet; });
  if (lastLoud == samples.rend()) {
    ctx.quietTail.insert(ctx.quietTail.end(), samples.begin(), samples.end());
    return true;
  }
  size_t loud = size_t(samples.rend() - lastLoud);
  if (!ctx.quietTail.empty()) {
    if (!ctx.sink->audio(ctx.quietTail)) return false;
    ctx.quietTail.clear();
  }
  if (!ctx.sink->audio(samples.first(loud))) return false;
  ctx.quietTail.assign(samples.begin() + long(loud), samples.end());
  return true;
}

int mapPosition(const std::vector<int>& map, int enginePos) {
  for (int i = std::max(enginePos, 0); i < int(map.size()); ++i)
    if (map[i] >= 0) return map[i];
  return map.empty() ? 0 : std::max(0, map.back());
}

int onSynth(short* wav, int count, espeak_EVENT* events) {
  auto* ctx = static_cast<CallContext*>(events->user_data);
  if (!ctx || ctx->stopped) return 1;
  for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type == espeakEVENT_PHONEME) {
      ctx->phoneme(
          phonemeOfEspeak(std::string_view(e->id.string, strnlen(e->id.string, sizeof e->id.string))),
          e->audio_position);
    } else if (e->type == espeakEVENT_MARK && e->id.name) {
      ctx->sink->bookmark(std::atoi(e->id.name), ctx->sampleAt(e->audio_position));
    } else if (e->type == espeakEVENT_WORD && e->length > 0) {  // it reports empty words too
      int start = mapPosition(*ctx->toRequest, e->text_position - 1);
      int end = mapPosition(*ctx->toRequest, e->text_position - 1 + std::max(e->length, 1) - 1) + 1;
      ctx->word(start, end, e->audio_position);
    }
  }
  std::span<const int16_t> samples(reinterpret_cast<const int16_t*>(wav),
                                   wav ? size_t(std::max(count, 0)) : 0);
  ctx->samplesSeen += int64_t(samples.size());
  if (!samples.empty() && !(ctx->holdQuiet ? deliver(*ctx, samples) : ctx->sink->audio(samples))) {
    ctx->stopped = true;
    return 1;
  }
  return 0;
}

// The engine reads whole code points; a surrogate pair maps back to its first half.
char32_t codePointAt(std::u16string_view text, int& i) {
  const auto high = [](char16_t u) { return u >= 0xD800 && u < 0xDC00; };
  const auto low = [](char16_t u) { return u >= 0xDC00 && u < 0xE000; };
  const char16_t unit = text[size_t(i)];
  if (high(unit) && size_t(i) + 1 < text.size() && low(text[size_t(i) + 1])) {
    const char16_t next = text[size_t(++i)];
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(next) - 0xDC00);
  }
  return unit;
}

void appendText(std::wstring& out, std::vector<int>& map, std::u16string_view text, int from, int to,
                bool escape, const EspeakCharacterFilter& filter) {
  for (int i = from; i < to; ++i) {
    const int start = i;
    const char32_t c = filter(codePointAt(text, i));
    const wchar_t* esc = !escape    ? nullptr
                         : c == '<' ? L"&lt;"
                         : c == '>' ? L"&gt;"
                         : c == '&' ? L"&amp;"
                                    : nullptr;
    if (!esc) {
      out.push_back(wchar_t(c));
      map.push_back(start);
      continue;
    }
    for (const wchar_t* p = esc; *p; ++p) {
      out.push_back(*p);
      map.push_back(start);
    }
  }
}

void appendMarkup(std::wstring& out, std::vector<int>& map, const wchar_t* markup) {
  for (const wchar_t* p = markup; *p; ++p) {
    out.push_back(*p);
    map.push_back(-1);
  }
}

// Sound per engine callback: a few callbacks per line, each cheap to hand on. Much longer buffers
// cost the engine more per call than they save.
constexpr int kCallbackMs = 200;

}  // namespace

EspeakSynthesizer::EspeakSynthesizer() {
  sampleRate_ = std::max(0, espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kCallbackMs, nullptr,
                                              espeakINITIALIZE_DONT_EXIT | espeakINITIALIZE_PHONEME_EVENTS));
  if (sampleRate_ > 0) espeak_SetSynthCallback(onSynth);
}

SynthesisResult EspeakSynthesizer::synthesize(const SpeakOrder& order, SynthesisSink& sink) {
  if (sampleRate_ <= 0) return SynthesisResult::Failed;
  if (order.engineVoice != currentVoice_) {
    if (espeak_SetVoiceByName(order.engineVoice.c_str()) != EE_OK) return SynthesisResult::VoiceRefused;
    currentVoice_ = order.engineVoice;
  }
  if (order.languageVariant != currentVariant_ || !filter_) {
    filter_ = &EspeakCharacterFilter::forLanguageVariant(order.languageVariant);
    currentVariant_ = order.languageVariant;
  }
  // The speech API's rate scales the speed by three at +10 and by a third at -10.
  int wpm = int(std::lround(espeakRATE_NORMAL * std::pow(3.0, order.rate / 10.0)));
  espeak_SetParameter(espeakRATE, std::clamp(wpm, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
  espeak_SetParameter(espeakVOLUME, int(order.volume), 0);
  espeak_SetParameter(espeakPITCH, int(50 + 5 * order.pitch), 0);
  espeak_SetParameter(espeakPUNCTUATION, order.punctuation ? espeakPUNCT_ALL : espeakPUNCT_NONE, 0);

  std::wstring text;
  std::vector<int> map;
  // Markup only where it is needed: the engine reads plain text faster.
  const bool ssml = order.spell || order.emphasis || !order.breaks.empty() || !order.marks.empty();
  if (order.emphasis) appendMarkup(text, map, L"<emphasis>");
  if (order.spell) appendMarkup(text, map, L"<say-as interpret-as=\"characters\">");
  // Marks and breaks in text order; a mark is named by its index, which needs no escaping.
  std::vector<std::pair<int, std::wstring>> inserts;
  for (size_t i = 0; i < order.marks.size(); ++i)
    inserts.emplace_back(order.marks[i], L"<mark name=\"" + std::to_wstring(i) + L"\"/>");
  for (const OrderBreak& b : order.breaks)
    inserts.emplace_back(b.at, L"<break time=\"" + std::to_wstring(b.ms) + L"ms\"/>");
  std::stable_sort(inserts.begin(), inserts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  int from = 0;
  for (const auto& [at, markup] : inserts) {
    appendText(text, map, order.text, from, at, true, *filter_);
    appendMarkup(text, map, markup.c_str());
    from = at;
  }
  appendText(text, map, order.text, from, int(order.text.size()), ssml, *filter_);
  if (order.spell) appendMarkup(text, map, L"</say-as>");
  if (order.emphasis) appendMarkup(text, map, L"</emphasis>");

  CallContext ctx{&sink, &map, order.text, sampleRate_, false, !order.endOfText, {}, {}, 0};
  unsigned flags = espeakCHARS_WCHAR | (ssml ? espeakSSML : 0) | (order.endOfText ? espeakENDPAUSE : 0);
  espeak_ERROR err = espeak_Synth(text.c_str(), (text.size() + 1) * sizeof(wchar_t), 0, POS_CHARACTER, 0,
                                  flags, nullptr, &ctx);
  if (order.endOfText && !ctx.stopped && !ctx.quietTail.empty()) sink.audio(ctx.quietTail);
  if (!ctx.stopped) ctx.flushPhoneme();
  return err == EE_OK || ctx.stopped ? SynthesisResult::Spoken : SynthesisResult::Failed;
}

}  // namespace sapi
