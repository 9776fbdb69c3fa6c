/*
 * Turns the command line into Options in two stages. CLI11 first matches the arguments, writes
 * most values straight into the struct and enforces which options exclude or need each other.
 * Checks by hand then cover ranges and formats, and the frame count and window size are read from
 * text at that point. Usage errors from both stages end with one line on `err` and code 2.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <ostream>
#include <sstream>

namespace app {

// Expects `o` to hold its defaults, because options that are not given leave their fields
// untouched. After an error some fields may already be changed, so the caller should stop with the
// returned code.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& o, std::ostream& out,
                                    std::ostream& err) {
  CLI::App cli{"Breachline: buy fighters, merge them and storm the building.", "breachline"};
  std::string frames;  // read here: CLI11 takes a number past the range as its largest
  cli.add_flag("--headless", o.headless, "Run without a window (a renderer that draws nothing)");
  auto* framesOpt = cli.add_option("--frames", frames, "Frames to run, then exit");
  cli.add_option("--fixed-dt", o.fixedDt, "Seconds per frame in headless runs (default 1/60)");
  cli.add_option("--seed", o.seed, "Seed of the random source");
  cli.add_option("--data-dir", o.dataDir, "Folder for saves (default: the user's data folder)");
  cli.add_option("--screenshot", o.screenshot, "Render one frame to this PNG file and exit");
  cli.add_option("--at-frame", o.atFrame, "Frame the screenshot shows (default: after start-up)");
  cli.add_option("--content", o.content, "Content folder (default: the repository's content/)");
  auto* sceneOpt = cli.add_option("--scene", o.scene, "Start at this build index instead of the first scene");
  cli.add_option("--scene-file", o.sceneFile,
                 "Start in this scene file of the content folder (e.g. scenes/gallery.json); the build order stays")
      ->excludes(sceneOpt);
  auto* recordOpt = cli.add_option("--record", o.record, "Write every input event with its frame to this file");
  auto* replayOpt = cli.add_option("--replay", o.replay,
                                   "Play back a recording's input (with its seed, frame time and start scene)");
  recordOpt->excludes(replayOpt);
  auto* autoplayOpt = cli.add_flag("--autoplay", o.autoplay, "A bot plays from the level reached, through the input layer");
  autoplayOpt->excludes(replayOpt);
  cli.add_option("--levels", o.levels, "With --autoplay: stop after this many levels played, won or lost")
      ->needs(autoplayOpt);
  cli.add_flag("--weak", o.weakPolicy, "With --autoplay: play weakly (one fighter of level 1, no merges)")
      ->needs(autoplayOpt);
  std::string size;
  cli.add_option("--size", size, "Window and screenshot size in points, WxH (default 540x960)");
  cli.add_flag("--debug", o.debug, "Designers' tools in every level: money buttons and a time-scale control");
  auto* validate = cli.add_subcommand("validate", "Check every content file and report each problem");
  validate->add_option("dir", o.validateDir, "Content folder to check (default: the content folder)");

  auto* balance = cli.add_subcommand(
      "balance", "Play every level with a sensible and a weak bot over several seeds and write the table");
  // Lets options of the main program stand after the subcommand too, as in `balance --fixed-dt
  // 0.02`.
  balance->fallthrough();
  balance->add_option("--seeds", o.balanceSeeds, "Seeds, each one road through the levels (default 5)");
  balance->add_option("--trials", o.balanceTrials, "Plays of each level per seed and policy (default 4)");
  balance->add_option("--out", o.balanceOut, "Markdown file to write (default: BALANCE.md in the content folder)");
  std::vector<std::string> args;
  // CLI11 takes a vector of arguments in reverse order, so `--seed 7` is stored as "7", "--seed".
  // Stopping before index 0 leaves out the program name.
  for (int i = argc - 1; i > 0; --i) args.emplace_back(argv[i]);
  try {
    cli.parse(args);
  } catch (const CLI::CallForHelp& e) {
    out << cli.help();
    return 0;
  } catch (const CLI::CallForAllHelp& e) {
    out << cli.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    // CLI11 messages can span several lines; cutting at the first break keeps the error to one.
    if (auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    err << "breachline: " << what << " (see --help)\n";
    return 2;
  }
  auto bad = [&](const std::string& what) {
    err << "breachline: " << what << " (see --help)\n";
    return 2;
  };
  // Without the option `o.frames` stays empty, which means no limit.
  if (*framesOpt) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(frames.data(), frames.data() + frames.size(), n);
    // Tested before the general failure below, which would otherwise report a number that is too
    // large as not being a whole number.
    if (ec == std::errc::result_out_of_range) return bad("--frames is out of range");
    // from_chars stops at the first character it cannot use and still reports success, so "12x" is
    // caught by comparing `end` with the end of the text. Empty text and a leading plus sign fail
    // through `ec`.
    if (ec != std::errc() || end != frames.data() + frames.size()) return bad("--frames: " + frames + " is not a whole number");
    if (n < 0) return bad("--frames must not be negative");
    o.frames = n;
  }
  // An empty path would silently mean the default.
  for (const char* name : {"--data-dir", "--content", "--screenshot"})
    if (cli.count(name) && cli.get_option(name)->as<std::string>().empty())
      return bad(std::string(name) + " must not be empty");
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(o.fixedDt > 0 && o.fixedDt <= 1)) return bad("--fixed-dt must be more than 0 and at most 1 second");
  // Checked only when given, because the default of -1 is itself a valid setting that the user may
  // not type. The same holds for --scene and --levels.
  if (cli.count("--at-frame") && o.atFrame < 0) return bad("--at-frame must not be negative");
  if (cli.count("--scene") && o.scene < 0) return bad("--scene must not be negative");
  if (cli.count("--levels") && o.levels < 1) return bad("--levels must be at least 1");
  if (!size.empty()) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    std::istringstream in(size);
    // The last read must fail: "540x960" leaves nothing for `rest`, while "540x960p" leaves the p
    // and is refused. Spaces around the x are accepted, since >> skips them.
    if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || (in >> rest))
      return bad("--size must be WIDTHxHEIGHT, for example 540x960");
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return bad("--size must lie between 64x64 and 8192x8192");
    // Set only after both numbers pass, so a refused size leaves the default in place.
    o.width = w;
    o.height = h;
  }
  o.validate = validate->parsed();
  o.balance = balance->parsed();
  // The defaults of 5 and 4 pass, so this can only refuse typed values, and it is skipped unless
  // the subcommand was used.
  if (o.balance && (o.balanceSeeds < 1 || o.balanceTrials < 1)) return bad("balance: --seeds and --trials must be at least 1");
  return std::nullopt;
}

}  // namespace app
