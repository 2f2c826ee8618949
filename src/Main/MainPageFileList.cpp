/*
 * Wraps the main page's calls into its file list. Each call looks up the list through the page,
 * and when either is null it does nothing and returns a null item or 0. DescribeItem builds the
 * single-item group list that SetFilesHilight takes.
 */
#include "Main/MainPageFileList.h"

#include "FileIndex/NamingRuleParser.h"
#include "Main/FileListEventImp.h"
#include "Main/MainPageEventImp.h"
#include "Main/PathNames.h"

namespace MainPageFileList {

namespace {

boost::shared_ptr<CFileListEventImp> FileListOf(const boost::shared_ptr<CMainPageEventImp>& page)
{
    return page ? page->GetFileList() : nullptr;
}

}  // namespace

// The item name is the file name without its extension for a single file, else the name parsed
// from the file name. Parse's result is not checked, so a name that does not parse leaves whatever
// the parser holds. A channelKey of -1 or below adds no channel.
boost::shared_ptr<std::list<_GROUP_FILE_INFO>> DescribeItem(const _QUERY_FILE_INFO& entry)
{
    std::wstring name;
    if (entry.queryType == QUERY_FILEPATH_SINGLE) {
        name = FileNameWithoutExtension(entry.path);
    } else {
        CNamingRuleParser parser(nullptr);
        parser.Parse(FileNameOf(entry.path).c_str());
        name = parser.name;
    }
    _GROUP_FILE_INFO item;
    item.groupName = name;
    item.key = entry.requestKey;
    if (entry.channelKey > -1)
        item.channels[entry.channelKey] = nullptr;
    return boost::shared_ptr<std::list<_GROUP_FILE_INFO>>(new std::list<_GROUP_FILE_INFO>{item});
}

void SetFilesHilight(const boost::shared_ptr<CMainPageEventImp>& page,
                     boost::shared_ptr<std::list<_GROUP_FILE_INFO>> items, int on)
{
    if (boost::shared_ptr<CFileListEventImp> fileList = FileListOf(page))
        fileList->SetFilesHilight(items, on);
}

void* FindFileItem(const boost::shared_ptr<CMainPageEventImp>& page, const _QUERY_FILE_INFO& entry)
{
    boost::shared_ptr<CFileListEventImp> fileList = FileListOf(page);
    return fileList ? fileList->FindFileItem(entry) : nullptr;
}

// Returns 1 only when the list exists, item is non-null and the list managed to play an adjacent
// file, else 0.
int PlayAdjacentFile(const boost::shared_ptr<CMainPageEventImp>& page, void* item, int direction, int dayMode,
                     int window)
{
    boost::shared_ptr<CFileListEventImp> fileList = FileListOf(page);
    return fileList && item && fileList->PlayAdjacentFile(item, direction, dayMode, window) ? 1 : 0;
}

}  // namespace MainPageFileList
