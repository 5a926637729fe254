/*
 * Copies a request's settings and text into the worker's plain-type order: the text becomes
 * UTF-16, break lengths are narrowed to int32_t, and marks keep only their positions, not their
 * names.
 */
#include "speak_order_of.h"

#include <utility>

namespace sapi {

SpeakOrder speakOrderOf(const SynthesisRequest& r, std::string engineVoice, std::string languageVariant) {
  SpeakOrder order;
  static_cast<SynthesisSettings&>(order) = r;
  order.engineVoice = std::move(engineVoice);
  order.languageVariant = std::move(languageVariant);
  order.text = r.text.toStdU16String();
  for (const Break& b : r.breaks) order.breaks.push_back({b.at, int32_t(b.ms)});
  for (const Mark& m : r.marks) order.marks.push_back(m.at);
  return order;
}

}  // namespace sapi
