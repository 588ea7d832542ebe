#include "convert/excel/ServerAccess.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/memory/MemoryWorkbook.h"
#include "platform/fakes/FakeMessageBoxes.h"
#include "platform/fakes/FakeProcessProbe.h"

#include <gtest/gtest.h>

namespace sw::excel {
namespace {

TEST(ServerAccessTest, WarningOnlyWhenAProgramRunsAndNoMeansDecline)
{
    platform::fakes::FakeProcessProbe probe;
    platform::fakes::FakeMessageBoxes boxes;
    EXPECT_FALSE(WarnIfExcelOpen(probe, boxes));
    EXPECT_TRUE(boxes.shown.empty());

    probe.running = true;
    boxes.answers = {platform::MessageAnswer::Yes, platform::MessageAnswer::No};
    EXPECT_FALSE(WarnIfExcelOpen(probe, boxes));
    EXPECT_TRUE(WarnIfExcelOpen(probe, boxes));
    ASSERT_EQ(boxes.shown.size(), 2U);
    EXPECT_EQ(boxes.shown[0],
              (platform::MessageRequest{"Excel may be open. It is recommended that you close Excel first.\r"
                                        "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
                                        "Would you like to proceed anyway?",
                                        "", platform::MessageIcon::None, platform::MessageButtons::YesNo}));

    probe.fails = true;
    EXPECT_FALSE(IsExcelRunning(probe));
}

class OneAnswerPrompt final : public BlockPrompt {
public:
    explicit OneAnswerPrompt(std::optional<std::string> answer) : m_answer(std::move(answer)) {}
    std::optional<std::string> askForBlock(std::string_view, Workbook&) override { return m_answer; }

private:
    std::optional<std::string> m_answer;
};

TEST(ServerAccessTest, OpenWorkbookGivesAnInvisibleInstanceWithTheWorkbookLast)
{
    memory::MemoryOpener opener;
    memory::MemoryWorkbook book("a.xlsx");
    book.addWorksheet("S");
    opener.add("/a.xlsx", book);
    EmbeddedServer server(opener, nullptr);
    auto app = OpenWorkbook(server, "/a.xlsx");
    EXPECT_FALSE(app->Visible());
    EXPECT_EQ(app->Workbooks().count(), 1);
    EXPECT_EQ(app->Workbooks().item(1).name(), "a.xlsx");
    EXPECT_THROW((void)OpenWorkbook(server, "/missing.xlsx"), ServerError);
    app->Quit();
    EXPECT_THROW((void)app->Workbooks(), ServerError);
    EXPECT_THROW(app->Quit(), ServerError);
}

TEST(ServerAccessTest, PromptForBlockResolvesOrGivesNone)
{
    memory::MemoryOpener opener;
    memory::MemoryWorkbook book("a.xlsx");
    book.addWorksheet("First");
    book.addWorksheet("Second");
    opener.add("/a.xlsx", book);

    auto promptWith = [&](std::optional<std::string> answer) {
        OneAnswerPrompt prompt(std::move(answer));
        EmbeddedServer server(opener, &prompt);
        auto app = OpenWorkbook(server, "/a.xlsx");
        auto block = PromptForBlock(app.get());
        return block ? block->Worksheet().name() + "!" + block->address() : std::string("none");
    };
    EXPECT_EQ(promptWith("B2:D5"), "First!B2:D5");
    EXPECT_EQ(promptWith("second!$C$3"), "Second!C3");
    EXPECT_EQ(promptWith(std::nullopt), "none");
    EXPECT_EQ(promptWith("not a block"), "none");
    EXPECT_EQ(promptWith("Third!A1"), "none");
    EXPECT_FALSE(PromptForBlock(nullptr).has_value());

    EmbeddedServer withoutPrompt(opener, nullptr);
    auto app = OpenWorkbook(withoutPrompt, "/a.xlsx");
    EXPECT_FALSE(PromptForBlock(app.get()).has_value());
}

} // namespace
} // namespace sw::excel
