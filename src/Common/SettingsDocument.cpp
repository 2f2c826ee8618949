/*
 * Renders the registered settings as an XML document: a "<Setting>" root, an element per group and
 * one empty element per item carrying its value and bounds as attributes. A Sink either appends to
 * a string or only counts bytes, so WriteTo serves both Text and Size, and ValueSize reuses
 * PutValue to size one value. The folder list is written entry by entry from the compact folders
 * into the value of the item whose string pointer equals listValue, never as one string. A group
 * element is opened each time an item's group differs from the previous item's, so a group's items
 * are expected to be consecutive.
 */
#include "Common/SettingsDocument.h"

#include "Base/TextCodec.h"
#include "Common/SettingText.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

// Appends to a text, or only counts what it would append.
class CSettingsDocument::Sink {
public:
    // A null text makes the sink count only.
    explicit Sink(std::string* text) : m_text(text) {}

    void Put(std::string_view piece)
    {
        m_size += piece.size();
        if (m_text)
            m_text->append(piece);
    }
    // A text value in UTF-8 with the characters XML gives a meaning
    // written as references.
    void PutValue(std::wstring_view value)
    {
        // Converted 4096 wide characters at a time, so the temporary UTF-8 stays small however
        // long the value.
        constexpr std::size_t kSlice = 4096;
        std::string utf8;
        for (std::size_t at = 0; at < value.size(); at += kSlice) {
            utf8.clear();
            AppendUtf8(value.substr(at, kSlice), utf8);
            PutEscaped(utf8);
        }
    }
    std::size_t Size() const { return m_size; }

private:
    // ASCII, most of a folder list, is copied and the rest converted, a run
    // at a time.
    static void AppendUtf8(std::wstring_view text, std::string& utf8)
    {
        // NUL is excluded, so it goes through WideToUtf8 with the other non-ASCII runs.
        const auto isAscii = [](wchar_t c) { return c > 0 && c < 0x80; };
        for (auto next = text.begin(); next != text.end();) {
            const auto asciiEnd = std::find_if_not(next, text.end(), isAscii);
            const std::size_t at = utf8.size();
            utf8.resize(at + std::size_t(asciiEnd - next));
            std::transform(next, asciiEnd, utf8.begin() + std::ptrdiff_t(at),
                           [](wchar_t c) { return static_cast<char>(c); });
            // L"ab" + U+00E9 + L"c": "ab" is copied, the one non-ASCII character converted, and
            // "c" copied on the next pass.
            next = std::find_if(asciiEnd, text.end(), isAscii);
            if (next != asciiEnd)
                utf8 += SF_SOFT_BASE::WideToUtf8(
                    text.substr(std::size_t(asciiEnd - text.begin()), std::size_t(next - asciiEnd)));
        }
    }
    void PutEscaped(std::string_view utf8)
    {
        std::size_t plain = 0;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            // Control bytes and the five XML specials become references; bytes of 0x80 and above,
            // UTF-8 sequences, pass as they are.
            if (c >= 32 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'')
                continue;
            Put(utf8.substr(plain, i - plain));
            Put(Reference(c));
            plain = i + 1;
        }
        Put(utf8.substr(plain));
    }
    static std::string Reference(unsigned char c)
    {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        default: break;
        }
        char reference[8];
        // A tab becomes "&#x09;", six characters plus the terminator within the 8 bytes.
        std::snprintf(reference, sizeof reference, "&#x%02X;", c);
        return reference;
    }

    std::string* m_text;
    std::size_t m_size = 0;
};

namespace {

constexpr std::string_view kIndent = "    ";

// A text of tens of MB is written into fresh pages: in pages of 2 MiB,
// where the system offers them, the first writes fault a few dozen times
// instead of thousands (a close with the folder list at its bound took
// most of its time there).
void AdviseLargePages(std::string& text)
{
    // 2 << 20 is 2 MiB; texts under 4 MiB of capacity are left as they are.
    constexpr std::uintptr_t kLargePage = 2 << 20;
    if (text.capacity() < 2 * kLargePage)
        return;
    // Start rounds up and end down to 2 MiB: data at 3 MiB with 6 MiB capacity gives 4 MiB to 8
    // MiB. madvise's result is ignored.
    const auto start = (reinterpret_cast<std::uintptr_t>(text.data()) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(text.data()) + text.capacity()) & ~(kLargePage - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

std::string Number(double value)
{
    char text[64];
    // "%g" keeps six significant digits: 1234567.0 is written "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// Keeps only references and pointers: items, listValue and entries must outlive the document, and
// later changes to them show in the next Text.
CSettingsDocument::CSettingsDocument(const std::vector<std::unique_ptr<ConfigItem>>& items,
                                     const std::wstring* listValue, const std::vector<CCompactPath::Folder>* entries)
    : m_items(items), m_listValue(listValue), m_entries(entries)
{
}

std::size_t CSettingsDocument::ListSizeGuess() const
{
    std::size_t size = 0;
    if (m_entries)
        for (const CCompactPath::Folder& entry : *m_entries)
            size += (entry ? entry->size() : 0) + 1;
    return size;
}

void CSettingsDocument::WriteList(Sink& sink) const
{
    // One entry at a time: the list is never held whole as text. The code
    // of an ASCII character is the character itself: an entry of printable
    // ASCII without the list's or XML's escapes is written as it is held.
    const auto keptAsItIs = [](char code) {
        const auto c = static_cast<unsigned char>(code);
        return c >= 32 && c < 0x80 && c != '\\' && c != ';' && c != '&' && c != '<' && c != '>' && c != '"' &&
               c != '\'';
    };
    std::wstring stored;
    for (const CCompactPath::Folder& entry : *m_entries) {
        // Only an entry wholly of printable ASCII without '\\', ';' or XML specials takes this
        // path; a null entry takes the other.
        if (entry && std::all_of(entry->begin(), entry->end(), keptAsItIs)) {
            sink.Put(*entry);
            sink.Put(";");
            continue;
        }
        stored.clear();
        // Escaped for the list, then converted and XML-escaped by PutValue.
        AppendSettingText(CCompactPath::FolderText(entry), stored, true);
        sink.PutValue(stored);
    }
}

std::size_t CSettingsDocument::Size() const
{
    // Runs the whole writer, storing nothing.
    Sink counter(nullptr);
    WriteTo(counter);
    return counter.Size();
}

std::string CSettingsDocument::Text(std::size_t size) const
{
    std::string text;
    // The reservation is advised; if the text outgrows size it moves to memory that was not.
    text.reserve(size);
    AdviseLargePages(text);
    Sink writer(&text);
    WriteTo(writer);
    return text;
}

std::size_t CSettingsDocument::ValueSize(std::wstring_view stored)
{
    Sink counter(nullptr);
    counter.PutValue(stored);
    return counter.Size();
}

void CSettingsDocument::WriteTo(Sink& sink) const
{
    sink.Put("<Setting>\n");
    const std::wstring* group = nullptr;
    for (const auto& item : m_items) {
        // Groups compared by text: items in groups A, A, B give one A element and one B element;
        // A, B, A would give A twice.
        if (!group || *group != item->group) {
            if (group)
                sink.Put(std::string(kIndent) + "</" + SF_SOFT_BASE::WideToUtf8(*group) + ">\n");
            group = &item->group;
            sink.Put(std::string(kIndent) + "<" + SF_SOFT_BASE::WideToUtf8(*group) + ">\n");
        }
        WriteItem(sink, *item);
    }
    // Closes the last group; without items the root alone is written.
    if (group)
        sink.Put(std::string(kIndent) + "</" + SF_SOFT_BASE::WideToUtf8(*group) + ">\n");
    sink.Put("</Setting>\n");
}

void CSettingsDocument::WriteItem(Sink& sink, const ConfigItem& item) const
{
    sink.Put(std::string(kIndent) + std::string(kIndent) + "<" + SF_SOFT_BASE::WideToUtf8(item.key));
    // Values passed here are numbers or "0" and "1", so none is escaped.
    auto attribute = [&](const char* name, const std::string& value) {
        sink.Put(std::string(" ") + name + "=\"" + value + "\"");
    };
    auto text = [&](const char* name, const std::wstring& value, bool list) {
        sink.Put(std::string(" ") + name + "=\"");
        if (list)
            WriteList(sink);
        else
            sink.PutValue(EscapeSettingText(value));
        sink.Put("\"");
    };
    if (item.boolValue) {
        // A bool's Min and Max are written as the fixed "0" and "1".
        attribute("value", *item.boolValue ? "1" : "0");
        attribute("Default", item.boolDefault ? "1" : "0");
        attribute("Min", "0");
        attribute("Max", "1");
    } else if (item.intValue) {
        attribute("value", std::to_string(*item.intValue));
        attribute("Default", std::to_string(item.intDefault));
        attribute("Min", std::to_string(item.min));
        attribute("Max", std::to_string(item.max));
        attribute("Scale", std::to_string(item.scale));
    } else if (item.doubleValue) {
        attribute("value", Number(*item.doubleValue));
        attribute("Default", Number(item.doubleDefault));
    } else if (item.stringValue) {
        // For the list item its live string, emptied by Init, is not written: the folders are.
        text("value", *item.stringValue, m_entries && item.stringValue == m_listValue);
        text("Default", item.stringDefault, false);
    }
    sink.Put(" />\n");
}
