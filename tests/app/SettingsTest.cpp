#include "Form1Fixture.h"

#include "app/Settings.h"
#include "app/StoredOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace sw::app {
namespace {
using namespace testing_support;
using testing::ElementsAre;

TEST(SettingsTableTest, EveryKeyOnceAcrossTheOptionsAndTheWindowsOwnSettings)
{
    std::set<std::string> keys;
    for (const Setting* setting : convert::windowSettings())
        EXPECT_TRUE(keys.insert(setting->key).second) << setting->key;
    for (const convert::Option& option : convert::optionTable()) {
        if (!option.key.empty()) {
            EXPECT_TRUE(keys.insert(option.key).second) << option.key;
        }
    }
}

// Each option's default, stored as its text, reads back without a message as the same default:
// a default outside the option's own limits or words would be refused here.
TEST(SettingsTableTest, StoredDefaultsReadBackAsTheDefaults)
{
    platform::fakes::FakeSettingsStore store;
    writeStoredOptions(store, convert::ConversionOptions{});
    EXPECT_EQ(store.values.at("Max Statement Bytes"), "1048576");
    EXPECT_EQ(store.values.at("Line Ends"), "crlf");
    convert::ConversionOptions stored;
    stored.tables.headerRow = true; // reading the stored default sets it back
    EXPECT_THAT(readStoredOptions(store, stored), testing::IsEmpty());
    for (const convert::Option& option : convert::optionTable())
        EXPECT_EQ(convert::storedText(option, stored), convert::defaultText(option)) << option.longFlag();
    EXPECT_FALSE(stored.tables.anySet());
}

TEST_F(Form1Test, ASettingsFileThatCannotBeWrittenGivesOneMessageAndTheWindowGoesOn)
{
    settings.failWrites = true;
    ASSERT_TRUE(window().Form_Load()); // start-up writes the restored choices back
    Form1& w = window();
    w.Option2->click();
    w.Option4->click();
    w.Check3->click();
    QTest::keyClicks(w.Text1, "xy");
    const std::string message =
        std::string(kSettingsNotSaved) +
        "\r\n\r\nCannot save the setting \"Snapshot\" to /home/user/.config/Kestrelon.conf";
    EXPECT_THAT(boxes.texts(), ElementsAre(message));
    EXPECT_EQ(boxes.shown[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_TRUE(w.Option2->isChecked());
    EXPECT_TRUE(w.Option4->isChecked());
    EXPECT_EQ(w.Text1->text(), "Table1xy");
    EXPECT_EQ(w.options().scope, convert::Scope::ActiveSheet);

    // Once a write succeeds again, a later failure is told again.
    settings.failWrites = false;
    w.Option3->click();
    EXPECT_EQ(settings.values["Type"], "1");
    settings.failWrites = true;
    w.Option5->click();
    EXPECT_EQ(boxes.shown.size(), 2U);
    EXPECT_THAT(boxes.shown[1].text,
                testing::EndsWith("Cannot save the setting \"Type\" to /home/user/.config/Kestrelon.conf"));
}

} // namespace
} // namespace sw::app
