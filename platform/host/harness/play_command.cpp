/*
 * Plays one movie member as sprite 1 through the score: reads the options and any score file,
 * opens the output folder and its transcript, makes the member and its actor, sizes the sprite's
 * rect and the stage, then runs the frames through a ScoreRunner, either on a simulated clock in a
 * loop or in a window. Each frame may be saved as a PNG after it runs. Usage errors return 2;
 * every other failure prints to `err` and returns 1.
 */
#include "play_command.h"

#include <QImage>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "download_interrupt.h"
#include "host/modlet_host.h"
#include "host/modlet_loader.h"
#include "host/score_member.h"
#include "host/score_runner.h"
#include "host/value_text.h"
#include "play_window.h"

namespace host {

namespace {

constexpr int kSpriteNumber = 1;
constexpr int kLargestDefaultStage = 4096;  // each side, when --stage does not say
// A score is a few lines a frame: a larger file is no score, and reading it whole would take
// gigabytes of commands.
constexpr std::streamsize kLargestScoreBytes = std::streamsize(16) << 20;

// Unset optionals are worked out from the movie later; a `pngEvery` of 0 writes no pictures.
struct PlayOptions {
  std::string movie;
  std::optional<int> frames;
  double fps = 30;
  std::optional<std::pair<int, int>> stage;
  std::optional<modlet::HostRect> rect;
  bool direct = false;
  bool loop = false;
  std::string outDir = ".";
  int pngEvery = 1;
  std::string scoreFile;
  bool window = false;
};

// Only decimal text from 0 to 1000000 with nothing after it passes: "12x" stops `end` at 'x', and
// the empty string is refused before `end` is read.
std::optional<int> wholeNumber(const std::string& text) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n < 0 || n > 1000000) return std::nullopt;
  return int(n);
}

// Reads the options; the reason it cannot, or empty.
std::string readOptions(const std::vector<std::string>& args, PlayOptions& o) {
  if (args.empty()) return "a movie file is missing";
  o.movie = args[0];
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    // --offscreen and --direct set the same flag, so the last one given wins.
    if (option == "--offscreen" || option == "--direct") {
      o.direct = option == "--direct";
      continue;
    }
    if (option == "--window") {
      o.window = true;
      continue;
    }
    if (option == "--loop") {
      o.loop = true;
      continue;
    }
    // Every option not handled above takes a value, so an unknown option in the last place is
    // reported as needing a value rather than as unknown.
    if (i + 1 >= args.size()) return option + " needs a value";
    const std::string& value = args[++i];
    if (option == "--frames") {
      if (!(o.frames = wholeNumber(value))) return "--frames takes a whole number";
    } else if (option == "--fps") {
      char* end = nullptr;
      o.fps = std::strtod(value.c_str(), &end);
      // The negated range test also refuses NaN; an empty value parses as 0 and is refused too.
      if (*end != '\0' || !(o.fps > 0 && o.fps <= 1000)) return "--fps takes a number above 0";
    } else if (option == "--stage") {
      int w = 0, h = 0;
      char tail = 0;
      // `tail` catches trailing text: "640x480px" fills three items, so the count is not 2.
      if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 8192 ||
          h > 8192)
        return "--stage takes WIDTHxHEIGHT";
      o.stage = {w, h};
    } else if (option == "--rect") {
      modlet::HostRect r{};
      char tail = 0;
      // The order is top, left, bottom, right, and both extents must be positive.
      if (std::sscanf(value.c_str(), "%d,%d,%d,%d%c", &r.top, &r.left, &r.bottom, &r.right, &tail) != 4 ||
          r.bottom <= r.top || r.right <= r.left)
        return "--rect takes TOP,LEFT,BOTTOM,RIGHT";
      o.rect = r;
    } else if (option == "--out") {
      o.outDir = value;
    } else if (option == "--png-every") {
      const auto k = wholeNumber(value);
      if (!k) return "--png-every takes a whole number";
      o.pngEvery = *k;
    } else if (option == "--score") {
      o.scoreFile = value;
    } else {
      return "unknown play option " + option;
    }
  }
  return {};
}

bool savePng(const SpriteStage& stage, const std::string& path) {
  // The image wraps the stage's window pixels without copying them, as 32-bit rows of width * 4
  // bytes.
  const QImage image(stage.windowPixels().data(), stage.width(), stage.height(), stage.width() * 4,
                     QImage::Format_RGB32);
  return image.save(QString::fromStdString(path), "PNG");
}

std::string frameFileName(int frame) {
  char name[32];
  // Frame 7 gives "frame-0007.png"; frames past 9999 get more digits.
  std::snprintf(name, sizeof name, "frame-%04d.png", frame);
  return name;
}

}  // namespace

int runPlayCommand(ModletHost& host, ModletLibrary& library, const std::vector<std::string>& args,
                   std::FILE* err) {
  PlayOptions o;
  if (const std::string why = readOptions(args, o); !why.empty()) {
    std::fprintf(err, "play: %s\n", why.c_str());
    return 2;
  }
  // With no --score the score stays empty.
  ScoreFile score;
  if (!o.scoreFile.empty()) {
    std::ifstream file(o.scoreFile, std::ios::binary);
    if (!file) {
      std::fprintf(err, "play: cannot read the score %s\n", o.scoreFile.c_str());
      return 1;
    }
    std::string text;
    char piece[65536];
    // errno is cleared so that the message reports this read's error, falling back to EIO.
    errno = 0;
    // The last read fails on a partial chunk but still sets gcount, so its bytes are kept: a
    // 100000-byte file arrives as 65536 + 34464.
    while (file.read(piece, sizeof piece) || file.gcount() > 0) {
      text.append(piece, std::size_t(file.gcount()));
      if (std::streamsize(text.size()) > kLargestScoreBytes) {
        std::fprintf(err, "play: %s: the score is larger than 16 MB\n", o.scoreFile.c_str());
        return 1;
      }
    }
    // A score that could not be read (a folder, a failing disk) is not played as an empty one.
    if (file.bad()) {
      std::fprintf(err, "play: cannot read the score %s: %s\n", o.scoreFile.c_str(),
                   std::strerror(errno != 0 ? errno : EIO));
      return 1;
    }
    std::istringstream in(text);
    score = readScore(in);
    if (!score.error.empty()) {
      std::fprintf(err, "play: %s: %s\n", o.scoreFile.c_str(), score.error.c_str());
      return 1;
    }
  }
  std::error_code made;
  // A failure is ignored here and shows up when the transcript cannot be opened.
  std::filesystem::create_directories(o.outDir, made);
  std::ofstream transcript(o.outDir + "/transcript.txt");
  if (!transcript) {
    std::fprintf(err, "play: cannot write %s/transcript.txt\n", o.outDir.c_str());
    return 1;
  }

  std::optional<ScoreMember> madeMember;
  {
    const DownloadInterrupt interrupt;
    madeMember.emplace(host, library, o.movie);
  }
  ScoreMember& member = *madeMember;
  // A URL's member is valid as an empty movie whatever its download did: a download that did not
  // come whole is said, not played.
  if (const std::string& why = member.downloadProblem(); !why.empty()) {
    std::fprintf(err, "play: %s cannot be played: %s\n", o.movie.c_str(), why.c_str());
    return 1;
  }
  if (!member.valid()) {
    std::fprintf(err, "play: %s is no movie the plug-in can open\n", o.movie.c_str());
    return 1;
  }
  member.setInteger("directToStage", o.direct ? 1 : 0);
  if (o.loop) member.setInteger("loop", 1);
  modlet::Result r = modlet::kOk;
  modlet::Actor* actor = member.newActor(&r);
  if (!actor) {
    std::fprintf(err, "play: the member made no sprite (%s)\n", resultText(r).c_str());
    return 1;
  }
  const modlet::HostRect natural = member.rect();
  // By default the sprite has the movie's own size at the top left: natural {10,20,250,340} gives
  // {0,0,240,320}.
  const modlet::HostRect rect =
      o.rect.value_or(modlet::HostRect{0, 0, natural.bottom - natural.top, natural.right - natural.left});
  // The default stage is just large enough to reach the rect's right and bottom, at least 1 each:
  // {0,0,240,320} gives 320x240.
  auto [width, height] = o.stage.value_or(std::pair{std::max(rect.right, 1), std::max(rect.bottom, 1)});
  if (!o.stage && (width > kLargestDefaultStage || height > kLargestDefaultStage)) {
    // A movie may declare any size up to 32767 x 32767; a stage that size would take gigabytes.
    width = std::min(width, kLargestDefaultStage), height = std::min(height, kLargestDefaultStage);
    std::fprintf(err, "play: the stage is cut to %dx%d (the sprite reaches %dx%d); --stage sets its size\n",
                 width, height, std::max(rect.right, 1), std::max(rect.bottom, 1));
  }
  // For 2.5 s at 30 fps this gives 75 frames; ceil counts a partial last frame.
  const int frames = o.frames.value_or(int(std::ceil(member.seconds() * o.fps)));

  SpriteStage stage(width, height);
  // The clock is simulated unless a window shows.
  ScoreClock clock(!o.window);
  int status = 0;
  {
    ScoreRunner runner(host, stage, clock, score, o.fps, transcript);
    runner.setMember(member.asset());
    runner.addSprite(kSpriteNumber, actor, rect);
    const auto framePicture = [&](int frame) {
      // With --png-every 5 only frames 0, 5, 10 … are saved; a failed save returns false, which
      // stops the frames.
      if (o.pngEvery == 0 || frame % o.pngEvery != 0) return true;
      const std::string name = frameFileName(frame);
      if (savePng(stage, o.outDir + "/" + name)) return true;
      std::fprintf(err, "play: cannot write %s/%s\n", o.outDir.c_str(), name.c_str());
      status = 1;
      return false;
    };
    int played = 0;
    if (o.window) {
      played = runScoreInWindow(stage, runner, clock, frames, o.fps,
                                "modlet_host: " + std::filesystem::path(o.movie).filename().string(),
                                framePicture);
    } else {
      // With zero frames none run, but finish is still called.
      while (played < frames) {
        runner.runFrame(played);
        if (!framePicture(played++)) break;
      }
    }
    // `played` may be below `frames` after a failed picture or a closed window.
    runner.finish(played);
  }
  transcript.close();
  // Closing flushes the file, so a late write error is caught here.
  if (!transcript) {
    std::fprintf(err, "play: cannot write %s/transcript.txt\n", o.outDir.c_str());
    status = 1;
  }
  return status;
}

}  // namespace host
