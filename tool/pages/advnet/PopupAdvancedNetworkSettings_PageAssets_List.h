#pragma once

#include "document/SystemFile.h"
#include "widgets/lists/StackableList.h"
#include "widgets/lists/VariableHeightItemListBoxModel.h"

class PopupAdvancedNetworkSettings_PageAssets;
class PopupAdvancedNetworkSettings_PageAssets_Item;

/** One kind of asset on the asset multicast page: the kind's assets as collected from the document at the
    page's last reset, one row each. The four kinds below only say which assets they take. Message thread. */
class PopupAdvancedNetworkSettings_PageAssets_List : public StackableList, public VariableHeightItemListBoxModel
{
public:
    PopupAdvancedNetworkSettings_PageAssets_List(PopupAdvancedNetworkSettings_PageAssets& page,
                                                 const juce::String& name, const char* title, int iconId);
    ~PopupAdvancedNetworkSettings_PageAssets_List() override;

    /** Takes the document's assets of this kind, in document order; none without a document. */
    void Collect(const SystemFile* document);
    const juce::ReferenceCountedArray<KDataListBaseItem>& GetAssets() const { return m_Assets; }

    int GetNumRows() override { return m_Assets.size(); }
    VariableHeightItemBase* RefreshComponentForRow(int row, bool selected, VariableHeightItemBase* existing) override;

    /** The row component of a row, or null. */
    PopupAdvancedNetworkSettings_PageAssets_Item* GetRow(int row) const;
    /** True when a row of the list holds an invalid or taken address. */
    bool AnyRowInError() const;

    void resized() override;

    PopupAdvancedNetworkSettings_PageAssets& m_Page;
    const int m_IconId;

protected:
    virtual void _CollectAssets(const SystemFile& document, juce::ReferenceCountedArray<KDataListBaseItem>& assets) = 0;

private:
    juce::ReferenceCountedArray<KDataListBaseItem> m_Assets;

    JUCE_DECLARE_NON_COPYABLE(PopupAdvancedNetworkSettings_PageAssets_List)
};

/** The channels. */
class PopupAdvancedNetworkSettings_PageAssets_Partylines : public PopupAdvancedNetworkSettings_PageAssets_List
{
public:
    explicit PopupAdvancedNetworkSettings_PageAssets_Partylines(PopupAdvancedNetworkSettings_PageAssets& page);

protected:
    void _CollectAssets(const SystemFile& document, juce::ReferenceCountedArray<KDataListBaseItem>& assets) override;
};

/** The public-address outputs. */
class PopupAdvancedNetworkSettings_PageAssets_PublicAnnouncements : public PopupAdvancedNetworkSettings_PageAssets_List
{
public:
    explicit PopupAdvancedNetworkSettings_PageAssets_PublicAnnouncements(PopupAdvancedNetworkSettings_PageAssets& page);

protected:
    void _CollectAssets(const SystemFile& document, juce::ReferenceCountedArray<KDataListBaseItem>& assets) override;
};

/** The program inputs taken from the analog inputs of the system's own devices (no other program type). */
class PopupAdvancedNetworkSettings_PageAssets_PgmsFromKorvaneDevices
    : public PopupAdvancedNetworkSettings_PageAssets_List
{
public:
    explicit PopupAdvancedNetworkSettings_PageAssets_PgmsFromKorvaneDevices(
        PopupAdvancedNetworkSettings_PageAssets& page);

protected:
    void _CollectAssets(const SystemFile& document, juce::ReferenceCountedArray<KDataListBaseItem>& assets) override;
};

/** The talk-to-many groups. */
class PopupAdvancedNetworkSettings_PageAssets_TTM : public PopupAdvancedNetworkSettings_PageAssets_List
{
public:
    explicit PopupAdvancedNetworkSettings_PageAssets_TTM(PopupAdvancedNetworkSettings_PageAssets& page);

protected:
    void _CollectAssets(const SystemFile& document, juce::ReferenceCountedArray<KDataListBaseItem>& assets) override;
};
