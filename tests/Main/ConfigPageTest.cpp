/*
 * Tests the configuration page and its logic against the process-wide settings object. The fixture
 * points the snap and video folders into a temporary folder and sets trace and proportion values
 * before creating the page. Tests then drive the page through its event handlers (editing
 * finished, selection changed, radio clicked) and check both the settings and what the controls
 * show. Free tests cover folder-text rules, building the language choices, and rebuilding
 * remembered opened folders from a file manager. All tests share one settings instance, so the
 * opened-paths test empties its list again at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <boost/make_shared.hpp>

#include "Base/TextCodec.h"
#include "Common/ConfigManager.h"
#include "FileIndex/FileManager.h"
#include "Main/ConfigUILogic.h"
#include "Main/ConfigViewEventImp.h"
#include "Support/TempFolder.h"
#include "Widgets/SFComboBox.h"
#include "Widgets/SFEditCtrl.h"
#include "Widgets/SFRadioBox.h"

namespace {

std::wstring EditText(CSFEditCtrl* edit)
{
    // The zeroed buffer makes the result end at the first null even if the control writes nothing;
    // text longer than 255 characters comes back cut.
    wchar_t text[256] = {};
    edit->GetWindowTextW(text, 256);
    return text;
}

class ConfigPageTest : public ::testing::Test {
protected:
    // The settings are written before Create, because ControlsShowTheSettings expects the new
    // page's controls to show these values.
    void SetUp() override
    {
        m_settings.SnapPath = m_folder.WidePath() + L"/snap/";
        m_settings.VideoPath = m_folder.WidePath() + L"/video/";
        // ShowTrace 7 goes with check boxes 711 to 713 all checked; clearing box 712 is expected
        // to leave 5, so that box stands for the value 2.
        m_settings.ShowTrace = 7;
        m_settings.Proportion = 1;
        m_page = CConfigViewEventImp::Create(nullptr);
    }
    // The handler takes a writable pointer, so the text is copied into a local string first; every
    // call goes to the snap folder edit.
    void Edit(const std::wstring& text)
    {
        std::wstring buffer = text;
        m_page->EDIT_OnEditingFinished(CConfigViewEventImp::kSnapPathEdit, buffer.data());
    }

    TempFolder m_folder;
    // A reference to the shared singleton, so every fixture reads and changes the same settings.
    CConfigManager& m_settings = *CConfigManager::GetInstance();
    boost::shared_ptr<CConfigViewEventImp> m_page;
};

}  // namespace

// The limit is 200 characters, and an empty text is refused. Backslashes become slashes and a
// trailing slash is added. MakeStoredFolder drops a trailing ".." before the final slash.
TEST(ConfigFolderRules, TextChecksAndNormalForm)
{
    EXPECT_EQ(CConfigUILogic::CheckFolderText(std::wstring(200, L'a')), CConfigUILogic::kFolderTextOk);
    EXPECT_EQ(CConfigUILogic::CheckFolderText(std::wstring(201, L'a')), CConfigUILogic::kFolderTextTooLong);
    EXPECT_EQ(CConfigUILogic::CheckFolderText(L""), CConfigUILogic::kFolderTextEmpty);
    EXPECT_EQ(CConfigUILogic::NormaliseFolderText(L"\\rec\\snap"), L"/rec/snap/");
    EXPECT_EQ(CConfigUILogic::NormaliseFolderText(L"/rec/snap/"), L"/rec/snap/");
    EXPECT_EQ(CConfigUILogic::MakeStoredFolder(L"/rec/snap../"), L"/rec/snap/");
    EXPECT_EQ(CConfigUILogic::MakeStoredFolder(L"/rec/snap/"), L"/rec/snap/");
}

TEST_F(ConfigPageTest, ControlsShowTheSettings)
{
    EXPECT_EQ(EditText(m_page->GetFolderEdit(CConfigViewEventImp::kSnapPathEdit)), m_settings.SnapPath);
    EXPECT_EQ(m_page->GetCombo(CConfigViewEventImp::kProportionCombo)->GetCurSel(), 1);
    for (int id : {711, 712, 713})
        EXPECT_EQ(m_page->GetCheckBox(id)->GetCheck(), 1);
}

TEST_F(ConfigPageTest, EditedFolderIsCreatedAndStoredInOneForm)
{
    // The trailing ".." and the backslash must both be gone from the stored text, the shown text
    // and the folder actually created.
    Edit(m_folder.WidePath() + L"\\new..");
    const std::wstring expected = m_folder.WidePath() + L"/new/";
    EXPECT_EQ(m_settings.SnapPath, expected);
    EXPECT_EQ(EditText(m_page->GetFolderEdit(CConfigViewEventImp::kSnapPathEdit)), expected);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.File("new")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("new..")));
}

TEST_F(ConfigPageTest, UncreatableFolderKeepsTheSetting)
{
    // A plain file named "file" makes "file/sub" impossible to create, so the page must put back
    // the earlier setting and text.
    ASSERT_TRUE(m_folder.Touch("file"));
    const std::wstring before = m_settings.SnapPath;
    Edit(m_folder.WidePath() + L"/file/sub");  // prompts; no prompt dialog here
    EXPECT_EQ(m_settings.SnapPath, before);
    EXPECT_EQ(EditText(m_page->GetFolderEdit(CConfigViewEventImp::kSnapPathEdit)), before);
}

TEST_F(ConfigPageTest, CombosAndCheckBoxesWriteTheLiveSettings)
{
    m_page->SelectChanged(CConfigViewEventImp::kSnapFormatCombo, 1);
    m_page->SelectChanged(CConfigViewEventImp::kRecordFormatCombo, 1);
    m_page->SelectChanged(CConfigViewEventImp::kProportionCombo, 2);
    EXPECT_EQ(m_settings.SnapFormat, 1);
    EXPECT_EQ(m_settings.VideoFormat, 1);
    EXPECT_EQ(m_settings.Proportion, 2);
    // The box is cleared before the click is sent, since the handler is expected to read the box's
    // state: 7 with box 712 off gives 5.
    m_page->GetCheckBox(712)->SetCheck(0);
    m_page->RADIO_OnClicked(0, 712, tagPOINT{1, 1});
    EXPECT_EQ(m_settings.ShowTrace, 5);
    m_page->RADIO_OnClicked(1, CConfigViewEventImp::kVerticalSyncCheck, tagPOINT{1, 1});
    EXPECT_TRUE(m_settings.VerticalSyn);
}

TEST_F(ConfigPageTest, WithoutALanguageFileTheLanguageBoxHoldsNoBrokenEntry)
{
    // No language file beside the test program: the list key comes back as itself.
    CSFComboBox* languages = m_page->GetCombo(CConfigViewEventImp::kLanguageCombo);
    // No entries and no selection, which GetCurSel reports as -1.
    EXPECT_EQ(languages->GetCount(), 0);
    EXPECT_EQ(languages->GetCurSel(), -1);
}

// The language in use and English are offered also when the list of the
// language file in use lacks them, so that the user can go back.
TEST(ConfigLanguageChoices, TheLanguageInUseAndEnglishAreAlwaysOffered)
{
    using Choices = std::vector<CConfigUILogic::LanguageChoice>;
    // Only 1 and 2 have names; an empty name marks a language with no name.
    const auto nameOf = [](int number) -> std::wstring {
        return number == 1 ? L"English" : number == 2 ? L"Deutsch" : L"";
    };
    const struct {
        const wchar_t* list;
        int inUse;
        Choices expected;
    } cases[] = {
        {L"1", 2, {{1, L"English"}, {2, L"Deutsch"}}},  // Lang_2.xml without a list of its own
        {L"2", 2, {{2, L"Deutsch"}, {1, L"English"}}},
        {L"1,2", 1, {{1, L"English"}, {2, L"Deutsch"}}},
        {L"1, 2,2,x,3", 2, {{1, L"English"}, {2, L"Deutsch"}}},  // 3 has no name
        {L"MultiLanguage", 7, {{1, L"English"}}},  // 7 unnamed, no list anywhere
    };
    // Example: list "1, 2,2,x,3" with 2 in use gives 1 then 2, each once; "x" is dropped, and 3 is
    // dropped because it has no name. On failure the list length and the language in use show
    // which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(CConfigUILogic::MakeLanguageChoices(c.list, c.inUse, nameOf), c.expected)
            << std::wstring(c.list).size() << " " << c.inUse;
}

// Folders added this run follow those remembered before, so that a list too
// long for the settings file loses the oldest, never the one just added;
// each folder is kept once.
TEST(ConfigOpenedPaths, RememberedFoldersLeadThoseAddedSince)
{
    auto manager = boost::make_shared<CFileManager>(nullptr);
    for (const wchar_t* path : {L"/rec/new/x.avi", L"/rec/b/x.avi", L"/rec/a/x.avi", L"/rec/a/y.avi"})
        manager->AddSingleFile(path);
    CConfigManager* settings = CConfigManager::GetInstance();
    // The list holds a duplicate "/rec/a/" and "/rec/gone/", which has no file in the manager. The
    // result keeps the remembered order without these (a, b) and then adds "/rec/new/".
    settings->SetOpenedPaths({L"/rec/a/", L"/rec/gone/", L"/rec/b/", L"/rec/a/"});
    const std::vector<CCompactPath::Folder> before = settings->GetOpenedFolders();
    CConfigUILogic::RebuildOpenedPaths(manager);
    EXPECT_EQ(settings->GetOpenedPaths(), (std::vector<std::wstring>{L"/rec/a/", L"/rec/b/", L"/rec/new/"}));
    // The remembered texts are kept as they were, never copied.
    EXPECT_EQ(settings->GetOpenedFolders()[0], before[0]);
    // before[2] is "/rec/b/", which moves to index 1 once "/rec/gone/" is dropped.
    EXPECT_EQ(settings->GetOpenedFolders()[1], before[2]);
    // The list is emptied so the shared settings do not carry it into other tests.
    settings->SetOpenedPaths({});
}
