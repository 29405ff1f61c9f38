/*
 * Adds --encoding to a command: a validator refuses unknown names, and a callback stores the code
 * page in the caller's variable.
 */
#include "cli/NameEncoding.h"

#include <CLI/CLI.hpp>

std::string KnownEncodingKeys() {
    std::string keys;
    for (const ECodePage page : kCodePages) {
        if (!keys.empty()) keys += ", ";
        keys += CodePageKey(page);
    }
    return keys;
}

CLI::Option* AddEncodingOption(CLI::App& command, ECodePage& page) {
    const CLI::Validator known(
        [](std::string& name) -> std::string {
            if (CodePageFromName(name)) return {};
            return "unknown encoding \"" + name + "\"; known: " + KnownEncodingKeys();
        },
        "", "");
    // The validator runs before the callback, so the unchecked dereference finds a value. Without
    // the option, page keeps what it held.
    return command
        .add_option_function<std::string>(
            "--encoding", [&page](const std::string& name) { page = *CodePageFromName(name); },
            "The code page of the archive's names (default windows-1252): " + KnownEncodingKeys() +
                ", or a code page number")
        ->type_name("NAME")
        ->check(known);
}
