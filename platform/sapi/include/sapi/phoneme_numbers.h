// The phoneme numbers and visemes that Phoneme and Viseme events carry: our own phone set of
// American English (1-49) and the 22 mouth shapes (0 is silence). Each engine's phonemes are
// mapped onto it: espeak-ng's mnemonics here, which the synthesis worker (no Qt) maps, and the fake
// engine's one phoneme per letter in sapi/phonemes.h.
#pragma once

#include <string_view>

namespace sapi {

inline constexpr int kPhonemeSilence = 7;
inline constexpr int kVisemeCount = 22;

// The viseme (0-21) of a phoneme number; 0 for silence and unknown numbers.
int visemeOfPhoneme(int phoneme);
// The phoneme number of an espeak-ng mnemonic ("aI", "tS", "_:"); silence for pauses and unknowns.
int phonemeOfEspeak(std::string_view mnemonic);
// The number of a phone of our set by its name ("ae", "ch"); silence for an unknown name.
int phonemeNamed(std::string_view name);

}  // namespace sapi
