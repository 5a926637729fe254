// The keyword chat bot of the main window. A personality file (*.ia) gives it a gender, the
// languages it speaks, its yes and no words, keyword lines each followed by a counter-question and
// an answer, evasive replies, and rude-word patterns with their replies. Rispondi answers one
// question; it draws its random replies from core::random().
//
// Personality file: ANSI text, lines ending at CR LF or a lone CR, sections in this order, each
// marker a whole line: preamble, "//HEAD", "//PHRASES", "//EVASIVE", "//DIRTY WORDS",
// "//REPLY TO DIRTY WORDS". The bot is ready once the last section was read to the end of the file.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "settings/kel_path_manager.h"

class Parlo {
 public:
  Parlo();

  // The answer to the question; "" while not ready or for a blank question. When ready, the
  // question is left trimmed and upper-cased.
  QString Rispondi(QString& In_Domanda);

  bool IsReady() const { return isReady_; }
  const QString& Gender() const { return gender_; }
  const QString& LinguaCode() const { return linguaCode_; }

  // Resets the bot and reads the personality from the file (a full path).
  void LoadIAFile(const QString& In_IAFileName);

  // What a loaded personality holds, for the program's own checks.
  const QString& IAFileName() const { return iaFileName_; }
  const QStringList& YesWords() const { return yesWords_; }
  const QStringList& NoWords() const { return noWords_; }
  const QStringList& Phrases() const { return phrases_; }
  const QStringList& EvasiveReplies() const { return evasiveReplies_; }
  const QStringList& DirtyWords() const { return dirtyWords_; }
  const QStringList& DirtyReplies() const { return dirtyReplies_; }
  int32_t CounterQuestionIndex() const { return counterQuestionIndex_; }

  static constexpr int kHistorySize = 11;

  // The word helpers of Rispondi, open to tests.
  static int SplitWords(const QString& text, QStringList& words);
  static int16_t ScoreKeywordLine(const QStringList& question, int questionCount, QStringList keywords,
                                  int keywordCount);
  static bool IsFunctionWord(const QString& word);
  // Only blanks are trimmed; tabs stay.
  static QString TrimBlanks(const QString& text);

 private:
  void reset(const QString& fileName);
  void readFile(const QByteArray& bytes);

  bool IsPhraseInHistory(int32_t position) const;
  void PushPhraseHistory(int32_t position);
  // The line at `position` trimmed, with `mark` added unless it already ends a sentence.
  QString phraseLine(int32_t position, QChar mark) const;
  bool isDirty(const QStringList& words) const;
  static QString randomReply(const QStringList& replies);

  QString iaFileName_;
  QString gender_;
  QString linguaCode_;
  bool isReady_ = false;
  QStringList yesWords_;
  QStringList noWords_;
  QStringList phrases_;
  QStringList evasiveReplies_;
  QStringList dirtyWords_;
  QStringList dirtyReplies_;
  // Positions of phrase lines given out last, oldest first; -1 marks an empty slot.
  std::array<int32_t, kHistorySize> phraseHistory_;
  int32_t counterQuestionIndex_ = -1;
  KelPathManager pathManager_;
};
