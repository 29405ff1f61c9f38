// Writes two small archives whose names are not Windows-1252, to try
// View > Name encoding and --encoding with: a Japanese release's names in
// Shift-JIS (with the 0x5C second bytes that look like separators) and a
// Russian release's names in Windows-1251. Deterministic.
#include "testing/RcfBuilder.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_codepage_samples SHIFT-JIS.rcf CYRILLIC.rcf\n";
        return 2;
    }
    // ソース\表示.txt, ソース\データ\設定.ini, 表\ソ.txt, readme.txt
    const std::string source = "\x83\x5C\x81\x5B\x83\x58";
    const std::vector<rcftest::FileDescription> japanese = {
        {source + "\\\x95\x5C\x8E\xA6.txt", "\x95\x5C\x8E\xA6\r\n"},
        {source + "\\\x83\x66\x81\x5B\x83\x5E\\\x90\xDD\x92\xE8.ini", "[\x90\xDD\x92\xE8]\r\n"},
        {"\x95\x5C\\\x83\x5C.txt", "\x83\x5C\r\n"},
        {"readme.txt", "Open with View > Name encoding > Shift-JIS.\r\n"},
    };
    // Тексты\Привет.txt, Звуки\Музыка.ogg
    const std::vector<rcftest::FileDescription> cyrillic = {
        {"\xD2\xE5\xEA\xF1\xF2\xFB\\\xCF\xF0\xE8\xE2\xE5\xF2.txt",
         "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\r\n"},
        {"\xC7\xE2\xF3\xEA\xE8\\\xCC\xF3\xE7\xFB\xEA\xE0.ogg", std::string(64, 'm')},
        {"readme.txt", "Open with View > Name encoding > Windows-1251.\r\n"},
    };
    rcftest::WriteBytes(argv[1], rcftest::BuildSimple(japanese));
    rcftest::WriteBytes(argv[2], rcftest::BuildSimple(cyrillic));
    return 0;
}
