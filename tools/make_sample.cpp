// Writes examples/sample.rcf, the small archive a new user can open at once.
// Deterministic: running it again yields the same bytes.
#include "testing/RcfBuilder.h"

#include <iostream>

int main(int argc, char** argv) {
    // argc counts the program name, so exactly one argument is accepted; otherwise nothing is
    // written.
    if (argc != 2) {
        std::cerr << "usage: make_sample OUTPUT.rcf\n";
        return 2;
    }
    std::string pattern(3000, '\0');
    // 7 and 251 share no factor, so the bytes run through 0 to 250 before repeating every 251:
    // index 35 gives 245, index 36 gives 252 % 251 = 1.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>(i * 7 % 251);
    // A hex escape takes in every hex digit after it, so a name with a letter from a to f there
    // needs its literal split.
    const std::vector<rcftest::FileDescription> files = {
        {"readme.txt", "Corvina Vaultscope sample archive.\r\n"
                       "Browse the folders on the left, then try Extract > All files.\r\n"},
        {"art\\textures\\stone.tex", pattern},
        {"art\\textures\\wood.tex", pattern.substr(0, 1200)},
        {"art\\models\\crate.mdl", "MODEL crate 1.0\n"},
        {"sound\\music\\theme.ogg", std::string(512, 'm')},
        {"sound\\fx\\door.wav", std::string(256, 'w')},
        {"sound\\fx\\empty.wav", ""},
        {"text\\Caf\xE9 M\xFCnchen.txt", "Names are stored in the Windows-1252 code page.\n"},
        {"text\\credits.txt", "Made with our own archive writer.\n"},
        {"scripts\\init.lua", "print('hello')\n"},
    };
    rcftest::WriteBytes(argv[1], rcftest::BuildSimple(files));
    return 0;
}
