// The configuration model's questions reach the popup layer's boxes through the installed asker.
#include "widgets/popups/PopupQuestionAsker.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using PopupQuestionAskerTest = testsupport::MessageLoopTest;

TEST_F(PopupQuestionAskerTest, InstallsItselfForItsLifetimeOnly)
{
    // The slot has to be empty at the start, or the null check after the block would prove nothing
    // about the asker's destructor.
    ASSERT_EQ(QuestionAsker::GetInstance(), nullptr);
    {
        PopupQuestionAsker asker;
        EXPECT_EQ(QuestionAsker::GetInstance(), &asker);
    }
    EXPECT_EQ(QuestionAsker::GetInstance(), nullptr);
}

TEST_F(PopupQuestionAskerTest, WithoutAPopupManagerEveryQuestionAnswersTheCallersDefault)
{
    PopupQuestionAsker asker;
    // Three different defaults, so an answer fixed inside the asker could match at most one of
    // them and the loop would fail.
    for (int defaultResult : { -1, 0, 1 })
        EXPECT_EQ(QuestionAsker::OkCancel(QuestionAsker::IconQuestion, "Delete", "Delete <Stage & FOH>?", "Yes", "No",
                                          defaultResult),
                  defaultResult);
    QuestionAsker::Message(QuestionAsker::IconError, "Error", "Nothing to show it on"); // must not block
}
} // namespace
