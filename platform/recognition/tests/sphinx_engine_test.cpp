// The real engine: PocketSphinx listening to the audio layer's file source.
#include <audio/devices.h>

#include <recognition/recognizer.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <QSignalSpy>

#include <cstdlib>

namespace recognition {
namespace {

std::unique_ptr<RecoContext> listenToFile(const char* file) {
  // Points the audio layer's file source at the named test file, set before the recognizer is
  // made.
  qputenv("AUDIO_SOURCE_FILE", QByteArray(ORABEL_TEST_DATA_DIR "/") + file);
  InprocRecognizer recognizer;
  for (const Token& input : recognizer.audioInputs()) {
    // When no file-source input is listed, the recognizer keeps its default input.
    if (input.id == audio::kFileSourceDeviceId) recognizer.setAudioInput(input);
  }
  return recognizer.createRecoContext();
}

TEST(SphinxEngine, ListsTheInstalledModel) {
  const std::vector<Token> recognizers = SharedRecognizer().recognizers();
  ASSERT_FALSE(recognizers.empty());
  // The installed model is expected first in the list, which is also the one an inproc recognizer
  // uses by default.
  EXPECT_EQ(recognizers[0].id, "pocketsphinx:en-us");
}

bool sphinxLoaded() {
  // RTLD_NOLOAD never loads the library; it only answers a handle when the library is already in
  // the process, and dlclose drops the reference this probe added.
  void* handle = dlopen("libpocketsphinx.so.3", RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Lists the recognizers and exits 0 when that left the library unloaded and a recognition
// context (which makes a decoder) loaded it.
[[noreturn]] void listThenMakeAContext() {
  const bool listed = !SharedRecognizer().recognizers().empty();
  // The check comes after the listing, so the test shows that listing recognizers did not load the
  // library.
  const bool notBefore = !sphinxLoaded();
  const bool made = listenToFile("yes.wav") != nullptr;
  // The exit code carries the outcome, since this runs in a child process.
  std::exit(listed && notBefore && made && sphinxLoaded() ? 0 : 1);
}

TEST(SphinxEngine, TheLibraryIsLoadedOnlyWhenADecoderIsFirstMade) {
  // A process of its own, so that no other case has loaded the library before.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The threadsafe style re-executes the test binary for the child, so the child does not inherit
  // a library that earlier tests already loaded in this process. The previous style is restored
  // after the check.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts any stderr output; only the exit code is checked.
  EXPECT_EXIT(listThenMakeAContext(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(SphinxEngine, HearsAKeywordFromTheFileSource) {
  // Both keywords are active each time, so each file must be heard as its own word.
  for (const char* word : {"yes", "no"}) {
    std::unique_ptr<RecoContext> context = listenToFile((std::string(word) + ".wav").c_str());
    ASSERT_TRUE(context);
    QSignalSpy recognized(context.get(), &RecoContext::Recognition);
    RecoGrammar* grammar = context->createGrammar(0);
    GrammarRule* rule = grammar->rules().add("NomeRegola", kSRATopLevel, 1);
    for (const char* keyword : {"yes", "no"}) {
      ASSERT_TRUE(
          rule->initialState()->addWordTransition(nullptr, keyword, " ", kSGLexical, "", 0, "", 1.0f));
    }
    ASSERT_TRUE(grammar->rules().commit());
    ASSERT_TRUE(grammar->cmdSetRuleState("NomeRegola", kSGDSActive));
    // This waits up to 60 seconds for the decoder to cut an utterance from the file.
    ASSERT_TRUE(recognized.wait(60000)) << word;
    EXPECT_EQ(recognized.first().at(0).value<RecoResult>().text, word);
  }
  // Clearing the variable keeps the file source set here from reaching later tests.
  qunsetenv("AUDIO_SOURCE_FILE");
}

// What dictation makes of synthetic speech varies; that it hears words at all shows the path works.
TEST(SphinxEngine, DictationHearsWordsFromTheFileSource) {
  std::unique_ptr<RecoContext> context = listenToFile("hello.wav");
  ASSERT_TRUE(context);
  QSignalSpy recognized(context.get(), &RecoContext::Recognition);
  RecoGrammar* grammar = context->createGrammar(0);
  ASSERT_TRUE(grammar->dictationLoad("", kSLOStatic));
  ASSERT_TRUE(grammar->dictationSetState(kSGDSActive));
  ASSERT_TRUE(recognized.wait(60000));
  // Only that some text came back is checked, not which words.
  EXPECT_FALSE(recognized.first().at(0).value<RecoResult>().text.empty());
  qunsetenv("AUDIO_SOURCE_FILE");
}

TEST(SphinxEngine, KnowsOnlyPlainVocabularyWords) {
  std::unique_ptr<RecoContext> context = listenToFile("yes.wav");
  ASSERT_TRUE(context);
  GrammarState* start = context->createGrammar(0)->rules().add("R", kSRATopLevel, 1)->initialState();
  // Mixed case and a two-word phrase are accepted, because words are lowercased and each word is
  // looked up alone.
  EXPECT_TRUE(start->addWordTransition(nullptr, "Hello World", " ", kSGLexical, "", 0, "", 1.0f));
  // Refused: an unknown spelling, and words holding characters outside letters, digits and the
  // characters ' - . _ that the engine lets into grammar text.
  for (const char* word : {"zzxqvw", "yes;", "<no>", "a|b"}) {
    EXPECT_FALSE(start->addWordTransition(nullptr, word, " ", kSGLexical, "", 0, "", 1.0f)) << word;
  }
  qunsetenv("AUDIO_SOURCE_FILE");
}

}  // namespace
}  // namespace recognition
