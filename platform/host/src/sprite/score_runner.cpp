/*
 * Plays a scripted score against a set of modlet sprites and writes what happens as a text
 * transcript. ScoreClock supplies time. In fake mode it installs a fake global clock and moves it
 * only forward, waiting for the mixer each time. ScoreRunner keeps its sprites, each with a site
 * that counts callbacks. For each frame it moves the clock, sends begin events once, runs that
 * frame's score lines, and sends idle events. It then draws into an offscreen bitmap and the
 * window, gathers change reports, and writes new script lines and changed counts. finish() idles
 * and ends every sprite.
 */
#include "host/score_runner.h"

#include <core/clock.h>

#include "audio/mixer.h"

#include <cstdio>

#include "host/modlet_host.h"
#include "host/value_text.h"

namespace host {

namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  // Each word gets a leading space: {"1", "2"} becomes " 1 2", which follows a method name
  // directly.
  for (const std::string& word : words) text += " " + word;
  return text;
}

// The host's colours for a sprite: foreground and background as indices of its palette.
constexpr std::uint32_t kForegroundIndex = 0;
constexpr std::uint32_t kBackgroundIndex = 255;
// Every event is sent with this play state.
constexpr std::int32_t kScorePlaying = 1;

}  // namespace

// ---- the clock -------------------------------------------------------------------------------

struct ScoreClock::Fake {
  core::FakeClock clock;
  core::Clock* previous = nullptr;
  std::int64_t at = 0;
};

ScoreClock::ScoreClock(bool fake) : realStart_(std::chrono::steady_clock::now()) {
  if (!fake) return;
  fake_ = std::make_unique<Fake>();
  // setClock hands back the clock it replaced, which the destructor puts back, so fake clocks must
  // be destroyed in the reverse order of their creation.
  fake_->previous = core::setClock(&fake_->clock);
}

ScoreClock::~ScoreClock() {
  if (fake_) core::setClock(fake_->previous);
}

void ScoreClock::moveTo(std::int64_t ms) {
  // Requests at or before the current time are ignored, so the fake time never goes back.
  if (!fake_ || ms <= fake_->at) return;
  // Advances by the difference: from 100 ms, moveTo(150) advances 50 ms.
  fake_->clock.advance(std::chrono::milliseconds(ms - fake_->at));
  fake_->at = ms;
  // The sound the movies queued ahead is taken as the clock goes: what is held follows the lead a
  // movie keeps, not how far the score has run ahead of the mixing thread.
  audio::Mixer::instance().waitUntilMixed();
}

std::int64_t ScoreClock::elapsed() const {
  // In fake mode the elapsed time is the last moveTo target, not wall time.
  if (fake_) return fake_->at;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart_)
      .count();
}

// ---- the runner ------------------------------------------------------------------------------

struct ScoreRunner::Sprite {
  explicit Sprite(std::int32_t number) : site(number) {}
  SpriteSite site;
  modlet::Actor* actor = nullptr;
  modlet::HostRect rect{};
  std::int32_t ink = kInkCopy;
  bool begun = false, ended = false;
  // Snapshots of the site's counts, compared against in writeCounts to find what changed.
  int redraws = 0, stateChanges = 0;  // as last written
};

ScoreRunner::ScoreRunner(ModletHost& host, SpriteStage& stage, ScoreClock& clock, const ScoreFile& score,
                         double fps, std::ostream& transcript)
    : host_(host), stage_(stage), clock_(clock), score_(score), fps_(fps), out_(transcript) {}

ScoreRunner::~ScoreRunner() {
  for (auto& sprite : sprites_) {
    // The callback is cleared before the release so the actor keeps no pointer into the site,
    // which dies with the Sprite.
    sprite->actor->ops->setSpriteCallback(sprite->actor, nullptr);
    sprite->actor->ops->release(sprite->actor);
  }
}

void ScoreRunner::addSprite(std::int32_t number, modlet::Actor* actor, const modlet::HostRect& rect,
                            std::int32_t ink) {
  // Each Sprite lives on the heap, so the site whose callback the actor holds stays put as
  // sprites_ grows.
  auto sprite = std::make_unique<Sprite>(number);
  sprite->actor = actor;
  sprite->rect = rect;
  sprite->ink = ink;
  sprite->site.noteEventsIn(host_);
  actor->ops->setSpriteCallback(actor, sprite->site.callback());
  sprites_.push_back(std::move(sprite));
}

// This is a linear search that returns the first sprite with the number, or null.
ScoreRunner::Sprite* ScoreRunner::sprite(std::int32_t number) {
  for (auto& sprite : sprites_)
    if (sprite->site.spriteNumber() == number) return sprite.get();
  return nullptr;
}

std::string ScoreRunner::framePrefix(int frame) const {
  return "frame " + std::to_string(frame) + " at " + std::to_string(frameStartMs(frame, fps_)) + " ms: ";
}

std::int32_t ScoreRunner::sendEvent(Sprite& sprite, std::int32_t kind, std::int64_t ms) {
  modlet::SpriteEventRecord event{};
  event.kind = kind;
  event.v = mouseV_;
  event.h = mouseH_;
  // The time is truncated to 32 bits.
  event.when = std::uint32_t(ms);
  event.buttons = mouseButtons_;
  std::int32_t playState = kScorePlaying, handled = 0;
  sprite.actor->ops->handleEvent(sprite.actor, &event, &playState, &handled);
  return handled;
}

void ScoreRunner::runFrame(int frame) {
  // For example, frame 3 at 30 fps starts at llround(100.0) = 100 ms.
  const std::int64_t start = frameStartMs(frame, fps_);
  clock_.moveTo(start);
  const std::string prefix = framePrefix(frame);
  for (auto& sprite : sprites_) {
    // Each sprite gets its begin event once, in the first frame run after it was added.
    if (sprite->begun) continue;
    sprite->begun = true;
    out_ << prefix << "sprite " << sprite->site.spriteNumber() << " begins\n";
    sendEvent(*sprite, modlet::kSpriteEventBegin, start);
  }
  // Lines for this frame run in score-file order, after the begin events and before the idle ones.
  for (const ScoreCommand* command : score_.at(frame)) runLine(frame, *command);
  for (auto& sprite : sprites_) sendEvent(*sprite, modlet::kSpriteEventIdle, start);

  // The frame is built offscreen on white and copied to the window, and the window-context pass
  // comes after the copy, so its drawing is not overwritten.
  stage_.fillOffscreen(gdi::rgb(255, 255, 255));
  drawPass(modlet::kDrawDib);
  stage_.copyOffscreenToWindow();
  drawPass(modlet::kDrawWindowDc);

  for (auto& sprite : sprites_) {
    modlet::SpriteChangeRecord record{{}, 1};
    sprite->actor->ops->reportChanges(sprite->actor, &record, sprite->site.changeTarget());
  }
  writeHostTranscript(prefix);
  // Only sprites whose counts changed since the last write are listed.
  writeCounts(prefix, false);
}

void ScoreRunner::drawPass(std::uintptr_t contextKind) {
  for (auto& sprite : sprites_) {
    const modlet::SpriteDrawRecord record{
        sprite->rect, modlet::kDrawFreshFrame, sprite->ink, {kForegroundIndex, kBackgroundIndex}, 0};
    sprite->actor->ops->draw(sprite->actor, &record, 0, stage_.context(contextKind));
  }
}

void ScoreRunner::writeCounts(const std::string& prefix, bool always) {
  for (auto& sprite : sprites_) {
    const SpriteSite& site = sprite->site;
    // A sprite counts as changed when either count differs from the snapshot taken when it was
    // last written.
    const bool changed = site.redraws() != sprite->redraws || site.stateChanges() != sprite->stateChanges;
    if (!changed && !always) continue;
    sprite->redraws = site.redraws();
    sprite->stateChanges = site.stateChanges();
    out_ << prefix << "sprite " << site.spriteNumber() << " redraws " << site.redraws() << " state changes "
         << site.stateChanges() << " change reports " << site.changeReports() << "\n";
  }
}

void ScoreRunner::runLine(int frame, const ScoreCommand& command) {
  // One runner per line kind; new kinds of score line add theirs here.
  switch (command.target) {
    case ScoreCommand::Target::Sprite:
      runSpriteLine(framePrefix(frame), command);
      break;
    case ScoreCommand::Target::Member:
      runMemberLine(framePrefix(frame), command);
      break;
    case ScoreCommand::Target::Mouse:
      runMouseLine(framePrefix(frame), command.mouse, frameStartMs(frame, fps_));
      break;
  }
}

void ScoreRunner::runSpriteLine(const std::string& prefix, const ScoreCommand& command) {
  modlet::HostValues* values = host_.values();
  const std::string what = "sprite " + std::to_string(command.sprite) + " ";
  Sprite* target = sprite(command.sprite);
  if (!target) {
    out_ << prefix << what << "is not on the stage\n";
    return;
  }
  modlet::Actor* actor = target->actor;
  const modlet::Symbol name = symbolOfName(host_, command.name);
  modlet::HostValue result{};
  switch (command.verb) {
    case ScoreCommand::Verb::Set: {
      // The parser guarantees a "set" line has exactly one value, so at(0) holds.
      modlet::HostValue value = valueOfText(host_, command.args.at(0));
      const modlet::Result r = actor->ops->setProp(actor, name, &value);
      values->ops->releaseValue(values, &value);
      out_ << prefix << what << "set " << command.name << " " << command.args[0] << ": " << resultText(r)
           << "\n";
      // Set returns here because result was never filled. Get and Call fall through to release it.
      return;
    }
    case ScoreCommand::Verb::Get: {
      const modlet::Result r = actor->ops->getProp(actor, name, &result);
      out_ << prefix << what << "get " << command.name;
      if (r == modlet::kOk)
        out_ << " = " << describeValue(values, result) << "\n";
      else
        out_ << ": " << resultText(r) << "\n";
      break;
    }
    case ScoreCommand::Verb::Call: {
      // The sprite itself comes first, as scripts pass it.
      std::vector<modlet::HostValue> args(1 + command.args.size());
      // The sprite number goes first. "call play 5" on sprite 2 passes {2, 5} with a count of 2.
      values->ops->fromInteger(values, command.sprite, &args[0]);
      for (std::size_t i = 0; i < command.args.size(); ++i) args[i + 1] = valueOfText(host_, command.args[i]);
      const modlet::Result r =
          actor->ops->callMethod(actor, name, std::int32_t(args.size()), args.data(), &result);
      // Every argument is released, the sprite number included.
      for (modlet::HostValue& arg : args) values->ops->releaseValue(values, &arg);
      out_ << prefix << what << "call " << command.name << joined(command.args);
      if (r == modlet::kOk)
        out_ << " = " << describeValue(values, result) << "\n";
      else
        out_ << ": " << resultText(r) << "\n";
      break;
    }
  }
  values->ops->releaseValue(values, &result);
}

void ScoreRunner::runMemberLine(const std::string& prefix, const ScoreCommand& command) {
  modlet::HostValues* values = host_.values();
  modlet::HostValue value = valueOfText(host_, command.args.at(0));
  // With no member attached the line is answered with kBadArgument, and the value is still
  // released.
  const modlet::Result r =
      member_ ? member_->ops->setMemberProperty(member_, symbolOfName(host_, command.name), &value)
              : modlet::kBadArgument;
  values->ops->releaseValue(values, &value);
  out_ << prefix << "member set " << command.name << " " << command.args[0] << ": " << resultText(r) << "\n";
}

void ScoreRunner::sendMouse(const ScoreMouse& mouse) {
  // Unlike score lines, this stamps the event with the clock's current time, not a frame start.
  const std::int64_t now = clock_.elapsed();
  const std::string prefix = "at " + std::to_string(now) + " ms: ";
  runMouseLine(prefix, mouse, now);
  writeHostTranscript(prefix);
}

void ScoreRunner::runMouseLine(const std::string& prefix, const ScoreMouse& mouse, std::int64_t ms) {
  // The earlier button state is taken before the update, so a fresh press can be told apart from a
  // held one.
  const bool wasPressed = mouseButtons_ != 0;
  mouseV_ = mouse.v, mouseH_ = mouse.h;
  // Buttons given on the line win. Otherwise they follow from the event kind applied to the
  // previous state.
  mouseButtons_ = mouse.buttons.value_or(buttonsAfter(mouse.kind, mouseButtons_));
  out_ << prefix << "mouse " << mouse.kind << " " << mouse.v << " " << mouse.h;
  const modlet::HostPoint point{mouse.v, mouse.h};
  // While a sprite holds the press, events go only to it, without hit tests. Otherwise they go to
  // every sprite the point hits.
  const std::int32_t holder = pressedSprite_;
  for (auto& sprite : sprites_) {
    const std::int32_t number = sprite->site.spriteNumber();
    std::int32_t hit = 0;
    if (holder == 0) sprite->actor->ops->hitTest(sprite->actor, 0, &point, &hit);
    if (holder ? number != holder : !hit) continue;
    // On a fresh press the first hit sprite becomes the holder. Later hit sprites still get this
    // event, but not the following ones.
    if (!wasPressed && mouseButtons_ && !pressedSprite_) pressedSprite_ = number;
    out_ << ": sprite " << number << " handled " << sendEvent(*sprite, mouse.kind, ms);
  }
  // Once all buttons are up, the hold ends.
  if (!mouseButtons_) pressedSprite_ = 0;
  out_ << "\n";
}

void ScoreRunner::writeHostTranscript(const std::string& prefix) {
  const std::vector<std::string>& lines = host_.transcript();
  // Writes only the host lines added since the last call, remembering the count in
  // hostLinesWritten_.
  for (; hostLinesWritten_ < lines.size(); ++hostLinesWritten_)
    out_ << prefix << "script " << lines[hostLinesWritten_] << "\n";
}

void ScoreRunner::finish(int frame) {
  const std::int64_t end = frameStartMs(frame, fps_);
  clock_.moveTo(end);
  const std::string prefix = "end at " + std::to_string(end) + " ms: ";
  modlet::HostValues* values = host_.values();
  const modlet::Symbol busy = symbolOfName(host_, "mediaBusy");
  for (auto& sprite : sprites_) {
    // Sprites already ended are skipped, so a second finish writes only the script lines and
    // counts.
    if (sprite->ended) continue;
    // The idle event comes before mediaBusy is read, so the reading reflects the end time. The end
    // event follows it.
    sendEvent(*sprite, modlet::kSpriteEventIdle, end);
    modlet::HostValue result{};
    const std::string what = "sprite " + std::to_string(sprite->site.spriteNumber());
    if (sprite->actor->ops->getProp(sprite->actor, busy, &result) == modlet::kOk)
      out_ << prefix << what << " mediaBusy = " << describeValue(values, result) << "\n";
    values->ops->releaseValue(values, &result);
    sendEvent(*sprite, modlet::kSpriteEventEnd, end);
    sprite->ended = true;
    out_ << prefix << what << " ends\n";
  }
  writeHostTranscript(prefix);
  // Every sprite's counts are written here, changed or not.
  writeCounts(prefix, true);
}

}  // namespace host
