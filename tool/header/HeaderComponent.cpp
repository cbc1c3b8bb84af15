/*
 * Builds the header bar from a table of pages and keeps its buttons in step with the document and
 * the network. A click on a page button only queues a message; the button is marked when
 * SetCurrentPage is called. The page id stored as a property on each page button links the table,
 * the click handler and the marking. Messages come in through OnMessage, which changes visibility
 * or the enabled state and nothing else. The help button is the exception to the queue: it opens
 * its overlay directly.
 */
#include "tool/header/HeaderComponent.h"

#include "document/SystemFile.h"
#include "document/SystemFileMessages.h"
#include "foundation/MainMenuMessage_SelectPage.h"
#include "foundation/MessageQueue.h"
#include "network/NetworkModelMessageTypes.h"
#include "tool/pages/look/MyLayoutManager.h"
#include "tool/pages/look/MyLookAndFeel.h"
#include "tool/pages/look/ToolImageIds.h"
#include "tool/shell/MainMenuMessage_QueryControl.h"
#include "tool/shell/MainMenuMessage_SaveFile.h"
#include "tool/shell/MainMenuMessage_ShowMainMenu.h"
#include "widgets/help/HelpProvider.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"

const juce::Identifier HeaderComponent::PageIDProperty("PageID");
const char* const HeaderComponent::Texts::TakeOver = "TAKE OVER CONTROL";

namespace
{
struct PageButtonInfo
{
    int pageId;
    const char* caption;
    int imageId;
    int helpId;
};

// The order matters twice: resized lays the buttons out from left to right in it, and
// SetCurrentPage takes the first visible one as its fallback.
const PageButtonInfo kPageButtons[] = {
    { PageID_SelectDevices, "SELECT\nDEVICES", IMG_DevicesPage, 1004 },
    { PageID_SystemAssets, "SYSTEM\nASSETS", IMG_AssetsPage, 1005 },
    { PageID_SystemConfiguration, "SYSTEM\nCONFIG", IMG_ConfigurationPage, 1006 },
    { PageID_RoleAndIOConfiguration, "DEVICE\nCONFIG", IMG_RolesPage, 1007 },
    { PageID_OnlineSystems, "ONLINE\nSYSTEMS", IMG_OnlineSystems, 1008 },
};

constexpr int kEmptyLabelHelpId = 1010;
constexpr int kMenuButtonHelpId = 1000;
constexpr int kSaveButtonHelpId = 1001;
constexpr int kHelpButtonHelpId = 1002;
constexpr int kTakeOverHelpId = 1009;
constexpr int kLogoHelpId = 1011;
constexpr int kPageButtonGap = 2;
constexpr int kTakeOverHeight = 25;
constexpr int kTakeOverGap = 20;

// The result can be null, so each caller checks it before reading fonts or measures.
MyLayoutManager* Layout()
{
    return MyLookAndFeel::GetDefaultLayout();
}
} // namespace

HeaderComponent::KorvaneLogo::KorvaneLogo(HeaderComponent* header) : m_HelpHandler(this, kLogoHelpId) {}

void HeaderComponent::KorvaneLogo::paint(juce::Graphics& g)
{
    g.setColour(findColour(CPID_Header_Fg));
    // Without a layout the name is still drawn, in whatever font the graphics context already has.
    if (auto* layout = Layout())
        g.setFont(layout->m_HeaderLogoFont);
    g.drawText(MyLayoutManager::LogoText, getLocalBounds(), juce::Justification::centred, true);
}

HeaderComponent::HeaderComponent()
    : ShadowedComponent(true, {}),
      MessageHandler({ NetworkModelMessageTypes::OnConnect, NetworkModelMessageTypes::OnUpAndRunning,
                       NetworkModelMessageTypes::OnDisconnect, SystemFileMessage_OnLoadOrNewFile::TypeId,
                       SystemFileMessage_OnChange::TypeId }),
      m_EmptyLabelHelp(&m_EmptyLabel, kEmptyLabelHelpId),
      m_MenuButton(KLayoutManager::MT_7, ImageResources::IMG_LogoMark, CPID_Header_DownButtonFg,
                   CPID_Header_DownButtonBkg, CPID_Header_DownButtonBkg, CPID_Header_DownButtonFg, kMenuButtonHelpId),
      m_Logo(this), m_SaveButton(KLayoutManager::MT_None, IMG_Save, IMG_Save, CPID_TextEditor_Fg, CPID_TextEditor_Fg,
                                 kSaveButtonHelpId),
      m_TakeOverButton(KLayoutManager::MT_None, IMG_TakeOver, juce::translate(Texts::TakeOver), CPID_TextEditor_Fg,
                       CPID_Transparent, CPID_TextEditor_Fg, CPID_Transparent, kTakeOverHelpId),
      m_HelpButton(KLayoutManager::MT_None, ImageResources::IMG_Help, ImageResources::IMG_Help, CPID_TextEditor_Fg,
                   CPID_TextEditor_Fg, kHelpButtonHelpId)
{
    // An opaque component promises to cover its whole area, as JUCE then skips painting what lies
    // behind it. The fill in paint has to stay for this to hold.
    setOpaque(true);
    addAndMakeVisible(m_EmptyLabel);
    addAndMakeVisible(m_MenuButton);
    m_MenuButton.addListener(this);

    for (const auto& info : kPageButtons)
    {
        auto* button = m_PageButtons.add(
            new SVGButton(KLayoutManager::MT_10, info.imageId, juce::translate(info.caption), CPID_Header_ButtonFg,
                          CPID_Header_ButtonBkg, CPID_Header_DownButtonFg, CPID_Header_DownButtonBkg, info.helpId));
        // SetCurrentPage and buttonClicked read the id back from here, with -1 standing for a
        // button that has none.
        button->getProperties().set(PageIDProperty, info.pageId);
        // The map holds plain pointers for lookup by id; m_PageButtons owns the buttons, so one
        // removed there has to leave the map too.
        m_PageButtonsById.set(info.pageId, button);
        button->addListener(this);
        addAndMakeVisible(button);
    }

    // Shown only while there is unsaved work or another instance holds control.
    addChildComponent(m_SaveButton);
    m_SaveButton.addListener(this);
    addChildComponent(m_TakeOverButton);
    m_TakeOverButton.addListener(this);
    addAndMakeVisible(m_HelpButton);
    m_HelpButton.addListener(this);

    // The online page needs the network model up and running.
    if (auto* online = GetPageButton(PageID_OnlineSystems))
        online->setEnabled(false);

    addAndMakeVisible(m_Logo); // last, so it lies on top
}

HeaderComponent::~HeaderComponent() = default;

// Toggles every page button so that only the wanted one is on. If that page has no button, or a
// hidden one, the method calls itself with the page of the first visible button, and this second
// pass clears the mark the first one left. The second call finds a visible match, so it goes no
// deeper. With no visible button at all, the requested page stays current.
void HeaderComponent::SetCurrentPage(PageIDs page)
{
    m_CurrentPage = page;
    SVGButton* match = nullptr;
    for (auto* button : m_PageButtons)
    {
        const bool selected = (int) button->getProperties().getWithDefault(PageIDProperty, -1) == (int) page;
        button->setToggleState(selected);
        if (selected)
            match = button;
    }
    if (match == nullptr || ! match->isVisible())
    {
        for (auto* button : m_PageButtons)
            if (button->isVisible() && button != match)
            {
                SetCurrentPage((PageIDs) (int) button->getProperties().getWithDefault(PageIDProperty, -1));
                return;
            }
    }
    repaint();
}

void HeaderComponent::buttonClicked(KButtonBase* button)
{
    if (button == &m_MenuButton)
        MessageQueue::QueueMessage(new MainMenuMessage_ShowMainMenu());
    else if (button == &m_SaveButton)
        MessageQueue::QueueMessage(new MainMenuMessage_SaveFile());
    else if (button == &m_TakeOverButton)
        MessageQueue::QueueMessage(new MainMenuMessage_QueryControl());
    else if (button == &m_HelpButton)
        HelpProvider::ShowOverlay(m_CurrentPage - 1);
    else if (button != nullptr)
    {
        // A button without the property yields -1 and sends no message.
        const int pageId = button->getProperties().getWithDefault(PageIDProperty, -1);
        if (pageId >= 0)
            MessageQueue::QueueMessage(new MainMenuMessage_SelectPage(pageId));
    }
}

void HeaderComponent::buttonShiftClicked(KButtonBase* button)
{
    if (button == &m_HelpButton)
        HelpProvider::ShowIDsOverlay(getParentComponent());
}

void HeaderComponent::OnMessage(MessageBaseClass* message)
{
    if (message == nullptr)
        return;
    switch (message->GetTypeId())
    {
        case SystemFileMessage_OnLoadOrNewFile::TypeId:
        case SystemFileMessage_OnChange::TypeId:
        {
            // The two messages keep the document in members of their own, so the pointer is
            // fetched by casting to each type in turn.
            SystemFile* document = nullptr;
            if (auto* loaded = dynamic_cast<SystemFileMessage_OnLoadOrNewFile*>(message))
                document = loaded->m_pSystemFile.get();
            else if (auto* changed = dynamic_cast<SystemFileMessage_OnChange*>(message))
                document = changed->m_pSystemFile.get();
            // A message without a document leaves both buttons as they were.
            if (document == nullptr)
                return;
            // No new layout is needed after these calls, because resized places both buttons even
            // while they are hidden.
            m_SaveButton.setVisible(document->IsModified());
            m_TakeOverButton.setVisible(document->m_ControlledElsewhere);
            break;
        }
        case NetworkModelMessageTypes::OnUpAndRunning:
            if (auto* online = GetPageButton(PageID_OnlineSystems))
                online->setEnabled(true);
            break;
        case NetworkModelMessageTypes::OnDisconnect:
            if (auto* online = GetPageButton(PageID_OnlineSystems))
                online->setEnabled(false);
            break;
        // OnConnect ends here although it is subscribed to: a connection alone does not enable the
        // online page, only OnUpAndRunning does.
        default: break;
    }
}

void HeaderComponent::resized()
{
    auto* layout = Layout();
    if (layout == nullptr)
        return;
    const int H = getHeight();
    const int P = layout->m_PageStart;

    m_EmptyLabel.setBounds(0, 0, P, H);
    m_MenuButton.setBounds(0, 0, layout->m_MenuButtonSize, layout->m_MenuButtonSize);

    int x = P;
    for (auto* button : m_PageButtons)
    {
        // Hidden page buttons take no space, so the rest close up. With a page start of 200 and a
        // width of 100, the visible ones sit at 200, 302 and 404. Showing or hiding one therefore
        // calls for another resized.
        if (! button->isVisible())
            continue;
        button->setBounds(x, 1, layout->m_PageButtonWidth, H - 2);
        x += layout->m_PageButtonWidth + kPageButtonGap;
    }

    m_Logo.setBounds(layout->m_LogoX, 0, layout->m_LogoTextWidth, H);
    m_HelpButton.setBounds(layout->m_HelpButtonX, (H - layout->m_HelpButtonSize) / 2, layout->m_HelpButtonSize,
                           layout->m_HelpButtonSize);
    m_SaveButton.setBounds(layout->m_SaveButtonX, (H - layout->m_SaveButtonHeight) / 2, layout->m_SaveButtonWidth,
                           layout->m_SaveButtonHeight);

    // The button is right-aligned, but its width depends on its caption and is known only after
    // AdjustWidthForHeight, so the final position has to be set last. With P at 300 and a
    // resulting width of 120, x becomes 300 - 120 - 20 = 160 and the button ends 20 pixels before
    // the page buttons.
    m_TakeOverButton.setTopLeftPosition(0, (H - kTakeOverHeight) / 2);
    m_TakeOverButton.AdjustWidthForHeight(kTakeOverHeight, 0);
    m_TakeOverButton.setTopLeftPosition(P - m_TakeOverButton.getWidth() - kTakeOverGap, (H - kTakeOverHeight) / 2);
}

void HeaderComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(CPID_Header_Bkg));
}
