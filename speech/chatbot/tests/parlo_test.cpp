/*
 * Checks Parlo against personality files: fixtures from the test data folder, the shipped
 * personality, and small files written to a scratch folder, most of them built by personality()
 * around a head and phrase section of the test's own. Loading tests read the head, the section
 * lists and the line-end handling; word tests call the static helpers directly. Answer tests drive
 * Rispondi through play(), which pins the random draw of each turn with ScopedDraw and checks the
 * pending counter-question after it. Answer tests that must not share history load a fresh bot for
 * each case.
 */
#include "chatbot/parlo.h"

#include <core/random.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

namespace {

QString fixture(const char* name) {
  return QStringLiteral(ORABEL_TEST_DATA_DIR "/") + QString::fromUtf8(name);
}

// Writes the bytes into the test's scratch folder and returns the path.
QString writeScratch(const QString& name, const QByteArray& bytes) {
  const QString path = testmain::scratchPath(name);
  // A failed write is reported, but the test goes on with the path.
  EXPECT_TRUE(testmain::writeAll(path, bytes));
  return path;
}

// The sections of a ready personality around a head and phrases of the test's own.
QByteArray personality(const QByteArray& head, const QByteArray& phrases) {
  // Its evasive reply "Boh." and the rude word SCEMO, answered by "Ehi!", are what the answer
  // tests expect back.
  return "//HEAD\r\n" + head + "//PHRASES\r\n" + phrases +
         "//EVASIVE\r\nBoh.\r\n//DIRTY WORDS\r\nSCEMO\r\n//REPLY TO DIRTY WORDS\r\nEhi!\r\n";
}

// Makes core::random() hand out one number for the length of a scope.
class ScopedDraw {
 public:
  // fake_ is declared before previous_, so it exists when its address goes to setRandom; the
  // destructor puts the earlier source back, or nullptr when setRandom handed back this same fake.
  explicit ScopedDraw(double number) : fake_({number}), previous_(core::setRandom(&fake_)) {}
  ~ScopedDraw() { core::setRandom(previous_ == &fake_ ? nullptr : previous_); }

 private:
  core::FakeRandom fake_;
  core::RandomSource* previous_;
};

// A load that does not reach a ready file still keeps the path and leaves the reset defaults:
// Female, "410,1040", SI, NO and no phrases.
TEST(ParloLoad, ResetValuesWithoutAReadyFile) {
  struct Case {
    const char* name;
    QByteArray bytes;  // null: no file at all
  } cases[] = {
      {"missing", QByteArray()},
      {"empty", QByteArray("")},
      {"no head", QByteArray("//PHRASES\r\n musica\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null array means no file, while QByteArray("") is non-null and is written as an empty
    // file.
    const QString path = c.bytes.isNull() ? fixture("no-such.ia") : writeScratch("bot.ia", c.bytes);
    Parlo bot;
    bot.LoadIAFile(path);
    EXPECT_FALSE(bot.IsReady());
    EXPECT_EQ(bot.IAFileName(), path);
    EXPECT_EQ(bot.Gender(), "Female");
    EXPECT_EQ(bot.LinguaCode(), "410,1040");
    EXPECT_EQ(bot.YesWords(), QStringList{"SI"});
    EXPECT_EQ(bot.NoWords(), QStringList{"NO"});
    EXPECT_TRUE(bot.Phrases().isEmpty());
  }
}

// As the expectations show, head keys match in any case, gender values come back upper-cased ("M"
// becomes MALE), and the lingua code keeps its text after '='. Yes and no words are upper-cased
// and split at commas, with their blanks kept.
TEST(ParloLoad, HeadLines) {
  struct Case {
    QByteArray head;
    const char* gender;
    const char* lingua;
    QStringList yes;
    QStringList no;
  } cases[] = {
      {"Gender = Female\r\n", "FEMALE", "410,1040", {"SI"}, {"NO"}},
      {"GENDER=M\r\n", "MALE", "410,1040", {"SI"}, {"NO"}},
      {"LinguaCode = 409, 1033\r\n", "Female", "409, 1033", {"SI"}, {"NO"}},
      {"LinguaCode without a value\r\n", "Female", "410,1040", {"SI"}, {"NO"}},
      {"YES=si, certo\r\n", "Female", "410,1040", {"SI", " CERTO"}, {"NO"}},
      {"Yes = sì\r\nNo = no,mai\r\n", "Female", "410,1040", {"SÌ"}, {"NO", "MAI"}},
      // Any head line holding "no" and a "=" is taken for the no words.
      {"Nome=Anna\r\n", "Female", "410,1040", {"SI"}, {"ANNA"}},
      {"a comment line\r\n", "Female", "410,1040", {"SI"}, {"NO"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head.toStdString());
    Parlo bot;
    // The phrase triple is the same in every case; only the head differs.
    bot.LoadIAFile(writeScratch("bot.ia", personality(c.head, " musica\r\nQ\r\nA\r\n")));
    EXPECT_TRUE(bot.IsReady());
    EXPECT_EQ(bot.Gender(), c.gender);
    EXPECT_EQ(bot.LinguaCode(), c.lingua);
    EXPECT_EQ(bot.YesWords(), c.yes);
    EXPECT_EQ(bot.NoWords(), c.no);
  }
}

// Keyword lines keep their leading blank and empty lines stay in the list, so phrase positions
// count them.
TEST(ParloLoad, SectionsByPosition) {
  Parlo bot;
  bot.LoadIAFile(fixture("musica.ia"));
  ASSERT_TRUE(bot.IsReady());
  EXPECT_EQ(bot.Phrases(),
            (QStringList{" MUSICA CANZONE", "Ti piace la musica", "Anche a me piace", " CANE CANE",
                         "Hai un cane", "Io ho un gatto.", " PIZZA+", "Ti piace la pizza?",
                         "Con la mozzarella!", "", "", " CITTÀ", "Vivi in città", "Io vivo in campagna"}));
  EXPECT_EQ(bot.EvasiveReplies(), (QStringList{"Non capisco.", "Dimmi di più.", "Parliamo d'altro."}));
  EXPECT_EQ(bot.DirtyWords(), (QStringList{"STUPID?", "CRETIN*"}));
  EXPECT_EQ(bot.DirtyReplies(), (QStringList{"Che maleducato!", "Non si dice."}));
}

// Each case checks readiness and the last two lists. Ready needs every marker as a whole line, so
// a marker with a trailing blank is read as an evasive reply, and the lines after it follow it
// into the evasive list.
TEST(ParloLoad, FileEndings) {
  const QByteArray head = "//HEAD\r\n//PHRASES\r\n musica\r\nQ\r\nA\r\n//EVASIVE\r\nBoh.\r\n";
  struct Case {
    const char* name;
    QByteArray bytes;
    bool ready;
    QStringList evasive;
    QStringList replies;
  } cases[] = {
      {"LF line ends",
       "//HEAD\n//PHRASES\n musica\nQ\nA\n//EVASIVE\nBoh.\n//DIRTY WORDS\n//REPLY TO DIRTY "
       "WORDS\nEhi!\n\nOh!\n",
       true,
       {"Boh."},
       {"Ehi!", "", "Oh!"}},
      {"mixed line ends", head + "//DIRTY WORDS\n//REPLY TO DIRTY WORDS\rEhi!\n", true, {"Boh."}, {"Ehi!"}},
      {"lone CR line ends",
       "//HEAD\r//PHRASES\r//EVASIVE\rBoh.\r//DIRTY WORDS\r//REPLY TO DIRTY WORDS\rEhi!\r",
       true,
       {"Boh."},
       {"Ehi!"}},
      {"last line of one byte is not read",
       head + "//DIRTY WORDS\r\n//REPLY TO DIRTY WORDS\r\nEhi!\r\nX",
       true,
       {"Boh."},
       {"Ehi!"}},
      {"last line of two bytes is read",
       head + "//DIRTY WORDS\r\n//REPLY TO DIRTY WORDS\r\nEhi!\r\nXY",
       true,
       {"Boh."},
       {"Ehi!", "XY"}},
      {"empty lines inside a list stay, trailing ones go",
       head + "//DIRTY WORDS\r\n//REPLY TO DIRTY WORDS\r\nEhi!\r\n\r\nOh!\r\n\r\n\r\n",
       true,
       {"Boh."},
       {"Ehi!", "", "Oh!"}},
      {"ends on the reply marker", head + "//DIRTY WORDS\r\n//REPLY TO DIRTY WORDS\r\n", true, {"Boh."}, {}},
      {"no reply section", head + "//DIRTY WORDS\r\nSCEMO\r\n", false, {"Boh."}, {}},
      {"marker with a trailing blank is a reply",
       head + "//DIRTY WORDS \r\n//REPLY TO DIRTY WORDS\r\nEhi!\r\n",
       false,
       {"Boh.", "//DIRTY WORDS ", "//REPLY TO DIRTY WORDS", "Ehi!"},
       {}},
      {"Windows-1252 bytes",
       head + "//DIRTY WORDS\r\n//REPLY TO DIRTY WORDS\r\nPerch\xE8?\r\n",
       true,
       {"Boh."},
       {"Perchè?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Parlo bot;
    bot.LoadIAFile(writeScratch("bot.ia", c.bytes));
    EXPECT_EQ(bot.IsReady(), c.ready);
    EXPECT_EQ(bot.EvasiveReplies(), c.evasive);
    EXPECT_EQ(bot.DirtyReplies(), c.replies);
  }
}

// The stale entries "old0" to "old3" are overwritten and the fifth word is appended; '-' is no
// separator, so "-X" survives.
TEST(ParloWords, SplitScoreAndFunctionWords) {
  QStringList words{"old0", "old1", "old2", "old3"};
  EXPECT_EQ(Parlo::SplitWords("L'AMICO,  \"DEL\"\tMUSICA+ -X?", words), 5);
  EXPECT_EQ(words, (QStringList{"L", "AMICO", "DEL", "MUSICA+", "-X"}));
  words = {"keep"};
  // With no word at all, the count is 0 and the list is left as it was.
  EXPECT_EQ(Parlo::SplitWords("?!. ...", words), 0);
  EXPECT_EQ(words, QStringList{"keep"});

  // Worked scores: "MUSICA+" gives 6 * 2 + 1 = 13, "A+" gives 1 * 2 + 1 = 3, and "CANE" against
  // two "CANE" keywords gives 4 + 4 = 8; "CITTÀ" counts five characters.
  struct Case {
    QStringList question;
    QStringList keywords;
    int16_t score;
  } cases[] = {
      {{"MUSICA"}, {"MUSICA", "CANZONE"}, 6},
      {{"MUSICO"}, {"MUSICA"}, 6},  // O and A are both endings
      {{"MUSICAL"}, {"MUSICA"}, 0},
      {{"MUSICU"}, {"MUSICA"}, 0},
      {{"MUSICA"}, {"MUSICA+"}, 13},
      {{"CANE"}, {"CANE", "CANE"}, 8},
      {{"CANE", ""}, {"CANE", "CANE"}, 8},  // a repeat removed by Rispondi
      {{"CANE", "CANE"}, {"CANE"}, 4},      // a keyword is used up by its first match
      {{"A"}, {"A+"}, 3},
      {{"A"}, {"E"}, 0},  // one letter compares exactly
      {{"CITTÀ"}, {"CITTÀ"}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question.join(u' ').toStdString() + " / " + c.keywords.join(u' ').toStdString());
    EXPECT_EQ(Parlo::ScoreKeywordLine(c.question, static_cast<int>(c.question.size()), c.keywords,
                                      static_cast<int>(c.keywords.size())),
              c.score);
  }

  for (const char* word : {"SÌ", "NÈ", "CIOÈ", "PERCHÈ", "È", "E", "DELL'", "LORO", "ESATTO"}) {
    EXPECT_TRUE(Parlo::IsFunctionWord(QString::fromUtf8(word))) << word;
  }
  // Lower case, a missing apostrophe or accent, and the empty word are not function words.
  for (const char* word : {"sì", "DELL", "PERCHE", "MUSICA", ""}) {
    EXPECT_FALSE(Parlo::IsFunctionWord(QString::fromUtf8(word))) << word;
  }
}

struct Turn {
  const char* question;
  double draw;  // the random number a random reply gets
  const char* answer;
  int32_t counterQuestion;  // pending afterwards
};

// Each turn gets its own ScopedDraw, so a draw covers just that Rispondi; the question is a copy
// because Rispondi rewrites it.
void play(Parlo& bot, const std::vector<Turn>& turns) {
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.question);
    ScopedDraw draw(t.draw);
    QString question = QString::fromUtf8(t.question);
    EXPECT_EQ(bot.Rispondi(question), QString::fromUtf8(t.answer));
    EXPECT_EQ(bot.CounterQuestionIndex(), t.counterQuestion);
  }
}

// Worked cases on musica.ia: "pizza" scores 5 * 2 + 1 = 11 on " PIZZA+", and its counter-question
// already ends in '?'. "CITTA" scores 0 on "CITTÀ" because À is no ending, so the draw 0.5 picks
// the second of three evasive replies. "stupid" is one letter short of "STUPID?", so 0.99 picks
// the third. "  Musica's  " splits into MUSICA and S. "?!..." has no words, and draw 0 gives the
// first evasive reply.
TEST(ParloAnswers, SingleQuestions) {
  const std::vector<Turn> cases = {
      {"musica", 0, "Ti piace la musica?", 0},
      {"  Musica's  ", 0, "Ti piace la musica?", 0},
      {"la musica", 0, "Anche a me piace.", -1},
      {"perchè musica", 0, "Anche a me piace.", -1},
      {"è musica?", 0, "Anche a me piace.", -1},
      {"cioè musica", 0, "Anche a me piace.", -1},
      {"perche musica", 0, "Ti piace la musica?", 0},
      {"musico", 0, "Ti piace la musica?", 0},
      {"musical", 0, "Non capisco.", -1},
      {"pizza", 0, "Ti piace la pizza?", 6},
      {"città", 0, "Vivi in città?", 11},
      {"CITTA", 0.5, "Dimmi di più.", -1},
      {"sei uno stupido", 0, "Che maleducato!", -1},
      {"sei una stupida", 0, "Che maleducato!", -1},
      {"supercretini musica", 0.6, "Non si dice.", -1},
      {"stupid", 0.99, "Parliamo d'altro.", -1},
      {"stupidone", 0, "Non capisco.", -1},
      {"?!...", 0, "Non capisco.", -1},
      {"   ", 0, "", -1},
  };
  for (const Turn& t : cases) {
    // A fresh bot per case keeps the history and pending counter-questions from carrying over.
    Parlo bot;
    bot.LoadIAFile(fixture("musica.ia"));
    play(bot, {t});
  }
}

// One bot serves all turns, so the history and the pending counter-question carry from turn to
// turn.
TEST(ParloAnswers, ScriptedDialogue) {
  Parlo bot;
  bot.LoadIAFile(fixture("musica.ia"));
  play(bot, {
                {"musica", 0, "Ti piace la musica?", 0},
                {"si", 0, "Anche a me piace.", -1},
                {"musica", 0, "Non capisco.", -1},  // its answer was given lately: passed over
                {"  la pizza  ", 0, "Con la mozzarella!", -1},
                {"cane", 0, "Hai un cane?", 3},
                {"no", 0.5, "Dimmi di più.", -1},       // not a yes: the counter-question lapses
                {"cane", 0, "Io ho un gatto.", -1},     // its counter-question was asked lately
                {"sì", 0.99, "Parliamo d'altro.", -1},  // no question pending: a plain function word
                {"città", 0, "Vivi in città?", 11},
                {"sì", 0, "Io vivo in campagna.", -1},
            });
}

// A bot never loaded is not ready, and then the question is not touched.
TEST(ParloAnswers, QuestionIsTrimmedAndUpperCasedOnlyWhenReady) {
  Parlo bot;
  QString question = "  musica ";
  EXPECT_EQ(bot.Rispondi(question), "");
  EXPECT_EQ(question, "  musica ");
  bot.LoadIAFile(fixture("musica.ia"));
  EXPECT_EQ(bot.Rispondi(question), "Ti piace la musica?");
  EXPECT_EQ(question, "MUSICA");
}

TEST(ParloAnswers, AnswersComeBackAfterElevenOthers) {
  QByteArray phrases;
  // The file holds twelve triples "parolaK", "QK", "AK"; the function word IL in each question
  // makes every turn give the answer, never the counter-question.
  for (int k = 0; k < 12; ++k) {
    phrases += QByteArray(" parola") + QByteArray::number(k) + "\r\nQ" + QByteArray::number(k) + "\r\nA" +
               QByteArray::number(k) + "\r\n";
  }
  Parlo bot;
  bot.LoadIAFile(writeScratch("bot.ia", personality("", phrases)));
  ASSERT_TRUE(bot.IsReady());
  // A0 sits in the history after the first turn, so the same question then finds no candidate.
  play(bot, {{"il parola0", 0, "A0.", -1}, {"il parola0", 0, "Boh.", -1}});
  for (int k = 1; k <= 11; ++k) {
    QString question = QStringLiteral("il parola%1").arg(k);
    EXPECT_EQ(bot.Rispondi(question), QStringLiteral("A%1.").arg(k));
    question = "il parola0";
    // Still among the last eleven until the eleventh other answer pushes it out.
    EXPECT_EQ(bot.Rispondi(question), k < 11 ? QString("Boh.") : QString("A0."));
  }
}

TEST(ParloAnswers, IncompleteTriplesAndNewPersonalities) {
  // A keyword line without its answer line is no candidate.
  Parlo bot;
  bot.LoadIAFile(writeScratch("short.ia", personality("", " musica\r\nTi piace?\r\n")));
  ASSERT_TRUE(bot.IsReady());
  // "scemo" still gets its rude-word reply, so the bot answers even with no usable keyword line.
  play(bot, {{"musica", 0, "Boh.", -1}, {"scemo", 0, "Ehi!", -1}});

  // Loading another personality drops a counter-question of the old one.
  bot.LoadIAFile(fixture("musica.ia"));
  play(bot, {{"musica", 0, "Ti piace la musica?", 0}});
  // The counter-question pending at position 0 is gone after the next load.
  bot.LoadIAFile(writeScratch("other.ia", personality("", " gatto\r\nQ\r\nA\r\n")));
  EXPECT_EQ(bot.CounterQuestionIndex(), -1);
  // With nothing pending, SI matches no keyword of the new file and gets the evasive reply.
  play(bot, {{"si", 0, "Boh.", -1}});
}

// A file whose lists are all empty is still ready, and every reply drawn from an empty list is "".
TEST(ParloAnswers, EmptyReplyListsAnswerNothing) {
  Parlo bot;
  bot.LoadIAFile(writeScratch("bare.ia",
                              "//HEAD\r\n//PHRASES\r\n//EVASIVE\r\n//DIRTY WORDS\r\nSCEMO\r\n"
                              "//REPLY TO DIRTY WORDS\r\n"));
  ASSERT_TRUE(bot.IsReady());
  play(bot, {{"ciao", 0, "", -1}, {"scemo", 0, "", -1}});
}

TEST(ParloAnswers, ShippedPersonalityIsReadyAndTalks) {
  Parlo bot;
  // The shipped personality lies three folders up from the test data, under data.
  bot.LoadIAFile(QStringLiteral(ORABEL_TEST_DATA_DIR "/../../../data/Giulia.ia"));
  ASSERT_TRUE(bot.IsReady());
  EXPECT_EQ(bot.Gender(), "FEMALE");
  EXPECT_TRUE(bot.LinguaCode().contains("410"));
  QString question = "ti piace la musica?";
  EXPECT_FALSE(bot.Rispondi(question).isEmpty());
}

}  // namespace
