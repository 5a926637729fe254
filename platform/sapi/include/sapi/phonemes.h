// The phoneme numbers and visemes that Phoneme and Viseme events carry: our own phone set of
// American English (1-49) and the 22 mouth shapes (0 is silence). Each engine's phonemes are
// mapped onto it: espeak-ng's mnemonics, and the fake engine's one phoneme per letter.
#pragma once

#include <QChar>
#include <string_view>

namespace sapi {

inline constexpr int kPhonemeSilence = 7;
inline constexpr int kVisemeCount = 22;

// The viseme (0-21) of a phoneme number; 0 for silence and unknown numbers.
int visemeOfPhoneme(int phoneme);
// The phoneme number of an espeak-ng mnemonic ("aI", "tS", "_:"); silence for pauses and unknowns.
int phonemeOfEspeak(std::string_view mnemonic);
// The phoneme the fake engine speaks for a letter; 0 for a character that is not a letter.
int phonemeOfLetter(QChar letter);

}  // namespace sapi
