/*
 * Reads a score file into commands and holds the timing and button rules the runner uses. Each
 * non-blank, non-"#" line is split at whitespace. It starts with a frame number, then a kind word
 * chosen from a table: "sprite N", "member" or "mouse". The kind's parser fills the rest of the
 * command. Reading stops at the first bad line, keeping the commands read so far and setting error
 * to the line number and reason.
 */
#include "host/sprite_score.h"

#include <cmath>
#include <sstream>

#include "host/modlet_abi.h"

namespace host {

std::int64_t frameStartMs(int frame, double fps) {
  // A non-positive fps puts every frame at 0 ms. For example, frame 1 at 24 fps is llround(41.67)
  // = 42 ms.
  return fps > 0 ? std::llround(frame * 1000.0 / fps) : 0;
}

// Scans all commands and keeps file order, so lines for one frame run in the order written.
std::vector<const ScoreCommand*> ScoreFile::at(int frame) const {
  std::vector<const ScoreCommand*> out;
  for (const ScoreCommand& command : commands)
    if (command.frame == frame) out.push_back(&command);
  return out;
}

std::uint8_t buttonsAfter(std::int32_t kind, std::uint8_t buttons) {
  using namespace modlet;
  switch (kind) {
    case kSpriteEventMouseDown:
    case kSpriteEventDoubleClick:
      // Presses and double clicks set their button's bit, releases clear it, and other kinds leave
      // the buttons as they were.
      return buttons | kSpriteButtonLeft;
    case kSpriteEventMouseUp:
    case kSpriteEventMouseUpOutside:
      return buttons & ~kSpriteButtonLeft;
    case kSpriteEventRightMouseDown:
    case kSpriteEventRightDoubleClick:
      return buttons | kSpriteButtonRight;
    case kSpriteEventRightMouseUp:
      return buttons & ~kSpriteButtonRight;
    default:
      return buttons;
  }
}

namespace {

std::optional<int> number(const std::string& word) {
  // Only plain digits are accepted, and at most 9 of them, so stoi cannot overflow: the largest is
  // 999999999.
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9)
    return std::nullopt;
  return std::stoi(word);
}

std::optional<int> signedNumber(const std::string& word) {
  if (!word.empty() && word[0] == '-') {
    // A lone "-" fails, because the empty remainder is not a number.
    auto magnitude = number(word.substr(1));
    return magnitude ? std::optional(-*magnitude) : std::nullopt;
  }
  return number(word);
}

// The words after "mouse": KIND V H [BUTTONS].
std::string parseMouse(const std::vector<std::string>& words, ScoreMouse& mouse) {
  // KIND, V and H are required and BUTTONS is optional, so 3 or 4 words.
  if (words.size() < 3 || words.size() > 4) return "\"mouse\" takes KIND V H and an optional BUTTONS";
  auto kind = number(words[0]);
  auto v = signedNumber(words[1]), h = signedNumber(words[2]);
  if (!kind || !v || !h) return "a mouse event's kind, vertical and horizontal position are whole numbers";
  mouse = {*kind, *v, *h, std::nullopt};
  if (words.size() == 4) {
    auto buttons = number(words[3]);
    // A value from 0 to 255 fits the 8-bit button state. Without it, buttons stays empty and the
    // runner derives them.
    if (!buttons || *buttons > 255) return "the button state is a number from 0 to 255";
    mouse.buttons = std::uint8_t(*buttons);
  }
  return {};
}

// The words of one line, read front to back.
class Words {
 public:
  explicit Words(const std::vector<std::string>& words) : words_(words) {}
  // Past the end it returns an empty word, which later checks treat as missing.
  std::string next() { return at_ < words_.size() ? words_[at_++] : std::string(); }
  std::vector<std::string> rest() const { return {words_.begin() + std::ptrdiff_t(at_), words_.end()}; }

 private:
  // This holds a reference, so the word list must outlive Words.
  const std::vector<std::string>& words_;
  std::size_t at_ = 0;
};

// "set PROP VALUE", and for sprites "get PROP" and "call METHOD ARGS".
std::string parseScript(Words& words, ScoreCommand& command) {
  const bool sprite = command.target == ScoreCommand::Target::Sprite;
  const std::string verb = words.next();
  // Member lines reach only "set", so "get" or "call" there gets the error message.
  if (verb == "set")
    command.verb = ScoreCommand::Verb::Set;
  else if (verb == "get" && sprite)
    command.verb = ScoreCommand::Verb::Get;
  else if (verb == "call" && sprite)
    command.verb = ScoreCommand::Verb::Call;
  else
    return "\"set\", \"get\" or \"call\" expected, not \"" + verb + "\"";
  command.name = words.next();
  if (command.name.empty()) return "a property or method name is missing";
  // All remaining words become arguments, so "call" takes any number of them.
  command.args = words.rest();
  if (command.verb == ScoreCommand::Verb::Set && command.args.size() != 1) return "\"set\" takes one value";
  if (command.verb == ScoreCommand::Verb::Get && !command.args.empty()) return "\"get\" takes no value";
  return {};
}

std::string parseSpriteLine(Words& words, ScoreCommand& command) {
  auto sprite = number(words.next());
  // A sprite number of 0 is rejected, so sprite numbers start at 1.
  if (!sprite || *sprite < 1) return "a sprite number (from 1) follows \"sprite\"";
  command.target = ScoreCommand::Target::Sprite;
  command.sprite = *sprite;
  return parseScript(words, command);
}

std::string parseMemberLine(Words& words, ScoreCommand& command) {
  command.target = ScoreCommand::Target::Member;
  return parseScript(words, command);
}

std::string parseMouseLine(Words& words, ScoreCommand& command) {
  command.target = ScoreCommand::Target::Mouse;
  return parseMouse(words.rest(), command.mouse);
}

// The kinds of score line, by the word after the frame number.
struct LineKind {
  const char* word;
  const char* shape;  // how the line goes on, for messages
  std::string (*parse)(Words& words, ScoreCommand& command);
};
// The order of this table is the order the error message names the kinds.
constexpr LineKind kLineKinds[] = {
    {"sprite", "sprite N", parseSpriteLine},
    {"member", "member", parseMemberLine},
    {"mouse", "mouse", parseMouseLine},
};

// Reads one line's words into `command`; the reason it cannot, or empty.
std::string parse(const std::vector<std::string>& list, ScoreCommand& command) {
  Words words(list);
  auto frame = number(words.next());
  if (!frame) return "a frame number comes first";
  command.frame = *frame;
  const std::string kind = words.next();
  for (const LineKind& line : kLineKinds)
    if (kind == line.word) return line.parse(words, command);
  std::string known;
  const std::size_t count = std::size(kLineKinds);
  for (std::size_t i = 0; i < count; ++i)
    known += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + "\"" + kLineKinds[i].shape + "\"";
  return known + " follows the frame";
}

}  // namespace

ScoreFile readScore(std::istream& in) {
  ScoreFile score;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // Drops the carriage return a CRLF line keeps after getline.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::vector<std::string> list;
    for (std::string word; words >> word;) list.push_back(word);
    // Whitespace splitting never yields an empty word, so list[0][0] exists. A first word starting
    // with "#" makes the line a comment.
    if (list.empty() || list[0][0] == '#') continue;
    ScoreCommand command;
    command.line = line;
    // The first bad line ends reading. The commands before it stay in score.commands.
    if (std::string why = parse(list, command); !why.empty()) {
      score.error = "line " + std::to_string(line) + ": " + why;
      return score;
    }
    score.commands.push_back(std::move(command));
  }
  return score;
}

}  // namespace host
