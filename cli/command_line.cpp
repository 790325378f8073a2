/*
 * Turns argv into an exit status. RunCommandLine builds the CLI11 parser from the subcommand
 * table, and each entry's setup gives back a function to run later. A first word that names no
 * subcommand is refused before parsing, with the nearest name where one is found; then CLI11
 * parses, and its exceptions become help, version or a one-line usage error with status 2. After a
 * good parse the chosen drive goes into the common options, which the subcommands hold by
 * reference, and the parsed one runs; with none, launch is called.
 */
#include "cli/command_line.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "base/program_info.hpp"
#include "cli/standard_streams.hpp"
#include "cli/usage_errors.hpp"

namespace pwk::cli {

namespace {

constexpr const char* kDescription =
    "Platterwick, a home music catalogue for the terminal.\n"
    "Without a subcommand it starts the catalogue from \\PWK of drive C, or of D when\n"
    "only D has one; where no drive has \\PWK, the installer runs first. A subcommand\n"
    "works on the data of the installed \\PWK: drive C's when it has one, else D's.";

constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0    done\n"
    "  1    find found nothing, check has findings, an import did not fit, or the\n"
    "       catalogue could not be started (not installed, program files missing)\n"
    "  2    a usage error or a bad input file\n"
    "  3    the catalogue is not installed, or one of its data files or the output\n"
    "       could not be read or written (a full or read-only disk, a file missing)\n"
    "  NNN  without a subcommand: the exit code of PWK.EXE, or of INSTALL.EXE when\n"
    "       the installation failed (see PWK.EXE --help)\n";

// The usage line first, as the other programs' --help has it, then what the command does.
class UsageFirst : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    // In Sub mode CLI11 is listing a subcommand inside its parent's help, where a usage line and
    // footer of its own would not belong.
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    return make_usage(app, name) + "\n" + make_description(app) + make_positionals(app) +
           make_groups(app, mode) + make_subcommands(app, mode) + "\n" + make_footer(app);
  }
};

std::string Footer() {
  return SettingsText({Setting::kDrives, Setting::kPrinter, Setting::kPrinterCharset,
                       Setting::kMaxEntries, Setting::kComspec}) +
         "\n" + kExitCodes;
}

// The first argument that stands where a subcommand's name would, when it names none.
std::optional<std::string> UnknownSubcommand(int argc, const char* const* argv,
                                             const std::vector<std::string>& names) {
  // Only the first word that could be a name is judged. In "--drive C exprt" the C is stepped over
  // as a value and exprt is returned; in "export foo" the search ends at export and foo is left to
  // CLI11.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--drive") {
      // Steps over a separate value; "--drive=C" is one argument and is passed over like the other
      // options.
      ++i;
    } else if (arg == "--" && i + 1 < argc) {
      const std::string name = argv[i + 1];
      if (std::find(names.begin(), names.end(), name) != names.end()) return std::nullopt;
      return name;
    } else if (!arg.starts_with("-")) {
      if (std::find(names.begin(), names.end(), arg) != names.end()) return std::nullopt;
      return std::string(arg);
    }
  }
  return std::nullopt;
}

std::string UnknownSubcommandMessage(const std::string& typed,
                                     const std::vector<std::string>& names) {
  std::string message = "unknown subcommand \"" + typed + "\": ";
  if (std::optional<std::string> nearest = NearestName(typed, names))
    return message + "did you mean " + *nearest + "?";
  std::string all;
  for (const std::string& name : names) all += (all.empty() ? "" : "|") + name;
  return message + "it is none of " + SpokenChoices(all);
}

// The option a command line ends without its value ("export --media"), if any.
const CLI::Option* OptionWithoutValue(int argc, const char* const* argv, const CLI::App& app,
                                      const CLI::App* command) {
  // Searched from the end. In "export --media --format csv" --format is followed by a word and
  // skipped, while --media is followed by another option and is the one reported.
  for (int i = argc - 1; i >= 1; --i) {
    const std::string arg = argv[i];
    if (!arg.starts_with("--") || arg.find('=') != std::string::npos) continue;
    if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("-")) continue;
    // The subcommand's options come first, then the command's own, since --drive may also follow a
    // subcommand.
    for (const CLI::App* where : {command, &app}) {
      if (where == nullptr) continue;
      const CLI::Option* option = where->get_option_no_throw(arg);
      // A minimum of 0 marks a flag, which needs no value.
      if (option != nullptr && option->get_expected_min() > 0) return option;
    }
  }
  return nullptr;
}

// The usage error in a user's words, naming the subcommand it is about.
std::string UsageMessage(const CLI::ParseError& error, int argc, const char* const* argv,
                         const CLI::App& app, CLI::App* command) {
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && command != nullptr) {
    for (const CLI::Option* option : command->get_options()) {
      // Looks for the first required one not given, in the order they were defined: after "add cd"
      // MEDIA has a count of 1, so ARTIST is named.
      if (!option->get_required() || option->count() != 0) continue;
      return QuestionFor(*option).value_or(option->get_name() + " is missing");
    }
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // In the order typed (CLI11's own message gives them backwards).
    const std::vector<std::string> extras = app.remaining(true);
    std::string message = extras.size() > 1 ? "the following arguments were not expected:"
                                            : "the following argument was not expected:";
    for (const std::string& extra : extras) message += " " + extra;
    if (!extras.empty()) return message;
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    if (const CLI::Option* option = OptionWithoutValue(argc, argv, app, command)) {
      // CLI11 appends a validator's description to the type after a colon, so TEXT:csv|json is cut
      // to csv|json; --drive, whose type name is C|D, has no colon and stays whole.
      std::string choices = option->get_type_name();
      if (const size_t colon = choices.find(':'); colon != std::string::npos)
        choices.erase(0, colon + 1);
      return option->get_name() + " needs a value: " + SpokenChoices(choices);
    }
  }
  return error.what();
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, const std::vector<Subcommand>& subcommands,
                   const host::Settings& settings, const std::string& settings_error,
                   const Launch& launch) {
  CLI::App app(kDescription, "platterwick");
  app.formatter(std::make_shared<UsageFirst>());
  app.set_version_flag("--version", VersionText("platterwick"));
  // Subcommands made after this pass the command's own options up: --drive after them.
  app.fallthrough();
  // None is allowed, as that starts the catalogue, and more than one is not, so the loops below
  // meet at most one parsed subcommand.
  app.require_subcommand(0, 1);

  // Declared ahead of the subcommands, whose functions refer to it until the end of this function.
  CommonOptions common;
  common.settings = settings;
  common.settings_error = settings_error;
  std::string drive;
  app.add_option("--drive", drive, "the drive whose \\PWK to use: C or D")
      ->transform([](std::string value) {
        // A single letter is upper-cased, so c passes as C; a longer or empty value is left as it
        // is and refused.
        if (value.size() == 1) value[0] = static_cast<char>(std::toupper(value[0]));
        if (value != "C" && value != "D") throw CLI::ValidationError("--drive must be C or D");
        return value;
      })
      ->type_name("C|D");

  std::vector<std::pair<CLI::App*, SubcommandRun>> commands;
  for (const Subcommand& subcommand : subcommands) {
    CLI::App* command = app.add_subcommand(subcommand.name, subcommand.description);
    commands.emplace_back(command, subcommand.setup(*command, common));
  }
  app.footer(Footer());

  std::vector<std::string> names;
  for (const Subcommand& subcommand : subcommands) names.emplace_back(subcommand.name);
  // Done before the parse, so that a mistyped name gets this message and not one about unexpected
  // arguments; it also wins over --help, as in "--help exprt".
  if (std::optional<std::string> typed = UnknownSubcommand(argc, argv, names)) {
    SayOnStandardError("platterwick: " + UnknownSubcommandMessage(*typed, names) +
                       " (see platterwick --help)\n");
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here too, as "errors" whose exit status is 0.
    if (e.get_exit_code() == 0) {
      // Help or version: written whole, or exit status 1 as a full device gives it.
      std::ostringstream text, ignored;
      // exit prints to the streams it is given; with strings the text can be written in one go and
      // the result checked.
      app.exit(e, text, ignored);
      return WriteStandardOutput(text.str()) ? 0 : 1;
    }
    CLI::App* command = nullptr;
    for (auto& [subcommand, run] : commands) {
      if (subcommand->parsed()) command = subcommand;
    }
    const std::string help =
        command ? "platterwick " + command->get_name() + " --help" : "platterwick --help";
    SayOnStandardError("platterwick: " + (command ? command->get_name() + ": " : std::string()) +
                       UsageMessage(e, argc, argv, app, command) + " (see " + help + ")\n");
    return 2;
  }
  // Empty when --drive was not given; the drive in the common options then keeps its initial
  // value.
  if (!drive.empty()) common.drive = drive[0];
  for (auto& [command, run] : commands) {
    if (command->parsed()) return run();
  }
  return launch(common.drive);
}

}  // namespace pwk::cli
