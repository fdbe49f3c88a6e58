#include "core/ini.h"

#include <fstream>
#include <limits>

namespace ini {

namespace {

// Own character tests: the <cctype> ones are undefined for bytes of 0x80 and above in a plain char
// and depend on the locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The form in which names are compared: trimmed, ASCII letters in lower case.
std::string Normalise(std::string_view name) {
    std::string result(Trim(name));
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

} // namespace

std::optional<long long> ParseInt(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;

    constexpr unsigned long long kMax = std::numeric_limits<long long>::max();
    const unsigned long long limit = negative ? kMax + 1 : kMax;
    unsigned long long magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<long long>(magnitude);
    if (magnitude == kMax + 1)
        return std::numeric_limits<long long>::min();
    return -static_cast<long long>(magnitude);
}

void Document::Parse(std::string_view text) {
    *this = Document{};
    std::optional<std::size_t> current; // index, as adding a section may move the others
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos)); // also drops the CR of CR LF
        pos = end + 1;

        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos)
                current = IndexOf(Trim(line.substr(1, close - 1)));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(line.substr(0, equals));
        if (key.empty())
            continue;
        if (!current)
            current = IndexOf("");
        // Every item is kept (a rewrite of the file keeps them), but firstItem points at the first
        // one of a key, so the first one wins on lookup.
        Section& s = sections_[*current];
        s.firstItem.try_emplace(Normalise(key), s.items.size());
        s.items.push_back({std::string(key), std::string(Trim(line.substr(equals + 1)))});
    }
}

bool Document::ReadFile(const std::filesystem::path& path) {
    *this = Document{};
    // Only a regular file of sensible size: opening a FIFO would wait for a writer for ever, and a device or
    // a huge file would be read without end.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
        return false;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) // e.g. a directory: it opens, but reading it fails
        return false;
    Parse(text);
    return true;
}

std::optional<std::string> Document::GetString(std::string_view section, std::string_view key) const {
    if (const Item* item = FindItem(section, key))
        return item->value;
    return std::nullopt;
}

std::optional<long long> Document::GetInt(std::string_view section, std::string_view key) const {
    if (const Item* item = FindItem(section, key))
        return ParseInt(item->value);
    return std::nullopt;
}

std::vector<std::string> Document::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = Find(section)) {
        for (std::size_t i = 0; i < s->items.size(); ++i) {
            if (s->firstItem.at(Normalise(s->items[i].key)) == i)
                keys.push_back(s->items[i].key);
        }
    }
    return keys;
}

void Document::PutString(std::string_view section, std::string_view key, std::string_view value) {
    Section& s = sections_[IndexOf(section)];
    const auto [it, added] = s.firstItem.try_emplace(Normalise(key), s.items.size());
    if (added)
        s.items.push_back({std::string(key), std::string(value)});
    else
        s.items[it->second].value = value;
}

void Document::PutInt(std::string_view section, std::string_view key, long long value) {
    PutString(section, key, std::to_string(value));
}

bool Document::CopySection(const Document& from, std::string_view section) {
    const Section* source = from.Find(section);
    if (source == nullptr)
        return false;
    IndexOf(source->name); // a section without items is copied too
    for (const std::string& key : from.Keys(section))
        PutString(source->name, key, *from.GetString(section, key));
    return true;
}

std::string Document::Serialize() const {
    std::string text;
    const auto writeItems = [&text](const Section& s) {
        for (const Item& item : s.items)
            text += item.key + " = " + item.value + "\r\n";
        text += "\r\n";
    };
    if (const Section* unnamed = Find(""); unnamed != nullptr && !unnamed->items.empty())
        writeItems(*unnamed);
    for (const Section& s : sections_) {
        if (Normalise(s.name).empty())
            continue;
        text += "[" + s.name + "]\r\n";
        writeItems(s);
    }
    return text;
}

bool Document::WriteFile(const std::filesystem::path& path) const {
    // What stands at the path must be a regular file or nothing: opening a FIFO for writing waits for a
    // reader for ever.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const std::string text = Serialize();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

const Document::Section* Document::Find(std::string_view section) const {
    const auto it = sectionIndex_.find(Normalise(section));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const Document::Item* Document::FindItem(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (s == nullptr)
        return nullptr;
    const auto it = s->firstItem.find(Normalise(key));
    return it == s->firstItem.end() ? nullptr : &s->items[it->second];
}

std::size_t Document::IndexOf(std::string_view section) {
    const auto [it, added] = sectionIndex_.try_emplace(Normalise(section), sections_.size());
    if (added)
        sections_.push_back({std::string(section), {}, {}});
    return it->second;
}

} // namespace ini
