#include "speak_order_of.h"

#include <utility>

namespace sapi {

SpeakOrder speakOrderOf(const SynthesisRequest& r, std::string engineVoice, std::string languageVariant) {
  SpeakOrder order;
  order.engineVoice = std::move(engineVoice);
  order.languageVariant = std::move(languageVariant);
  order.text = r.text.toStdU16String();
  order.rate = int32_t(r.rate);
  order.volume = int32_t(r.volume);
  order.pitch = int32_t(r.pitch);
  order.spell = r.spell;
  order.emphasis = r.emphasis;
  order.endOfText = r.endOfText;
  order.punctuation = r.punctuation;
  for (const Break& b : r.breaks) order.breaks.push_back({b.at, int32_t(b.ms)});
  for (const Mark& m : r.marks) order.marks.push_back(m.at);
  return order;
}

}  // namespace sapi
