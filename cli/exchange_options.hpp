#pragma once
// What the export, import, find, print and check subcommands share on the command line:
// media names, output formats, and the context their bodies run in.

#include <functional>
#include <optional>
#include <string>

#include "cli/subcommand.hpp"
#include "exchange/command_io.hpp"
#include "exchange/entry_formats.hpp"

namespace pwk::cli {

// Checks a media name (exchange::MediaByName); an unknown one is answered with the list.
CLI::Validator MediaValidator();
// Checks csv or json.
CLI::Validator FormatValidator();
// Checks cp437 or utf-8.
CLI::Validator CharsetValidator();

// The letter of a name MediaValidator passed.
char MediaLetter(const std::string& name);
exchange::Format FormatOf(const std::string& name);

// Runs a subcommand's body on the installed \PWK with standard output and standard
// error and the common options' settings; a bad setting is one line and exit status 2.
int RunExchange(const char* name, const CommonOptions& common,
                const std::function<int(const exchange::CommandContext&)>& body);

}  // namespace pwk::cli
