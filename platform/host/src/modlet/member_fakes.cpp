// Recording stand-ins for the classes the host supplies around a member: actors (until the
// plug-in offers its own) and the member editor.
#include "host/modlet_host.h"
#include "host/modlet_member_host.h"

namespace host {

namespace {

// The face must stay the first member, because actorOf turns an Actor pointer handed back by the
// plug-in into its FakeActor with a plain cast.
struct FakeActor {
  modlet::Actor face;
  // This is shared with RecordingActors' list, so the recorded reference count and notices stay
  // readable after the last release deletes the FakeActor.
  std::shared_ptr<RecordedActor> record;
};

FakeActor* actorOf(modlet::Actor* self) {
  return reinterpret_cast<FakeActor*>(self);
}

// One table serves every fake actor. It refuses every interface query, counts references in the
// shared record, and appends each notice with its argument in call order.
const modlet::ActorOps kActorOps = [] {
  modlet::ActorOps ops{};
  ops.queryInterface = [](modlet::Actor*, const modlet::Guid*, void** out) {
    *out = nullptr;
    return modlet::kNoSuchInterface;
  };
  ops.addRef = [](modlet::Actor* self) { return std::uint32_t(++actorOf(self)->record->references); };
  ops.release = [](modlet::Actor* self) {
    FakeActor* actor = actorOf(self);
    const int left = --actor->record->references;
    if (left == 0) delete actor;
    return std::uint32_t(left);
  };
  ops.notify = [](modlet::Actor* self, std::uint32_t notice, std::uintptr_t argument) {
    actorOf(self)->record->notices.push_back({notice, argument});
    return modlet::kOk;
  };
  return ops;
}();

// An editor starts with one reference, the one the factory hands out. Its calls, openResult and
// live pointers lead into the RecordingEditors that made it, so it must be released while that
// recorder still exists.
struct FakeEditor {
  modlet::MemberEditor face;
  RecordingEditors* owner;
  std::vector<std::string>* calls;
  modlet::Result* openResult;
  int* live;
  int references = 1;
};

FakeEditor* editorOf(modlet::MemberEditor* self) {
  return reinterpret_cast<FakeEditor*>(self);
}

const modlet::MemberEditorOps kEditorOps = [] {
  modlet::MemberEditorOps ops{};
  ops.queryInterface = [](modlet::MemberEditor*, const modlet::Guid*, void** out) {
    *out = nullptr;
    return modlet::kNoSuchInterface;
  };
  ops.addRef = [](modlet::MemberEditor* self) { return std::uint32_t(++editorOf(self)->references); };
  ops.release = [](modlet::MemberEditor* self) {
    FakeEditor* editor = editorOf(self);
    const int left = --editor->references;
    if (left == 0) {
      // live counts the editors handed out and not yet released to zero, so an editor that is
      // never released leaves it above zero.
      --*editor->live;
      delete editor;
    }
    return std::uint32_t(left);
  };
  ops.open = [](modlet::MemberEditor* self, modlet::Asset*, modlet::HostAssetSite*, const modlet::Symbol*) {
    editorOf(self)->calls->push_back("open");
    // open answers with whatever the recorder's openResult holds at call time, so it can be set to
    // a failure before the plug-in opens.
    return *editorOf(self)->openResult;
  };
  ops.close = [](modlet::MemberEditor* self) {
    editorOf(self)->calls->push_back("close");
    return modlet::kOk;
  };
  return ops;
}();

}  // namespace

// Registers a factory for actorClass that builds a FakeActor for the actor interface and refuses
// any other. It replaces any factory already registered for that class.
RecordingActors::RecordingActors(ModletHost& host, const modlet::Guid& actorClass)
    : host_(host), actorClass_(actorClass) {
  host_.answerCreate(actorClass_, [this](const modlet::Guid& iid, void** out) {
    *out = nullptr;
    if (!(iid == modlet::kIidActor)) return modlet::kNoSuchInterface;
    auto* actor = new FakeActor{{&kActorOps}, std::make_shared<RecordedActor>()};
    actors_.push_back(actor->record);
    *out = &actor->face;
    return modlet::kOk;
  });
}

RecordingActors::~RecordingActors() {
  // Passing no factory removes the entry, so the host never calls a lambda whose captured recorder
  // is gone.
  host_.answerCreate(actorClass_, nullptr);
}

RecordingEditors::RecordingEditors(ModletHost& host) : host_(host) {
  host_.answerCreate(modlet::kClsidMemberEditor, [this](const modlet::Guid& iid, void** out) {
    *out = nullptr;
    if (!(iid == modlet::kIidMemberEditor)) return modlet::kNoSuchInterface;
    ++live_;
    *out = &(new FakeEditor{{&kEditorOps}, this, &calls_, &openResult_, &live_})->face;
    return modlet::kOk;
  });
}

RecordingEditors::~RecordingEditors() {
  host_.answerCreate(modlet::kClsidMemberEditor, nullptr);
}

}  // namespace host
