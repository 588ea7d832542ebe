// The option table drives the command line, the settings and the SQL Output dialog: an option's
// stored texts read back as written, each number has one limit in all three, and one entry more
// in the table is all an option needs to appear in each.
#include "app/SqlOutputDialog.h"
#include "app/StoredOptions.h"
#include "cli/CommandLine.h"
#include "convert/Profile.h"
#include "platform/qt/QtSettingsStore.h"

#include "platform/fakes/FakeMessageBoxes.h"
#include "platform/fakes/FakeSettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace sw::app {
namespace {
using convert::Option;
using convert::OptionKind;
using testing::HasSubstr;

// Tests that one option table drives the command-line parser, the stored settings and the SQL
// Output dialog alike. The parse helper runs parseCommandLine with a program name put first and
// keeps its result and both output streams in Parsed. otherText picks a stored text unlike the
// option's default, so a round trip shows more than defaults surviving. DialogOn builds the dialog
// over a given store with fake message boxes and finds its controls by settings key. Most tests
// walk the table, so a new entry is checked without a new test, and one test adds a made-up entry
// to show it reaches each place.
struct Parsed {
    cli::ParseResult result;
    std::string out;
    std::string err;
};

// The program name is put first so the given arguments sit where a process's own would, after
// argv[0]; args is taken by value, so the caller's list stays unchanged. The table defaults to the
// real one, and a test passes its own only when it adds an entry.
Parsed parse(std::vector<const char*> args, convert::OptionTable table = convert::optionTable())
{
    args.insert(args.begin(), "sheetwright-cli");
    std::ostringstream out;
    std::ostringstream err;
    cli::ParseResult result =
        cli::parseCommandLine(static_cast<int>(args.size()), args.data(), out, err, table);
    return {std::move(result), out.str(), err.str()};
}

// A stored text of the option other than its default.
std::string otherText(const Option& option)
{
    // Starting from the default text lets each case return a different one: a switch flips, and a
    // word or choice takes its first word unless that is the default, else its last.
    const std::string fallback = convert::defaultText(option);
    switch (option.kind) {
    case OptionKind::Switch:
        return fallback == "True" ? "False" : "True";
    case OptionKind::Word:
    case OptionKind::Choice:
        // Relies on the option having a word other than its default at one end of its list.
        return option.words.front() != fallback ? option.words.front() : option.words.back();
    case OptionKind::Number:
        // For example, least 1 gives "8"; this stays in range only while most is at least least +
        // 7.
        return std::to_string(option.least + 7);
    case OptionKind::Text:
        // A template with placeholders and a '|'-joined pair of texts, so neither can be mistaken
        // for an empty default.
        return "{table}_{n}";
    case OptionKind::Texts:
        return "N/A|-";
    }
    // Reached only for a kind not listed above; it gives the function a return on every path.
    return {};
}

// The dialog on `store`, as the window opens it.
class DialogOn {
public:
    // m_settings is built on m_boxes and m_dialog on m_settings, so the members' declaration order
    // below is what makes these references valid when they are used. The dialog's two callbacks
    // give default ConversionOptions and an empty QString, and it has no parent.
    DialogOn(platform::SettingsStore& store, convert::OptionTable table)
        : m_settings(store, m_boxes),
          m_dialog(SqlOutputServices{m_settings, [] { return convert::ConversionOptions{}; },
                                     [] { return QString(); }},
                   nullptr, table)
    {
    }
    // The test expects each control's object name to be its option's settings key; findChild gives
    // null when no child matches, which the callers check.
    template <typename Control> Control* control(const std::string& key)
    {
        return m_dialog.findChild<Control*>(QString::fromStdString(key));
    }
    SqlOutputDialog& dialog() { return m_dialog; }

private:
    // Declared before m_settings, which is handed this object in the constructor.
    platform::fakes::FakeMessageBoxes m_boxes;
    GuardedSettings m_settings;
    SqlOutputDialog m_dialog;
};

TEST(OptionTableTest, EveryStoredOptionReadsBackAsWritten)
{
    convert::ConversionOptions chosen;
    for (const Option& option : convert::optionTable()) {
        if (!option.key.empty()) {
            // applyStoredText gives nullopt when it accepts the text; any message means otherText
            // picked a text this option refuses.
            ASSERT_EQ(convert::applyStoredText(option, otherText(option), chosen), std::nullopt)
                << option.key;
        }
    }
    // Options without a key have no settings entry and are skipped here and below.
    platform::fakes::FakeSettingsStore store;
    writeStoredOptions(store, chosen);
    convert::ConversionOptions read;
    // An empty problem list means each stored value was accepted.
    EXPECT_THAT(readStoredOptions(store, read), testing::IsEmpty());
    for (const Option& option : convert::optionTable()) {
        if (option.key.empty())
            continue;
        // at() throws when the key was never written, so a missing write fails the test.
        EXPECT_EQ(store.values.at(option.key), otherText(option)) << option.key;
        EXPECT_EQ(convert::storedText(option, read), otherText(option)) << option.key;
    }
    // Shows that the values read reached the table options, not only the ones outside tables.
    EXPECT_TRUE(read.tables.anySet());
}

// Each number option is refused past its limits on the command line and in the settings, and the
// dialog's spin box stops at them (or at the largest int it holds).
TEST(OptionTableTest, EachNumberHasOneLimitEverywhere)
{
    // An option whose most equals this maximum has no upper bound, so no most + 1 case is built,
    // which would overflow.
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    int numbers = 0;
    for (const Option& option : convert::optionTable()) {
        if (option.kind != OptionKind::Number)
            continue;
        ++numbers;
        // Each pair is a text just outside the limits and the message the command line must give;
        // for least 1 the first pair is {"0", "must be at least 1"}.
        std::vector<std::pair<std::string, std::string>> outside = {
            {std::to_string(option.least - 1), "must be at least " + std::to_string(option.least)}};
        if (option.most != kMost)
            outside.emplace_back(std::to_string(option.most + 1),
                                 "must be at most " + std::to_string(option.most));
        for (const auto& [text, message] : outside) {
            // Options with no flags are settings-only and skip the command-line check.
            if (!option.flags.empty()) {
                // A file argument is given so the value is the only thing that can be refused.
                const Parsed refused = parse({option.longFlag().c_str(), text.c_str(), "a.xlsx"});
                EXPECT_FALSE(refused.result.options) << option.longFlag() << " " << text;
                EXPECT_THAT(refused.err, HasSubstr(option.longFlag() + ": " + message));
            }
            if (!option.key.empty()) {
                platform::fakes::FakeSettingsStore store;
                store.values[option.key] = text;
                convert::ConversionOptions o;
                const std::vector<std::string> problems = readStoredOptions(store, o);
                // A refused stored value leaves the option at its default; it is not clamped to
                // the nearest limit.
                EXPECT_EQ(convert::storedText(option, o), convert::defaultText(option)) << option.key;
                // Options marked quietWhenUnusable drop the value without a problem line.
                if (!option.quietWhenUnusable) {
                    EXPECT_THAT(problems, testing::ElementsAre(HasSubstr("which is not a whole number")))
                        << option.key;
                }
            }
        }
        // The upper value is capped at the largest int so the same number also fits the spin-box
        // check; a bounded 1073741824 stays, while an unbounded option tests 2147483647.
        for (const int64_t inside :
             {option.least, std::min(option.most, int64_t{std::numeric_limits<int>::max()})}) {
            const std::string text = std::to_string(inside);
            if (!option.flags.empty()) {
                EXPECT_TRUE(parse({option.longFlag().c_str(), text.c_str(), "a.xlsx"}).result.options)
                    << text;
            }
        }
        // Options with a label are shown in the dialog as a spin box under their key.
        if (!option.label.empty()) {
            platform::fakes::FakeSettingsStore store;
            DialogOn shown(store, convert::optionTable());
            auto* spin = shown.control<QSpinBox>(option.key);
            ASSERT_NE(spin, nullptr) << option.key;
            EXPECT_EQ(spin->minimum(), option.least) << option.key;
            // QSpinBox holds an int, so a limit above INT_MAX shows as INT_MAX.
            EXPECT_EQ(spin->maximum(), std::min(option.most, int64_t{std::numeric_limits<int>::max()}))
                << option.key;
        }
    }
    // Keeps the loop from passing without checking anything if the table held no number option.
    EXPECT_GT(numbers, 0);

    // The largest statement: 1 GiB on the command line, in the settings and in the dialog.
    EXPECT_THAT(parse({"--max-statement-bytes", "1073741825", "a.xlsx"}).err,
                HasSubstr("--max-statement-bytes: must be at most 1073741824"));
    platform::fakes::FakeSettingsStore store;
    // The settings message names the whole range, 1024 to 1073741824, where the command line names
    // only the bound that was broken.
    store.values["Max Statement Bytes"] = "1073741825";
    convert::ConversionOptions o;
    EXPECT_THAT(
        readStoredOptions(store, o),
        testing::ElementsAre("The setting \"Max Statement Bytes\" holds \"1073741825\", which is not a "
                             "whole number from 1024 to 1073741824."));
}

TEST(OptionTableTest, OneMadeUpEntryAppearsOnTheCommandLineInTheSettingsAndInTheDialog)
{
    // The real table is copied and only the copy gets the new entry, so the other tests and the
    // check below still see the table unchanged.
    std::vector<Option> table(convert::optionTable().begin(), convert::optionTable().end());
    // access holds a setter from the option's texts into ConversionOptions and a getter back; this
    // entry keeps just blankAsNull.
    table.push_back({
        .flags = "--blank-cells",
        .help = "what a cell of only blanks becomes: text or null",
        .key = "Blank Cells",
        .label = "&Blank cells",
        .toolTip = "What a cell of only blanks becomes: its text or NULL.",
        .dialogRow = 99,
        .kind = OptionKind::Word,
        .words = {"text", "null"},
        .access = {[](const convert::OptionTexts& t, convert::ConversionOptions& o) {
                       // Any word but "null" sets false; words outside the list must be refused
                       // before this runs, as the "maybe" case checks.
                       o.tables.blankAsNull = t.at(0) == "null";
                   },
                   [](const convert::ConversionOptions& o) {
                       // A one-item OptionTexts, the same shape the setter reads with t.at(0).
                       return convert::OptionTexts{o.tables.blankAsNull ? "null" : "text"};
                   }},
    });

    // The command line: in --help with its words and default, taken, and checked.
    const Parsed help = parse({"--help"}, table);
    EXPECT_EQ(help.result.exitStatus, cli::kExitOk);
    // The help line shows the value kind, the allowed words and the default text.
    EXPECT_THAT(help.out, HasSubstr("--blank-cells TEXT:{text,null}=text"));
    EXPECT_THAT(help.out, HasSubstr("what a cell of only blanks becomes: text or null"));
    // Without the table argument the real table is used, which must not know the entry.
    EXPECT_THAT(parse({"--help"}).out, testing::Not(HasSubstr("--blank-cells")));
    const Parsed given = parse({"--blank-cells", "null", "a.xlsx"}, table);
    ASSERT_TRUE(given.result.options) << given.err;
    EXPECT_TRUE(given.result.options->conversion.tables.blankAsNull);
    // A word outside the list is a usage error, not a plain failure.
    const Parsed refused = parse({"--blank-cells", "maybe", "a.xlsx"}, table);
    EXPECT_EQ(refused.result.exitStatus, cli::kExitUsage);
    EXPECT_THAT(refused.err, HasSubstr("--blank-cells"));

    // The settings: written under its key, read back, and a stored word it does not take told.
    platform::fakes::FakeSettingsStore store;
    convert::ConversionOptions written;
    written.tables.blankAsNull = true;
    writeStoredOptions(store, written, table);
    // The stored text is what the getter gives.
    EXPECT_EQ(store.values.at("Blank Cells"), "null");
    convert::ConversionOptions read;
    EXPECT_THAT(readStoredOptions(store, read, table), testing::IsEmpty());
    EXPECT_TRUE(read.tables.blankAsNull);
    // A stored word outside the list gets a message built from the allowed words, here "neither
    // text nor null" for two.
    store.values["Blank Cells"] = "empty";
    convert::ConversionOptions refusedRead;
    EXPECT_THAT(
        readStoredOptions(store, refusedRead, table),
        testing::ElementsAre("The setting \"Blank Cells\" holds \"empty\", which is neither text nor null."));

    // The dialog: a list under its key, after the others, labelled and explained, that writes
    // its setting.
    store.values["Blank Cells"] = "null";
    DialogOn shown(store, table);
    auto* list = shown.control<QComboBox>("Blank Cells");
    ASSERT_NE(list, nullptr);
    auto* form = shown.dialog().findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    QStringList rows;
    // Collects the field widgets' names row by row; dialogRow 99 should place the entry after the
    // real rows.
    for (int row = 0; row < form->rowCount(); ++row)
        rows << form->itemAt(row, QFormLayout::FieldRole)->widget()->objectName();
    EXPECT_EQ(rows,
              QStringList({"Dialect", "Create Form", "Rows Per Insert", "Max Statement Bytes", "Column List",
                           "Transaction", "Commit Every", "Table Name Template", "Header Row", "Trim Area",
                           "Skip Empty Rows", "Fill Merged Cells", "Empty Cells", "Error Cells", "Null Texts",
                           "Column Types", "Value Mode", "Line Ends", "Blank Cells"}));
    EXPECT_EQ(list->currentText(), "null");
    EXPECT_EQ(list->toolTip(), "What a cell of only blanks becomes: its text or NULL.");
    const QList<QLabel*> labels = shown.dialog().findChildren<QLabel*>();
    const auto label =
        std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == list; });
    ASSERT_NE(label, labels.end());
    EXPECT_EQ((*label)->text(), "&Blank cells");
    // Changing the list writes straight to the store, with no OK press in between.
    list->setCurrentText("text");
    EXPECT_EQ(store.values.at("Blank Cells"), "text");
    EXPECT_EQ(shown.control<QComboBox>("Dialect")->currentText(), "custom"); // the real options stay
}

// A profile is the window's settings written to a file of their own in the INI form of the
// settings store: the command line reads back every option as the window would, also texts that
// the form must quote or escape.
TEST(ProfileTest, TheCommandLineReadsWhatTheWindowsStoreWrites)
{
    // QTemporaryDir removes the folder when it goes out of scope at the end of the test.
    QTemporaryDir dir;
    const QString ini = dir.filePath("profile.ini");
    platform::qt::QtSettingsStore store(ini);
    // The values need quoting or escaping in the INI form: commas, semicolons, an '=', a
    // backslash, a double quote, leading and trailing spaces, a tab and a leading '@'.
    const std::vector<std::pair<std::string, std::string>> written = {
        {"Dialect", "postgresql"},
        {"Rows Per Insert", "7"},
        {"Transaction", "False"},
        {"Null Texts", "N/A|, x;y=z| lead\\|\"q\""},
        {"Table Name Template", "{table}_{sheet}"},
        {"Line Ends", "lf"},
        {"Type", "2"},
        {"Option", "1"},
        {"Read Option", "2"},
        {"Include", "False"},
        {"Table Name", "@orders, 2024 "},
        {"Table Delimited", "\t"},
    };
    for (const auto& [key, value] : written)
        store.write(key, value);

    // Read in binary so profileSettings sees the file's bytes exactly as the store wrote them.
    std::ifstream file(ini.toStdString(), std::ios::binary);
    const std::map<std::string, std::string> read =
        convert::profileSettings(std::string(std::istreambuf_iterator<char>(file), {}));
    for (const auto& [key, value] : written)
        EXPECT_EQ(read.count(key) ? read.at(key) : "(absent)", value) << key;

    convert::ConversionOptions fromProfile;
    // The profile reader and the window's reader must both accept every value and then agree
    // option by option.
    EXPECT_THAT(convert::applyProfile(read, fromProfile), testing::IsEmpty());
    convert::ConversionOptions fromStore;
    EXPECT_THAT(readStoredOptions(store, fromStore), testing::IsEmpty());
    for (const Option& option : convert::optionTable()) {
        if (!option.key.empty()) {
            EXPECT_EQ(convert::storedText(option, fromProfile), convert::storedText(option, fromStore))
                << option.key;
        }
    }
    // The window's own controls, which its store keeps beside the options.
    EXPECT_EQ(fromProfile.scope, convert::Scope::ActiveSheet);
    EXPECT_EQ(fromProfile.statements.mode, convert::CommandMode::InsertOnly);
    EXPECT_EQ(fromProfile.readOrder, convert::ReadOrder::Columns);
    EXPECT_FALSE(fromProfile.statements.semicolon);
    EXPECT_EQ(fromProfile.tableName, "@orders, 2024 ");
    EXPECT_EQ(fromProfile.statements.delimiter, "\t");

    // On the command line: the profile's choices count as given, and flags still win.
    const std::string path = ini.toStdString();
    // --dialect comes after --profile, so the flag must override the profile's postgresql.
    std::vector<const char*> args = {"sheetwright-cli", "--profile", path.c_str(),
                                     "--dialect",       "sqlite",    "a.xlsx"};
    std::ostringstream out;
    std::ostringstream err;
    const cli::ParseResult parsed =
        cli::parseCommandLine(static_cast<int>(args.size()), args.data(), out, err);
    ASSERT_TRUE(parsed.options) << err.str();
    const sql::StatementOptions& statements = parsed.options->conversion.statements;
    EXPECT_EQ(statements.dialect, sql::DialectId::Sqlite);
    EXPECT_EQ(statements.rowsPerInsert, 7); // not the 500 a database's dialect has by default
    EXPECT_FALSE(statements.transaction);   // nor its transaction
    EXPECT_EQ(parsed.options->conversion.tableNameTemplate, "{table}_{sheet}");

    // Two bad values at once; both messages must appear, so reading does not stop at the first
    // problem.
    store.write("Dialect", "db2");
    store.write("Type", "4");
    std::ostringstream badErr;
    EXPECT_FALSE(cli::parseCommandLine(static_cast<int>(args.size()), args.data(), out, badErr).options);
    EXPECT_THAT(badErr.str(), HasSubstr("The setting \"Dialect\" holds \"db2\", which is not one of"));
    EXPECT_THAT(badErr.str(),
                HasSubstr("The setting \"Type\" holds \"4\", which is not a number from 1 to 3."));
}

} // namespace
} // namespace sw::app
