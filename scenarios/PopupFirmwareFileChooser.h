#pragma once

#include "network/FirmwareCacheFile.h"
#include "widgets/lists/MultiColumnList.h"
#include "widgets/popups/OpenFileDialogBox.h"
#include "widgets/popups/PopupContentBase.h"

/** The popup page in which the user picks, for one device type at a time, the firmware image to send during
    the firmware updater's manual choice: the cached images that fit the type, newest first, and in working
    modes 3 and 4 with the advanced mode on any ".bcd" file from disk. The updater owns it, fills it and shows
    it before each step. Message thread only. */
class PopupFirmwareFileChooser : public PopupContentBase,
                                 public MultiColumnListBoxModel,
                                 public OpenFileDialogBox::Listener
{
public:
    /** The texts this page shows; "{1}" stands for the model name. */
    struct Texts
    {
        static const char* const title;
        static const char* const cancel;
        static const char* const load;
        static const char* const selectAnotherFile;
        static const char* const dialogTitle;
        static const char* const dialogAction;
        static const char* const dialogPattern;
    };

    enum FooterButtons
    {
        FB_Cancel = 0,
        FB_Load = 1,
        FB_SelectAnotherFile = 2
    };

    PopupFirmwareFileChooser();
    ~PopupFirmwareFileChooser() override;

    // PopupContentBase
    juce::String GetTitle() override;
    void GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height) override;
    void OnShow() override {}
    void OnClose() override {}
    int GetFooterButtonCount() override;
    juce::String GetFooterButtonText(int index) override;
    int OnFooterButton(int index) override;
    void resized() override;

    // MultiColumnListBoxModel
    int getListBoxItemCount() override { return m_Candidates.size(); }
    void paintListBoxItem(int index, juce::Graphics& g, int width, int height, int column, int row,
                          bool selected) override;
    bool notifyListBoxSelectionChanged(int index, bool doubleClick) override;

    // OpenFileDialogBox::Listener
    void onOpenFileDialogBoxAction(const juce::File& file) override;
    void onOpenFileDialogBoxClosed() override {}

    /** Whether the page offers "Select another file": working modes 3 and 4 with the advanced mode on. */
    static bool IsAdvancedChoiceAllowed();

    juce::String m_ModelName;
    FirmwareCacheFile::Ptr m_pSelectedFile;
    juce::ReferenceCountedArray<FirmwareCacheFile> m_Candidates;
    MultiColumnList m_List { this };
    OpenFileDialogBox m_FileDialog;

private:
    JUCE_DECLARE_NON_COPYABLE(PopupFirmwareFileChooser)
};
