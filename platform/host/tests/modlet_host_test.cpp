/*
 * Tests the host side that a modlet talks to: opening and unloading a modlet library, and the
 * values, lists, handles, streams, scripting, path and file probe objects the host hands out.
 * Several tests end on the host's counters of live blocks, values, handles and outstanding
 * references, so each object made or queried there must be released before the check. Faults come
 * from the host itself: failing resizes, stream faults and the host kind.
 */
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>
#include <scratch_files.h>

#include "host/modlet_host.h"
#include "host/modlet_loader.h"

namespace {

using host::ModletHost;
using host::ModletLibrary;

// The class the test library offers for the registration interface, as the loader test checks.
const modlet::Guid kRegistrar = modlet::guid("10B4A09E-A394-11D1-90A6-000502768F1D");

// The order matters. While the registration object lives, the library reports kStillInUse and
// refuses to unload. Only after its release does unload succeed, and then the allocator must have
// no blocks left.
TEST(ModletLoader, LoadsAModletAndGivesEveryBlockBackBeforeUnloading) {
  ModletHost host;
  std::string error;
  std::unique_ptr<ModletLibrary> library = ModletLibrary::open("./libcinebox.so", &error);
  ASSERT_TRUE(library) << error;
  host.setLibrary(library.get());
  EXPECT_EQ(22u, library->classInfo(host).size());
  EXPECT_EQ(kRegistrar, library->classOffering(host, modlet::kIidRegistration));

  void* out = nullptr;
  ASSERT_EQ(modlet::kOk, library->createInterface(host, kRegistrar, modlet::kIidRegistration, &out));
  EXPECT_EQ(1, library->liveInstances());
  EXPECT_EQ(modlet::kStillInUse, library->canUnloadNow());
  EXPECT_FALSE(library->unload()) << "refused while an interface object lives";
  auto* registration = static_cast<modlet::Registration*>(out);
  EXPECT_EQ(modlet::kOk,
            registration->ops->registerClasses(registration, host.registryCache(), host.modletDictionary()));
  registration->ops->release(registration);
  EXPECT_EQ(0, library->liveInstances());
  EXPECT_TRUE(library->unload());
  EXPECT_EQ(0u, host.liveBlocks()) << "the allocator's leak count";
  EXPECT_EQ(0, host.outstandingReferences());
}

// A library lacking the DllCanUnloadNow export is refused with that name in the error, and a
// missing file is refused too.
TEST(ModletLoader, RefusesLibrariesThatAreNoModlets) {
  std::string error;
  EXPECT_FALSE(ModletLibrary::open("./libgdi32.so", &error));
  EXPECT_NE(std::string::npos, error.find("DllCanUnloadNow"));
  EXPECT_FALSE(ModletLibrary::open("./no-such-library.so", &error));
  ModletHost host;
  modlet::Result r = 0;
  auto library = ModletLibrary::open("./libcinebox.so", &error);
  ASSERT_TRUE(library);
  // An interface id that names no class gives null and kNoSuchClass.
  EXPECT_EQ(nullptr, library->createInstance(host, modlet::kIidHostValues, &r));
  EXPECT_EQ(modlet::kNoSuchClass, r);
}

struct HostObjects : testing::Test {
  ModletHost host;
  modlet::HostValues* values = host.values();
};

TEST_F(HostObjects, ValuesAndSymbolsRoundTrip) {
  modlet::Symbol a = 0, b = 0;
  ASSERT_EQ(modlet::kOk, values->ops->symbolOfText(values, "Value", &a));
  ASSERT_EQ(modlet::kOk, values->ops->symbolOfText(values, "value", &b));
  // Symbols match without regard to case, and textOfSymbol gives the spelling first registered.
  EXPECT_EQ(a, b) << "one symbol for any letter case";
  char name[modlet::kSymbolTextCapacity];
  EXPECT_EQ(modlet::kOk, values->ops->textOfSymbol(values, a, name, sizeof name));
  EXPECT_STREQ("Value", name);
  char tiny[3];
  values->ops->textOfSymbol(values, a, tiny, sizeof tiny);
  // Cut to two letters plus the terminator in three bytes.
  EXPECT_STREQ("Va", tiny) << "cut to the buffer";
  EXPECT_EQ(modlet::kBadArgument, values->ops->textOfSymbol(values, 9999, name, sizeof name));

  modlet::HostValue v{};
  std::int32_t type = -1, i = 0;
  double f = 0;
  const char* t = nullptr;
  values->ops->fromInteger(values, 42, &v);
  values->ops->typeOf(values, &v, &type);
  EXPECT_EQ(modlet::kValueInteger, type);
  EXPECT_EQ(modlet::kOk, values->ops->toFloat(values, &v, &f));
  EXPECT_EQ(42.0, f);
  values->ops->fromFloat(values, 2.6, &v);
  EXPECT_EQ(modlet::kOk, values->ops->toInteger(values, &v, &i));
  // 2.6 becomes 3, so the conversion rounds rather than truncates.
  EXPECT_EQ(3, i);
  EXPECT_EQ("2.6", host::describeValue(values, v));
  values->ops->fromText(values, "words", &v);
  EXPECT_EQ(modlet::kWrongValueType, values->ops->toInteger(values, &v, &i));
  EXPECT_EQ(modlet::kOk, values->ops->toText(values, &v, &t));
  EXPECT_STREQ("words", t);
  // One value is live before the release and none after it; a released value reads as void.
  EXPECT_EQ(1u, host.liveValues());
  values->ops->releaseValue(values, &v);
  EXPECT_EQ(0u, host.liveValues());
  values->ops->typeOf(values, &v, &type);
  EXPECT_EQ(modlet::kValueVoid, type);
  const modlet::HostRect rect{1, 2, 3, 4};
  values->ops->fromRect(values, &rect, &v);
  // The description swaps the first two fields and the last two fields of the rect as given.
  EXPECT_EQ("rect(2, 1, 4, 3)", host::describeValue(values, v));
  values->ops->releaseValue(values, &v);
  std::uint8_t rgb[4];
  EXPECT_EQ(modlet::kOk, values->ops->paletteColour(values, 200, rgb));
  // Palette index 200 gives 200 in the second byte; index 256 is refused.
  EXPECT_EQ(200, rgb[1]);
  EXPECT_EQ(modlet::kBadArgument, values->ops->paletteColour(values, 256, rgb));
}

TEST_F(HostObjects, ListsCountFromOne) {
  modlet::HostLists* lists = host.lists();
  modlet::HostValue list{}, item{}, out{};
  lists->ops->newList(lists, &list);
  for (int n : {10, 20}) {
    values->ops->fromInteger(values, n, &item);
    lists->ops->append(lists, &list, &item);
  }
  values->ops->fromText(values, "third", &item);
  lists->ops->append(lists, &list, &item);
  values->ops->releaseValue(values, &item);
  // Items count from 1: item 1 is the first, and 0 and 4 are out of range for three items.
  EXPECT_EQ(modlet::kOk, lists->ops->item(lists, &list, 1, &out));
  EXPECT_EQ("10", host::describeValue(values, out));
  EXPECT_EQ(modlet::kArgumentOutOfRange, lists->ops->item(lists, &list, 0, &out));
  EXPECT_EQ(modlet::kArgumentOutOfRange, lists->ops->item(lists, &list, 4, &out));
  EXPECT_EQ("[10, 20, \"third\"]", host::describeValue(values, list));
  // out holds the integer 10 here, so appending to it is refused as the wrong type.
  EXPECT_EQ(modlet::kWrongValueType, lists->ops->append(lists, &out, &out));
  values->ops->releaseValue(values, &list);
  // Releasing the list leaves no live value behind.
  EXPECT_EQ(0u, host.liveValues());
}

TEST_F(HostObjects, HandlesKeepTheirBytesWhenResized) {
  modlet::HostHandles* handles = host.handles();
  modlet::HostHandle h = handles->ops->allocate(handles, 4);
  std::memcpy(handles->ops->lock(handles, h), "abcd", 4);
  handles->ops->unlock(handles, h);
  // Growing from 4 to 64 bytes keeps the first four.
  EXPECT_NE(0, handles->ops->resize(handles, h, 64));
  EXPECT_EQ(64u, handles->ops->size(handles, h));
  EXPECT_EQ(0, std::memcmp(handles->ops->lock(handles, h), "abcd", 4));
  handles->ops->unlock(handles, h);
  // With resizes set to fail, resize answers 0.
  host.failResizes(true);
  EXPECT_EQ(0, handles->ops->resize(handles, h, 8));
  handles->ops->free(handles, h);
  EXPECT_EQ(0u, host.liveHandles());
}

TEST_F(HostObjects, StreamsOverFilesWithFaults) {
  const std::string path = testmain::scratch("s.bin").string();
  struct Row {
    // The flag makes open fail, and the number cuts the stream off after that many bytes.
    host::StreamFaults faults;
    modlet::Result open, write;
    std::uint32_t written;
  };
  // clang-format off
  const Row rows[] = {
    {{false, std::nullopt}, modlet::kOk,          modlet::kOk,          10},
    {{false, 4},            modlet::kOk,          modlet::kBadArgument, 4},
    {{true,  std::nullopt}, modlet::kBadArgument, modlet::kBadArgument, 0},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Each row starts without the file.
    std::remove(path.c_str());
    modlet::HostStream* stream = host.newFileStream(path, row.faults);
    EXPECT_EQ(row.open, stream->ops->open(stream, modlet::kStreamWrite, 0));
    // Starts at 99 so each row proves that write sets the count, even to 0.
    std::uint32_t done = 99;
    EXPECT_EQ(row.write, stream->ops->write(stream, "0123456789", 10, &done));
    EXPECT_EQ(row.written, done);
    stream->ops->close(stream);
    stream->ops->release(stream);
    EXPECT_EQ(row.written, testmain::fileBytes(path).size());
  }
  modlet::HostStream* reader = host.newFileStream(path, {false, 3});
  // The file is written after the stream is made but before it opens; the fault lets three of its
  // six bytes be read.
  std::ofstream(path) << "abcdef";
  reader->ops->open(reader, modlet::kStreamRead, 0);
  char buffer[8] = {};
  std::uint32_t got = 0;
  EXPECT_EQ(modlet::kOk, reader->ops->read(reader, buffer, 2, &got));
  EXPECT_EQ(modlet::kBadArgument, reader->ops->read(reader, buffer, 2, &got));
  // The second two-byte read gets one byte and fails, since three bytes have now been read.
  EXPECT_EQ(1u, got) << "cut off after 3 bytes";
  reader->ops->release(reader);
  EXPECT_EQ(0, host.outstandingReferences());
}

TEST_F(HostObjects, ScriptingAnswersFromItsTableAndKeepsATranscript) {
  host.setEvaluation("The RunMode", {std::nullopt, "Projector"});
  modlet::HostScripting* scripting = host.scripting();
  modlet::Symbol value = 0, doIt = 0;
  values->ops->symbolOfText(values, "VALUE", &value);
  values->ops->symbolOfText(values, "do", &doIt);
  modlet::HostValue argument{}, result{};
  values->ops->fromText(values, "the runmode", &argument);
  // The evaluation table is matched without regard to case: "the runmode" finds "The RunMode".
  EXPECT_EQ(modlet::kOk, scripting->ops->callHandler(scripting, value, 1, &argument, &result));
  EXPECT_EQ("\"Projector\"", host::describeValue(values, result));
  values->ops->releaseValue(values, &result);
  values->ops->releaseValue(values, &argument);
  values->ops->fromText(values, "the unknown", &argument);
  EXPECT_NE(modlet::kOk, scripting->ops->callHandler(scripting, value, 1, &argument, &result));
  EXPECT_EQ(modlet::kOk, scripting->ops->callHandler(scripting, doIt, 1, &argument, &result));
  // Only the do call enters the transcript, while both value calls count as evaluations.
  EXPECT_EQ(std::vector<std::string>{"the unknown"}, host.transcript());
  EXPECT_EQ(2, host.evaluations());
  values->ops->releaseValue(values, &argument);

  void* out = nullptr;
  // A default host offers scripting but no kind-zero interface; kind zero swaps the two.
  EXPECT_EQ(modlet::kNoSuchInterface,
            host.callback()->ops->queryInterface(host.callback(), &modlet::kIidHostKindZero, &out));
  host.setKind(ModletHost::Kind::KindZero);
  EXPECT_EQ(modlet::kNoSuchInterface,
            host.callback()->ops->queryInterface(host.callback(), &modlet::kIidHostScripting, &out));
  EXPECT_EQ(modlet::kOk,
            host.callback()->ops->queryInterface(host.callback(), &modlet::kIidHostKindZero, &out));
  auto* kindZero = static_cast<modlet::HostKindZero*>(out);
  kindZero->ops->release(kindZero);
  EXPECT_EQ(0, host.outstandingReferences());
}

TEST_F(HostObjects, SpriteHandlersFromTheTableSetTheResult) {
  // Handler results are given as text, yet #Cancel and 12 come back as a symbol and an integer,
  // not as quoted text.
  host.setHandlerResult("enterNode", "#Cancel");
  host.setHandlerResult("moved", "12");
  host.setEvaluation("the result", {std::nullopt, "from the table"});
  modlet::HostScripting* scripting = host.scripting();
  modlet::Symbol value = 0, doIt = 0;
  values->ops->symbolOfText(values, "value", &value);
  values->ops->symbolOfText(values, "do", &doIt);
  auto run = [&](const char* command) {
    modlet::HostValue argument{}, result{};
    values->ops->fromText(values, command, &argument);
    // do is called with no result pointer.
    scripting->ops->callHandler(scripting, doIt, 1, &argument, nullptr);
    values->ops->releaseValue(values, &argument);
    values->ops->fromText(values, "the result", &argument);
    scripting->ops->callHandler(scripting, value, 1, &argument, &result);
    std::string answer = host::describeValue(values, result);
    values->ops->releaseValue(values, &result);
    values->ops->releaseValue(values, &argument);
    return answer;
  };
  // Sprite handler names match without regard to case: #ENTERNODE finds enterNode.
  EXPECT_EQ("#Cancel", run("SendSprite 1, #ENTERNODE, 2"));
  EXPECT_EQ("12", run("SendSprite 1, #moved"));
  // A handler missing from the table leaves the result to the evaluation table.
  EXPECT_EQ("\"from the table\"", run("SendSprite 1, #exitHotSpot, 2"));  // a handler outside the table
  // Each of the three do commands is logged.
  EXPECT_EQ(3u, host.transcript().size());
}

TEST_F(HostObjects, PathsAndProbesAreMadeByTheCallback) {
  void* out = nullptr;
  modlet::HostCallback* callback = host.callback();
  ASSERT_EQ(modlet::kOk,
            callback->ops->createInstance(callback, &modlet::kClsidHostPath, &modlet::kIidHostPath, &out));
  auto* path = static_cast<modlet::HostPath*>(out);
  for (const char* remote : {"http://a", "HTTPS://b", "rtsp://c"}) {
    path->ops->set(path, remote, -1, 0, 0);
    // http, https in any case and rtsp count as remote; a plain path does not.
    EXPECT_EQ(1, path->ops->isRemote(path)) << remote;
  }
  path->ops->set(path, "/tmp", -1, 0, 0);
  EXPECT_EQ(0, path->ops->isRemote(path));
  ASSERT_EQ(modlet::kOk, callback->ops->createInstance(callback, &modlet::kClsidHostFileProbe,
                                                       &modlet::kIidHostFileProbe, &out));
  auto* probe = static_cast<modlet::HostFileProbe*>(out);
  EXPECT_EQ(0, probe->ops->exists(probe)) << "nothing attached";
  probe->ops->attach(probe, path);
  // Once attached to the /tmp path, the probe reports that it exists.
  EXPECT_EQ(1, probe->ops->exists(probe));
  probe->ops->release(probe);
  path->ops->release(path);
  // The path class refuses the values interface.
  EXPECT_EQ(modlet::kNoSuchInterface,
            callback->ops->createInstance(callback, &modlet::kClsidHostPath, &modlet::kIidHostValues, &out));
  EXPECT_EQ(0, host.outstandingReferences());
}

}  // namespace
