#pragma once

#include "gui/recent/RecentStore.h"

#include <string>
#include <string_view>
#include <vector>

// The recent-files store of hosts without a registry: a human-readable INI file
// with one section per key, named by the key path, and one "name=value" line per
// string value, e.g.
//
//   [Software\Corvina Vaultscope]
//   MRU1=/home/ann/games/data.rcf
//   MRU2=/home/ann/old.rcf
//
// Key and value names compare ignoring ASCII case, as in the registry. A value
// is kept as written unless it has surrounding blanks, control characters or a
// leading double quote; then it is written in double quotes with the escapes
// \\ \" \n \r \t and \xHH. A quoted value that breaks these rules cannot be
// read. Everything else in the file (other sections and values, comments, lines
// it does not understand) is kept in place; new values go among the existing
// ones in natural order of their names, so MRU1, MRU2, ... stay in sequence.
//
// The file is read when a key is opened and written when it is closed, only if
// its text changed, by writing a new file beside it, flushing it to disk and
// renaming it over the old one: a crash leaves either the old list or the new
// one, never a mixture. A new file is readable by its owner only.
class TIniRecentStore : public IRecentStore {
  public:
    explicit TIniRecentStore(std::string filePath);
    ~TIniRecentStore() override;
    TIniRecentStore(const TIniRecentStore&) = delete;
    TIniRecentStore& operator=(const TIniRecentStore&) = delete;

    const std::string& FilePath() const { return FFilePath; }

    bool OpenKey(const std::string& keyPath, bool canCreate) override;
    bool ValueExists(const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& name) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    bool DeleteValue(const std::string& name) override;
    bool CloseKey() override;

  protected:
    // The two steps of the replacement that tests make fail. WriteAll writes all
    // of `data` to the new file; ReplaceFile renames it over the target.
    virtual bool WriteAll(int fd, std::string_view data);
    virtual bool ReplaceFile(const std::string& tempPath, const std::string& targetPath);

  private:
    struct TLine {
        std::string Text; // the line as it stands in the file
        std::string Name; // value name; empty for other lines
    };
    struct TSection {
        std::string Name;       // the key path
        std::string HeaderText; // empty for the lines before the first section
        std::vector<TLine> Lines;
    };

    bool Load();
    std::string Serialize() const;
    bool WriteFileAtomically(const std::string& data);
    TLine* FindValue(const std::string& name);
    TSection* OpenSection();

    std::string FFilePath;
    std::vector<TSection> FSections;
    std::string FLoadedText;
    bool FFileExisted = false;
    bool FOpen = false;
    std::size_t FKey = 0; // index of the open key's section
};
