#pragma once
// Command lines the platterwick command cannot take, answered in words a user knows: the
// subcommand a typo was meant to be, the argument that is missing.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pwk::cli {

// The name of `names` that `typed` is most likely a typo of (letters left out, added,
// changed or swapped, in any case); nullopt when none is near enough to guess.
std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names);

// Marks a subcommand's argument required, with the question that asks for it when it is
// missing: "which collection? cd, tape, 8track, album or wish".
CLI::Option* AskWhenMissing(CLI::Option* option, std::string question);
// The question given for the option, if any.
std::optional<std::string> QuestionFor(const CLI::Option& option);

// "a, b or c" from "a|b|c".
std::string SpokenChoices(std::string_view choices);

}  // namespace pwk::cli
