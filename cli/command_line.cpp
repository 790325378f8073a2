#include "cli/command_line.hpp"

#include <cctype>
#include <sstream>
#include <string>

#include "base/program_info.hpp"
#include "cli/standard_streams.hpp"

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

}  // namespace

int RunCommandLine(int argc, const char* const* argv, const std::vector<Subcommand>& subcommands,
                   const Launch& launch) {
  CLI::App app(kDescription, "platterwick");
  app.formatter(std::make_shared<UsageFirst>());
  app.set_version_flag("--version", VersionText("platterwick"));
  // Subcommands made after this pass the command's own options up: --drive after them.
  app.fallthrough();
  app.require_subcommand(0, 1);

  CommonOptions common;
  std::string drive;
  app.add_option("--drive", drive, "the drive whose \\PWK to use: C or D")
      ->transform([](std::string value) {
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

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here too, as "errors" whose exit status is 0.
    if (e.get_exit_code() == 0) {
      // Help or version: written whole, or exit status 1 as a full device gives it.
      std::ostringstream text, ignored;
      app.exit(e, text, ignored);
      return WriteStandardOutput(text.str()) ? 0 : 1;
    }
    SayOnStandardError(std::string("platterwick: ") + e.what() + " (see platterwick --help)\n");
    return 2;
  }
  if (!drive.empty()) common.drive = drive[0];
  for (auto& [command, run] : commands) {
    if (command->parsed()) return run();
  }
  return launch(common.drive);
}

}  // namespace pwk::cli
