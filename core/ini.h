// INI text, as used by the settings file ("QZ-Vador.ini") and the parameter files.
//
// Reading is lenient, so that files edited by hand still load:
// - lines end with CR LF or LF; a missing final line end is fine;
// - "[NAME]" starts a section (text after the closing bracket is ignored; a line starting with "["
//   but without "]" is ignored); a section named again later continues the earlier one;
// - "key = value" is an item; the line is split at its first "=", blanks around the name and the value
//   are dropped; a line that starts with blanks is an item like any other (there are no continuation
//   lines);
// - lines starting with ";" or "#", lines without "=" and items with an empty name are ignored;
//   there are no trailing comments: "500 ; x" is the value "500 ; x";
// - items before the first section header belong to the unnamed section "";
// - section and key names are matched without regard to ASCII letter case and surrounding blanks,
//   so "Panel width " is found by "Panel width" and "BAUDRATE" by "Baudrate";
// - when a section holds the same key more than once, the first one wins on lookup;
// - any bytes (NUL, bytes of 0x80 and above) are taken as they come and never break the reader.
//
// Writing keeps sections and keys in the order in which they were first put, and writes names
// exactly as given (the settings file relies on the trailing blank of "Panel width "). Names and
// values must not contain line ends. Plain standard C++, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ini {

// A complete decimal integer: blanks around it, an optional "+" or "-", then digits only. Leading
// zeros do not mean octal ("010" is 10) and there is no hex ("0x10" is not a number). Anything else
// ("", "abc", "1.5", "12abc", "- 5") and values outside the 64-bit range give no value. Callers that
// keep 16 or 32 bits truncate the result themselves.
std::optional<long long> ParseInt(std::string_view text);

class Document {
  public:
    // Replaces the content with the sections and items of `text`.
    void Parse(std::string_view text);
    // Files larger than this are not read.
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
    // Replaces the content with the file at `path`. False, and an empty document, when the file does
    // not exist, cannot be read, is no regular file (a folder, a FIFO, a device) or is larger than
    // kMaxFileBytes.
    bool ReadFile(const std::filesystem::path& path);

    // The trimmed value of the first item `key` in `section`; none when either is missing.
    std::optional<std::string> GetString(std::string_view section, std::string_view key) const;
    // The value as ParseInt reads it; none when the item is missing or not a complete integer.
    std::optional<long long> GetInt(std::string_view section, std::string_view key) const;
    // The names of the keys of `section` in file order, each key once; empty for a missing section.
    std::vector<std::string> Keys(std::string_view section) const;

    // Sets `key` in `section`. A new section goes after the existing ones and a new key after the
    // section's last item; a key that is already there keeps its place and its name and takes the
    // new value.
    void PutString(std::string_view section, std::string_view key, std::string_view value);
    void PutInt(std::string_view section, std::string_view key, long long value);
    // Puts every key of `section` of `from`, with the value a lookup in `from` gives, into this
    // document under the section name spelt as in `from`. False, and nothing changed, when `from`
    // has no such section.
    bool CopySection(const Document& from, std::string_view section);

    // "[NAME]" lines and "key = value" lines, one empty line after each section, every line ended by
    // CR LF. Items of the unnamed section come first, without a header.
    std::string Serialize() const;
    // Writes Serialize() to `path`, replacing its content. False when the file cannot be written or the
    // path names something other than a regular file.
    bool WriteFile(const std::filesystem::path& path) const;

  private:
    struct Item {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Item> items;
        std::unordered_map<std::string, std::size_t> firstItem; // normalised key -> index in items
    };

    const Section* Find(std::string_view section) const;
    const Item* FindItem(std::string_view section, std::string_view key) const;
    // Index of `section` in sections_, added at the end when it is new.
    std::size_t IndexOf(std::string_view section);

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_; // normalised name -> index in sections_
};

} // namespace ini
