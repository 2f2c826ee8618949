/*
 * Builds the file property dialog hidden, with a 300 by 200 frame under the owner's UI window.
 * Dlg_OnInitDialog creates the label and value controls only for a modeless init. SetVideoInfo
 * fills the values, adds the file's size from disk, and posts kShowModalMessage. The message map
 * routes that message to OnShowModal, which runs the dialog modally. The QPointer lets the
 * destructor skip destroying a dialog that Qt already deleted.
 */
#include "Main/VideoInfoDlgEventImp.h"

#include <cstdio>
#include <sys/stat.h>

#include <boost/make_shared.hpp>

#include "Base/TextCodec.h"
#include "Common/LangString.h"
#include "Main/PlayWinManagerEventImp.h"
#include "Main/ShellSkins.h"
#include "Widgets/SFCustomEvent.h"
#include "Widgets/SFWidgetFactory.h"
#include "Widgets/StandardFrameStyle.h"

namespace {

constexpr DWORD kControlStyle = 0x10010000;
constexpr const wchar_t* kLabels[5] = {L"Resolution:", L"Frame Rate:", L"Time:", L"Size:", L"Path:"};

// Rows sit 30 apart from 37 down, each 20 high: row 2 spans 97 to 117 and row 4 spans 157 to 177.
tagRECT Row(int left, int right, int row)
{
    const int top = 37 + 30 * row;
    return tagRECT{left, top, right, top + 20};
}

}  // namespace

SF_BEGIN_MESSAGE_MAP(CVideoInfoDlgEventImp)
    SF_ON_UI_MESSAGE(CVideoInfoDlgEventImp::kShowModalMessage, OnShowModal)
SF_END_MESSAGE_MAP()

boost::shared_ptr<CVideoInfoDlgEventImp> CVideoInfoDlgEventImp::Create(boost::weak_ptr<CPlayWinManagerEventImp> owner)
{
    // make_shared needs the constructor to be public.
    boost::shared_ptr<CVideoInfoDlgEventImp> dialog = boost::make_shared<CVideoInfoDlgEventImp>(owner);
    boost::shared_ptr<CPlayWinManagerEventImp> manager = owner.lock();
    DialogStyle style = SFStandardFrameStyle();
    style.str1 = L"bg_monitor.png";
    // The parent is the manager's UI window while the owner is alive, and null otherwise.
    dialog->m_dialog = SFCreateDialog(dialog.get(), manager ? manager->GetUIWnd() : nullptr);
    // On failure the dialog comes back with a null m_dialog, which OnShowModal and OnDlgKeyDown
    // check for.
    if (!dialog->m_dialog)
        return dialog;
    // Stays null when m_dialog is not a QObject, and the destructor then never calls
    // SFDestroyDialog.
    dialog->m_dialogAlive = dynamic_cast<QObject*>(dialog->m_dialog);
    dialog->m_dialog->SetSkin(&style);
    dialog->m_dialog->Create(L"", manager ? manager->GetUIWnd() : nullptr);
    dialog->m_dialog->SetWindowTextW(GetLangString(L"Property"));
    dialog->m_dialog->MoveWindow(0, 0, 300, 200);
    dialog->m_dialog->SetDrawBackGround(1);
    dialog->m_dialog->CenterWindow(nullptr);
    // Stays hidden until SetVideoInfo posts the show message.
    dialog->m_dialog->ShowWindow(0);
    return dialog;
}

CVideoInfoDlgEventImp::CVideoInfoDlgEventImp(boost::weak_ptr<CPlayWinManagerEventImp> owner)
    : m_owner(std::move(owner))
{
}

CVideoInfoDlgEventImp::~CVideoInfoDlgEventImp()
{
    if (m_dialogAlive)
        SFDestroyDialog(m_dialog);
}

void CVideoInfoDlgEventImp::Dlg_OnInitDialog(int modeless)
{
    if (!modeless)
        return;
    // Five labels, but only four value statics: the fifth row's value is the path button.
    for (int row = 0; row < 5; ++row) {
        m_labels[row] = SFCreateStatic(nullptr);
        // A control that could not be made leaves a null slot, and every later use checks for it.
        if (!m_labels[row])
            continue;
        m_labels[row]->Create(GetLangString(kLabels[row]), kControlStyle, Row(0, 80, row), GetUIWnd(), UINT(-1));
        m_labels[row]->SetTextAlignFlag(0x26);
        m_labels[row]->SetTextColor(kShellTextColour);
    }
    for (int row = 0; row < 4; ++row) {
        m_values[row] = SFCreateStatic(nullptr);
        if (!m_values[row])
            continue;
        m_values[row]->Create(L"", kControlStyle, Row(80, 280, row), GetUIWnd(), UINT(-1));
        m_values[row]->SetTextAlignFlag(0x25);
        m_values[row]->SetTextColor(kShellTextColour);
    }
    m_path = SFCreateButton(nullptr);
    if (m_path) {
        m_path->Create(L"", kControlStyle, tagRECT{85, 162, 285, 182}, GetUIWnd(), UINT(-1));
        m_path->SetTextAlign(0x8025);
        m_path->SetTextColor(kShellTextColour);
        m_path->SetTooltipEnable(1);
    }
}

void CVideoInfoDlgEventImp::SetVideoInfo(const std::wstring& resolution, const std::wstring& frameRate,
                                         const std::wstring& time, const std::wstring& path)
{
    struct stat st;
    // When the file cannot be stat'ed, nothing is filled in and nothing is posted, so the dialog
    // is not shown.
    if (::stat(SF_SOFT_BASE::WideToUtf8(path).c_str(), &st) != 0)
        return;
    const double bytes = double(st.st_size);
    wchar_t sizeText[32];
    // Above 1048576 bytes the size shows in MB, otherwise in KB, with three decimals each. For
    // example, 2621440 bytes gives "2.500 MB" and exactly 1048576 gives "1024.000 KB".
    if (st.st_size > 1048576)
        std::swprintf(sizeText, 32, L"%0.3f MB", bytes / 1048576);
    else
        std::swprintf(sizeText, 32, L"%0.3f KB", bytes / 1024);
    const std::wstring size = sizeText;
    // The order matches m_values rows 0 to 3.
    const std::wstring* texts[4] = {&resolution, &frameRate, &time, &size};
    for (int row = 0; row < 4; ++row)
        if (m_values[row])
            m_values[row]->SetStaticText(texts[row]->c_str());
    if (m_path) {
        // The button shows the path, and its tooltip repeats it in full.
        m_path->SetWindowTextW(path.c_str());
        m_path->SetToolTipText(path.c_str());
    }
    if (GetUIWnd())
        SFPostMessage(GetUIWnd(), kShowModalMessage, 0);
}

std::wstring CVideoInfoDlgEventImp::GetValueText(int row) const
{
    // Zero-filled, so an out-of-range row or a missing control yields an empty string.
    wchar_t text[1024] = {};
    if (row >= 0 && row < 4 && m_values[row])
        m_values[row]->GetStaticText(text, 1024);
    else if (row == 4 && m_path)
        m_path->GetWindowTextW(text, 1024);
    return text;
}

void CVideoInfoDlgEventImp::OnShowModal(WPARAM, LPARAM)
{
    if (m_dialog)
        m_dialog->DoModalDlg();
}

void CVideoInfoDlgEventImp::OnDlgKeyDown(UINT, UINT flags)
{
    // Only a flags value of 27 cancels the dialog; the key argument is ignored.
    if (flags == 27 && m_dialog)
        m_dialog->MFCCancel();
}
