#pragma once

#include "Common/ConfigItem.h"
#include "FileIndex/CompactPath.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The settings file's text, laid out as the XML printer lays it out: the
// root "Setting", an element per group, in it an element per setting with
// its value and limits as attributes, four spaces to a level. Counted or
// written in one pass into text sized once, without copying any value on
// the way: the folder list is tens of MB.
class CSettingsDocument {
public:
    // Text values are stored escaped (EscapeSettingText); the item whose
    // value is listValue is written as the list of entries, each escaped as
    // a list entry on its own.
    CSettingsDocument(const std::vector<std::unique_ptr<ConfigItem>>& items, const std::wstring* listValue,
                      const std::vector<CCompactPath::Folder>* entries);

    std::size_t Size() const;
    std::string Text() const { return Text(Size()); }
    // The text, when its size is known already.
    std::string Text(std::size_t size) const;
    // About the bytes the list takes (exact for ASCII names without escapes).
    std::size_t ListSizeGuess() const;
    // The bytes a stored text takes as an attribute value.
    static std::size_t ValueSize(std::wstring_view stored);

private:
    class Sink;
    void WriteTo(Sink& sink) const;
    void WriteItem(Sink& sink, const ConfigItem& item) const;
    void WriteList(Sink& sink) const;

    const std::vector<std::unique_ptr<ConfigItem>>& m_items;
    const std::wstring* m_listValue;
    const std::vector<CCompactPath::Folder>* m_entries;
};
