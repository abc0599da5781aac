// The text of one INI file as lines, with the lookups and edits of the profile functions.
// Bytes are GBK: a double-byte character is never split, and only single-byte ASCII letters
// are compared without regard to case. Lines keep their own endings; lines that are neither
// a section header nor a "key=value" entry (comments, blank and unknown lines) are kept as
// they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sys {

class IniDocument {
public:
    static IniDocument Parse(std::string_view bytes);
    std::string Serialize() const;

    // The value of `key` in the first section named `section`, blanks trimmed and one pair of
    // surrounding quotes removed; nothing when the section or key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::vector<std::string> Keys(std::string_view section) const;
    std::vector<std::string> Sections() const;

    // Edits; each returns true when the text changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

    // GBK helpers shared with the profile functions.
    static bool SameName(std::string_view a, std::string_view b);
    static std::string_view TrimBlanks(std::string_view text);
    static std::string_view CutGbk(std::string_view text, size_t maxBytes);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        std::string text;    // without its line ending
        std::string ending;  // "\r\n", "\n" or "" (last line without one)
        Kind kind = Kind::Other;
        std::string name;    // section name or key, trimmed
    };

    static Line ParseLine(std::string text, std::string ending, bool inSection);
    size_t FindSection(std::string_view section) const;  // header index or npos
    size_t SectionEnd(size_t header) const;              // next header or end
    size_t FindEntry(size_t header, std::string_view key) const;
    void InsertLine(size_t at, std::string text);

    std::vector<Line> lines_;
    std::string newline_ = "\r\n";
};

}  // namespace platform::sys
