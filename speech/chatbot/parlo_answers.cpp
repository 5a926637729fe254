// How Parlo answers: rude words first, then the best-scoring keyword line (its counter-question,
// or its answer when the question holds a function word or the counter-question was asked lately),
// else an evasive reply.
#include <core/random.h>

#include <QSet>
#include <cmath>

#include "chatbot/parlo.h"

namespace {

// The apostrophe splits words, so "L'AMICO" gives "L" and "AMICO"; '+' and '-' do not, so "PIZZA+"
// stays whole.
bool isSeparator(QChar c) {
  static const QString kSeparators = QStringLiteral(" ,.:;'?!></\\*\"\t");
  return kSeparators.contains(c);
}

// The Italian gender and number endings, which a keyword accepts in place of its own.
bool isEnding(QChar c) {
  return c == u'E' || c == u'A' || c == u'I' || c == u'O';
}

bool endsSentence(const QString& text) {
  return text.endsWith(u'!') || text.endsWith(u'.') || text.endsWith(u'?');
}

// "STUPID?" takes a word of its own length that differs at most in the last character, such as
// "STUPIDO" but not "STUPIDONE"; "CRETIN*" takes any word holding "CRETIN", such as
// "SUPERCRETINI"; any other pattern must equal the word.
bool matchesPattern(const QString& word, const QString& pattern) {
  if (pattern.endsWith(u'?')) {
    return word.size() == pattern.size() && word.left(word.size() - 1) == pattern.left(pattern.size() - 1);
  }
  if (pattern.endsWith(u'*')) return word.contains(pattern.left(pattern.size() - 1));
  return word == pattern;
}

}  // namespace

QString Parlo::Rispondi(QString& In_Domanda) {
  if (!isReady_) return {};
  // Trimming comes before the emptiness check, so a question of blanks alone answers "".
  In_Domanda = TrimBlanks(In_Domanda).toUpper();
  if (In_Domanda.isEmpty()) return {};

  // The index is cleared first, so a pending counter-question lasts one question only: a whole
  // question equal to a yes word gets the answer two lines below the keyword line, and anything
  // else lets it lapse and is answered afresh.
  if (counterQuestionIndex_ != -1) {
    const int32_t answerAt = counterQuestionIndex_ + 2;
    counterQuestionIndex_ = -1;
    if (yesWords_.contains(In_Domanda) && answerAt < phrases_.size()) {
      PushPhraseHistory(answerAt);
      return phraseLine(answerAt, u'.');
    }
  }

  // Repeats after a word's first use are emptied in place, so n still counts them, but they score
  // nothing and isDirty skips them.
  QStringList question;
  const int n = SplitWords(In_Domanda, question);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (i != j && question[j] == question[i]) question[j].clear();
    }
  }

  // Rude words win over keywords.
  if (isDirty(question)) return randomReply(dirtyReplies_);

  // A tie keeps the earliest line; a line whose answer is still in the history is passed over.
  int16_t best = 0;
  int32_t bestLine = -1;
  for (int32_t p = 0; p < phrases_.size(); ++p) {
    // A keyword line needs both its counter-question and its answer after it.
    if (!phrases_[p].startsWith(u' ') || p + 2 >= phrases_.size()) continue;
    QStringList keywords;
    const int m = SplitWords(phrases_[p], keywords);
    const int16_t score = ScoreKeywordLine(question, n, keywords, m);
    if (score > best && !IsPhraseInHistory(p + 2)) {
      best = score;
      bestLine = p;
    }
  }
  if (bestLine < 0 || best < 1) return randomReply(evasiveReplies_);

  bool hasFunctionWord = false;
  for (const QString& word : question) {
    if (IsFunctionWord(word)) {
      hasFunctionWord = true;
      break;
    }
  }
  // A function word ("la musica") or a counter-question still in the history gives the answer;
  // otherwise the counter-question is asked and bestLine is kept for a yes. Example: "cane" asks
  // "Hai un cane?", and after "no" a second "cane" gives "Io ho un gatto."
  if (IsPhraseInHistory(bestLine + 1) || hasFunctionWord) {
    PushPhraseHistory(bestLine + 2);
    return phraseLine(bestLine + 2, u'.');
  }
  PushPhraseHistory(bestLine + 1);
  counterQuestionIndex_ = bestLine;
  return phraseLine(bestLine + 1, u'?');
}

bool Parlo::isDirty(const QStringList& words) const {
  for (const QString& word : words) {
    if (word.isEmpty()) continue;
    for (const QString& pattern : dirtyWords_) {
      if (matchesPattern(word, pattern)) return true;
    }
  }
  return false;
}

// Both callers check the position first; "Hai un cane" becomes "Hai un cane?", while "Io ho un
// gatto." stays as it is.
QString Parlo::phraseLine(int32_t position, QChar mark) const {
  QString line = TrimBlanks(phrases_[position]);
  if (!endsSentence(line)) line += mark;
  return line;
}

// With three replies, a draw of 0.5 picks floor(1.5) = 1 and 0.99 picks floor(2.97) = 2; the clamp
// keeps a draw of 1 on the last reply.
QString Parlo::randomReply(const QStringList& replies) {
  if (replies.isEmpty()) return {};
  const auto count = static_cast<double>(replies.size());
  auto at = static_cast<qsizetype>(std::floor(core::random().next() * count));
  if (at >= replies.size()) at = replies.size() - 1;
  return replies[at];
}

bool Parlo::IsPhraseInHistory(int32_t position) const {
  for (int32_t slot : phraseHistory_) {
    if (slot == position) return true;
  }
  return false;
}

// The oldest slot drops out and the new position goes last, so a position is gone after eleven
// further pushes.
void Parlo::PushPhraseHistory(int32_t position) {
  for (int i = 0; i + 1 < kHistorySize; ++i) phraseHistory_[i] = phraseHistory_[i + 1];
  phraseHistory_[kHistorySize - 1] = position;
}

// Overwrites from the front and appends only past the end, so entries beyond the returned count
// keep their old contents.
int Parlo::SplitWords(const QString& text, QStringList& words) {
  int count = 0;
  QString word;
  auto flush = [&] {
    if (word.isEmpty()) return;
    if (count < words.size()) {
      words[count] = word;
    } else {
      words.append(word);
    }
    ++count;
    word.clear();
  };
  for (QChar c : text) {
    if (isSeparator(c)) {
      flush();
    } else {
      word += c;
    }
  }
  flush();
  return count;
}

// Each question word scores its length for every keyword of equal length that it matches, and the
// last letters may differ when both are endings. A keyword ending in '+' is matched without the
// '+' and scores twice the length plus one, so "MUSICA" on "MUSICA+" gives 13. Matched keywords
// are cleared in this local copy: "CANE" on "CANE CANE" gives 8, while "CANE CANE" on "CANE" gives
// 4.
int16_t Parlo::ScoreKeywordLine(const QStringList& question, int questionCount, QStringList keywords,
                                int keywordCount) {
  int16_t sum = 0;
  for (int i = 0; i < questionCount; ++i) {
    const QString& q = question[i];
    const auto a = q.size();
    if (a == 0) continue;
    for (int j = 0; j < keywordCount; ++j) {
      QString& k = keywords[j];
      const auto b = k.size();
      int weight = 1;
      int bonus = 0;
      QString stem = k;
      auto e = b;
      if (a == b - 1 && k.endsWith(u'+')) {
        stem.chop(1);
        e = a;
        weight = 2;
        bonus = 1;
      }
      if (a != e) continue;
      bool match;
      // One-letter words compare exactly, so "A" does not take "E".
      if (e <= 1) {
        match = q == stem;
      } else {
        const QChar lastQ = q[a - 1];
        const QChar lastStem = stem[a - 1];
        match = QStringView(q).left(a - 1) == QStringView(stem).left(a - 1) &&
                (lastQ == lastStem || (isEnding(lastQ) && isEnding(lastStem)));
      }
      if (match) {
        k.clear();
        sum = static_cast<int16_t>(sum + a * weight + bonus);
      }
    }
  }
  return sum;
}

// Exact, case-sensitive lookup: "PERCHÈ" counts, while "PERCHE" and "sì" do not.
bool Parlo::IsFunctionWord(const QString& word) {
  static const QSet<QString> kFunctionWords = {
      u"ESATTO"_qs, u"SICURO"_qs, u"SI"_qs,     u"SÌ"_qs,     u"NO"_qs,      u"NE"_qs,     u"NE'"_qs,
      u"NÈ"_qs,     u"MA"_qs,     u"SE"_qs,     u"CIOE'"_qs,  u"CIOÈ"_qs,    u"MI"_qs,     u"TI"_qs,
      u"ESSO"_qs,   u"ESSI"_qs,   u"ESSE"_qs,   u"O"_qs,      u"OD"_qs,      u"QUEL"_qs,   u"QUELL'"_qs,
      u"QUELLO"_qs, u"QUELLA"_qs, u"QUELLE"_qs, u"QUELLI"_qs, u"QUEGLI"_qs,  u"E"_qs,      u"ED"_qs,
      u"COSA"_qs,   u"COME"_qs,   u"QUALE"_qs,  u"QUALI"_qs,  u"QUANTO"_qs,  u"QUANT'"_qs, u"QUANTA"_qs,
      u"QUANTE"_qs, u"QUANTI"_qs, u"QUANDO"_qs, u"DOVE"_qs,   u"PERCHE'"_qs, u"PERCHÈ"_qs, u"CHI"_qs,
      u"CHE"_qs,    u"È"_qs,      u"E'"_qs,     u"IL"_qs,     u"LA"_qs,      u"L'"_qs,     u"LO"_qs,
      u"LI"_qs,     u"LE"_qs,     u"GLI"_qs,    u"UN"_qs,     u"UN'"_qs,     u"UNA"_qs,    u"DEI"_qs,
      u"DI"_qs,     u"DEL"_qs,    u"DELL'"_qs,  u"DELLA"_qs,  u"DELLO"_qs,   u"DEGLI"_qs,  u"DELLE"_qs,
      u"A"_qs,      u"AD"_qs,     u"AL"_qs,     u"ALL'"_qs,   u"ALLO"_qs,    u"ALLA"_qs,   u"ALLE"_qs,
      u"AGLI"_qs,   u"DA"_qs,     u"DAL"_qs,    u"DALL'"_qs,  u"DALLO"_qs,   u"DALLA"_qs,  u"DALLE"_qs,
      u"DAGLI"_qs,  u"IN"_qs,     u"NEL"_qs,    u"NELL'"_qs,  u"NELLO"_qs,   u"NELLA"_qs,  u"NEGLI"_qs,
      u"NELLE"_qs,  u"CON"_qs,    u"SU"_qs,     u"SUL"_qs,    u"SULL'"_qs,   u"SULLO"_qs,  u"SULLA"_qs,
      u"SUGLI"_qs,  u"SULLE"_qs,  u"PER"_qs,    u"TRA"_qs,    u"FRA"_qs,     u"IO"_qs,     u"TU"_qs,
      u"LUI"_qs,    u"LEI"_qs,    u"NOI"_qs,    u"VOI"_qs,    u"LORO"_qs,
  };
  return kFunctionWords.contains(word);
}
