#pragma once

#include "tool/pages/SectionSelector.h"

/** An asset kind of the "ASSETS" selector: icon, caption, the count against the kind's limit and a plus button
    that adds an asset of the kind; the new asset is selected once the document reports the change.
    Message thread. */
class PageSystemAssets_AssetSelectorItem : public SectionSelector_Item, public KButtonBase::Listener
{
public:
    /** An entry for one of the five asset kinds (DT_Channel to DT_TTMGroup). */
    explicit PageSystemAssets_AssetSelectorItem(int dataType);
    ~PageSystemAssets_AssetSelectorItem() override;

    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void buttonClicked(KButtonBase* button) override;

    int GetDataType() const noexcept { return GetEntryID(); }

private:
    SystemFile::Ptr m_SystemFile;

    JUCE_DECLARE_NON_COPYABLE(PageSystemAssets_AssetSelectorItem)
};

/** The line between the kinds every system has and those of speaker stations: a disabled, painted entry.
    Message thread. */
class PageSystemAssets_AssetSelectorSeparator : public SectionSelector_Item
{
public:
    PageSystemAssets_AssetSelectorSeparator();

    int GetExpectedHeight() override { return ExpectedHeight; }
    void paint(juce::Graphics& g) override;

    static constexpr int ExpectedHeight = 24;
};

/** The "ASSETS" selector of the system assets page: one entry per asset kind, the kinds of speaker stations
    only while the document's speaker stations (or the working mode) offer them. Message thread. */
class PageSystemAssets_AssetSelector : public SectionSelector
{
public:
    explicit PageSystemAssets_AssetSelector(SectionSelector::Listener* listener);
    ~PageSystemAssets_AssetSelector() override;

    /** The entry of an asset kind, or -1. */
    int FindEntryIndex(int dataType) const;

    /** Whether the document's options show the kind; Program Input and Public Address need speaker stations. */
    static bool IsKindOffered(const SystemFile& system, int dataType);

protected:
    bool _DetermineItemVisibility(SectionSelector_Item* item) override;

private:
    JUCE_DECLARE_NON_COPYABLE(PageSystemAssets_AssetSelector)
};

/** What the page knows of each asset kind, in the order of the selector's entries. */
struct PageSystemAssets_Kind
{
    int dataType;
    const char* caption;
    int selectorIconId;
    int rowIconId;
    int helpId;
    int limit;
    const char* groupHeader;

    /** The kind's entry, or null for another data type. */
    static const PageSystemAssets_Kind* Find(int dataType);
};
