/*
 * Passes each export task from the UI logic to the ExportObject that the constructor makes, so the
 * engine is owned here for as long as this object lives. SetListener gives the engine its
 * listener; the weak copy kept here does not hold the listener alive. AskStop reaches the engine
 * by a direct call rather than a posted task, so a long engine read can end before Task_StopExport
 * runs.
 */
#include "Export/ExportViewExportLogic.h"

#include <boost/make_shared.hpp>

#include "Base/SFStreamConvert.h"
#include "Export/ExportObject.h"
#include "Export/IExportObjectListener.h"

CExportViewExportLogic::CExportViewExportLogic() : exportObject(boost::make_shared<ExportObject>()) {}

CExportViewExportLogic::~CExportViewExportLogic() = default;

void CExportViewExportLogic::SetListener(const boost::shared_ptr<IExportObjectListener>& target)
{
    listener = target;
    exportObject->SetListener(target);
}

void CExportViewExportLogic::Task_Clear()
{
    exportObject->ClearFiles();
}

void CExportViewExportLogic::Task_AddFile(int type, std::wstring srcPath, std::wstring dstPath,
                                          PLAY_MODULE::ByteRanges ranges, int snapshotInterval,
                                          unsigned startTime, unsigned endTime, unsigned fileStartTime)
{
    // Both paths go through CSFStreamConvert with 0 as its second argument, because the engine
    // takes multibyte strings rather than the page's wide ones.
    SF_SOFT_BASE::CSFStreamConvert source(srcPath.c_str(), 0);
    SF_SOFT_BASE::CSFStreamConvert target(dstPath.c_str(), 0);
    exportObject->AddFile(type, source.GetMultiByteString(), target.GetMultiByteString(), ranges,
                          snapshotInterval, startTime, endTime, fileStartTime);
}

void CExportViewExportLogic::Task_BeginExport()
{
    exportObject->BeginExport();
}

void CExportViewExportLogic::Task_EndOfFiles()
{
    exportObject->EndOfFiles();
}

void CExportViewExportLogic::AskStop()
{
    exportObject->AskStop();
}

void CExportViewExportLogic::Task_StopExport()
{
    exportObject->StopConvert();
}
