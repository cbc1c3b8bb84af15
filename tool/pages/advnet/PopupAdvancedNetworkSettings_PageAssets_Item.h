#pragma once

#include "model/config/KDataListBaseItem.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/editors/KIPEditor.h"
#include "widgets/editors/KTextEditor.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/look/KIcon.h"

class PopupAdvancedNetworkSettings_PageAssets;

/** One asset on the asset multicast page: its kind's icon, its name and its multicast address, with the
    address's problem at its right. The list enables it only while fixed asset addresses are on. Message
    thread. */
class PopupAdvancedNetworkSettings_PageAssets_Item : public VariableHeightItemBase, public EditionCallback
{
public:
    PopupAdvancedNetworkSettings_PageAssets_Item(int iconId, PopupAdvancedNetworkSettings_PageAssets& page);
    ~PopupAdvancedNetworkSettings_PageAssets_Item() override;

    /** Shows an asset (none past the end of the list) on a background. */
    void Update(KDataListBaseItem::Ptr asset, juce::Colour background);

    /** Checks the shown address and shows its problem. */
    void UpdateOutlineAndErrorLabel();

    void OnChange(EditionCallbackSource* source) override;
    int GetExpectedHeight(int) override { return Height; }
    void paint(juce::Graphics& g) override;
    void resized() override;

    bool HasError() const { return m_bError; }
    juce::String GetErrorText() const { return m_ErrorLabel.getText(); }

    static constexpr int Height = 70;
    static constexpr int HelpAutomatic = 8008;
    static constexpr int HelpFixed = 8017;

    PopupAdvancedNetworkSettings_PageAssets& m_Page;
    KDataListBaseItem::Ptr m_pAsset;
    juce::Colour m_Background;
    HelpHandler m_Help;
    KIcon m_Icon;
    KTextEditor m_Name;
    juce::Label m_AddressLabel;
    KIPEditor m_AddressEditor;
    bool m_bError = false;
    juce::Label m_ErrorLabel;

private:
    void _SetError(const juce::String& text);
    void _FitErrorFont();

    JUCE_DECLARE_NON_COPYABLE(PopupAdvancedNetworkSettings_PageAssets_Item)
};
