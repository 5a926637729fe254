// The host's side of a function library, against a small fixture library: descriptions read from
// the resources, calls with the host's conventions, variables set through the host window.
#include <gtest/gtest.h>

#include <host/function_library.h>
#include <host/global_memory.h>

namespace {

// The functions keep the order of the name list, so index 1 is fxEcho and index 2 is fxSet; find
// takes the upper-case resource name.
TEST(FunctionLibrary, ReadsTheDescriptionsInListOrder) {
  host::FunctionLibrary pfl;
  ASSERT_TRUE(pfl.load("./libpfl_fixture.so")) << pfl.error();
  ASSERT_EQ(pfl.functions().size(), 3u);
  EXPECT_EQ(pfl.functions()[0].name, "fxCount");
  EXPECT_EQ(pfl.functions()[2].argTypes, "ASS");
  EXPECT_EQ(pfl.functions()[1].resultType, "S");
  EXPECT_EQ(pfl.functions()[1].help, "Result:=fxEcho(\"Text\")\r\n\r\nAnswers its argument.");
  EXPECT_NE(pfl.find("FXECHO"), nullptr);
}

TEST(FunctionLibrary, CallsWithTheHostConventions) {
  host::FunctionLibrary pfl;
  ASSERT_TRUE(pfl.load("./libpfl_fixture.so"));
  EXPECT_EQ(pfl.call("fxCount", {}).integer, 42);
  EXPECT_EQ(pfl.call("fxEcho", {"hello"}).text, "hello");

  host::CallResult set = pfl.call("fxSet", {"Status", "done"});
  EXPECT_EQ(set.integer, 1);
  EXPECT_EQ(pfl.variables().at("Status"), "done");
  // variables keeps only the last value, while the log keeps both messages fxSet sends, in order.
  EXPECT_EQ(pfl.variableLog(),
            (std::vector<std::pair<std::string, std::string>>{{"Status", ""}, {"Status", "done"}}));

  // fxEcho takes exactly one argument, so zero or two arguments are refused without a call, as is
  // a name the library lacks.
  EXPECT_FALSE(pfl.call("fxEcho", {}).called);
  EXPECT_FALSE(pfl.call("fxEcho", {"a", "b"}).called);
  EXPECT_FALSE(pfl.call("fxMissing", {}).called);
}

TEST(FunctionLibrary, MissingLibraryOrDescriptionsFailToLoad) {
  host::FunctionLibrary none;
  EXPECT_FALSE(none.load("./libno_such_pfl.so"));
  host::FunctionLibrary plain;
  EXPECT_FALSE(plain.load("./libwsock32.so"));  // a library without descriptions
  EXPECT_EQ(plain.error(), "no function list resource");
}

TEST(GlobalMemory, BlocksCarryTheirSizeAndFreeOnce) {
  // The expectations follow the Windows conventions: an unlock that ends the last lock returns
  // false, and a successful free returns 0.
  host::HGLOBAL block = host::GlobalAlloc(host::kGmemMoveable | host::kGmemZeroInit, 16);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(host::GlobalSize(block), 16u);
  auto* bytes = static_cast<char*>(host::GlobalLock(block));
  EXPECT_EQ(bytes[15], 0);
  EXPECT_FALSE(host::GlobalUnlock(block));
  EXPECT_EQ(host::GlobalFree(block), 0u);
  EXPECT_EQ(host::GlobalLock(0), nullptr);
}

}  // namespace
