// An asset of the plug-in linked into the test, on a test host with a member site and recording
// actors and editors; values are read back in the host's text form.
#pragma once

#include <cstdio>
#include <string>

#include <host/modlet_member_host.h>

#include "frame/classes.h"
#include "frame/startup.h"
#include "frame/symbol_table.h"
#include "frame/tests/cinebox_host_fixture.h"
#include "member/quicktime_asset.h"
#include "member/tests/member_test_support.h"

namespace cinebox::test {

// Example: a result of 0x800407d5 prints as "0x800407d5". Ten characters and the terminator fit in
// 16 bytes.
inline std::string code(modlet::Result r) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", unsigned(r));
  return text;
}

// Joins the name onto the QTML_TEST_MEDIA directory.
inline std::string testMovie(const char* name) {
  return std::string(QTML_TEST_MEDIA) + "/" + name;
}

// Each test gets a fresh asset from the plug-in's class factory, along with recording actors and
// editors. The member site stays unlinked until a test calls link.
class AssetFixture : public cineboxtest::CineboxHost {
 protected:
  host::MemberSite site;
  // The host answers actor and editor requests through these; resetting actors hands actor
  // creation to the plug-in's own class.
  std::unique_ptr<host::RecordingActors> actors;
  std::unique_ptr<host::RecordingEditors> editors;
  modlet::Asset* asset = nullptr;

  // The host is set up first, then the recorders are registered, and the asset is made last.
  void SetUp() override {
    CineboxHost::SetUp();
    actors = std::make_unique<host::RecordingActors>(host, kClsidQuickTimeActor);
    editors = std::make_unique<host::RecordingEditors>(host);
    asset = newAsset();
  }
  void TearDown() override {
    // Tests that release asset early assign a new one before returning, so this release is not run
    // on a released asset.
    if (asset) asset->ops->release(asset);
    CineboxHost::TearDown();
  }

  modlet::Asset* newAsset() {
    return createInterface<modlet::Asset>(kClsidQuickTimeAsset, modlet::kIidAsset);
  }
  // Links the asset's member to the file as the host does: site, then the file change.
  void link(const std::string& file, modlet::Asset* to = nullptr, host::MemberSite* at = nullptr) {
    to = to ? to : asset;
    at = at ? at : &site;
    at->linkFile(file);
    // ASSERT_EQ returns only from link, not from the calling test, so a failed link lets the test
    // go on.
    ASSERT_EQ(modlet::kOk, to->ops->setAssetSite(to, at->object()));
    ASSERT_EQ(modlet::kOk, to->ops->mediaFileChanged(to, 0));
  }
  static modlet::Symbol sym(SymbolIndex index) { return Plugin().symbols()[index]; }
  QuickTimeAsset& assetObject(modlet::Asset* of = nullptr) {
    // Goes from the interface object to its owner and reads the QuickTimeAsset pointer stored just
    // past the owner.
    auto* instance = reinterpret_cast<modlet::InterfaceObject*>(of ? of : asset)->owner;
    return *reinterpret_cast<QuickTimeAsset**>(instance + 1)[0];
  }
  MemberMedia& media(modlet::Asset* of = nullptr) { return *assetObject(of).media(); }

  std::string text(const modlet::HostValue& value) { return host::describeValue(host.values(), value); }
  // The property as text, or its code when it fails.
  std::string get(SymbolIndex property, modlet::Asset* of = nullptr) {
    of = of ? of : asset;
    modlet::HostValue value{};
    const modlet::Result r = of->ops->getMemberProperty(of, sym(property), &value);
    // A failure becomes text such as "error 0x800407d5", so tables can compare results and
    // failures as strings.
    std::string shown = r == modlet::kOk ? text(value) : "error " + code(r);
    host.values()->ops->releaseValue(host.values(), &value);
    return shown;
  }
  modlet::HostValue integer(std::int32_t n) {
    modlet::HostValue v{};
    host.values()->ops->fromInteger(host.values(), n, &v);
    return v;
  }
  modlet::HostValue list(std::initializer_list<double> numbers) {
    modlet::HostValue v{};
    host.lists()->ops->newList(host.lists(), &v);
    for (double n : numbers) {
      modlet::HostValue item{};
      host.values()->ops->fromFloat(host.values(), n, &item);
      host.lists()->ops->append(host.lists(), &v, &item);
      host.values()->ops->releaseValue(host.values(), &item);
    }
    return v;
  }
  modlet::Result set(SymbolIndex property, modlet::HostValue value) {
    const modlet::Result r = asset->ops->setMemberProperty(asset, sym(property), &value);
    host.values()->ops->releaseValue(host.values(), &value);
    return r;
  }
  // The method's result as text, or its code when it fails.
  std::string call(SymbolIndex method, std::initializer_list<std::int32_t> numbers = {},
                   modlet::Asset* of = nullptr) {
    of = of ? of : asset;
    // Slot 0 stays empty and the numbers start at slot 1, so the count passed is one more than the
    // numbers given.
    std::vector<modlet::HostValue> args(1 + numbers.size());
    std::size_t i = 1;
    for (std::int32_t n : numbers) args[i++] = integer(n);
    modlet::HostValue result{};
    const modlet::Result r =
        of->ops->callMemberMethod(of, sym(method), std::int32_t(args.size()), args.data(), &result);
    std::string shown = r == modlet::kOk ? text(result) : "error " + code(r);
    host.values()->ops->releaseValue(host.values(), &result);
    // Every slot is released, including the untouched slot 0.
    for (auto& arg : args) host.values()->ops->releaseValue(host.values(), &arg);
    return shown;
  }
};

}  // namespace cinebox::test
