/*
 * Tests how Form1 deals with sample files: a byte-by-byte key scramble stores the list of sample
 * paths under "Snapshot", the first start records the samples it finds, and PushButton3 asks about
 * opening the samples folder and adds each listed sample that still exists and is not yet listed.
 * SampleFilesTest builds on the Form1Test fixture: sample writes a file under Samples and returns
 * its path, and recorded decodes Snapshot back into paths split on '|'. A second Form1 built on
 * the same services stands for a later start of the program.
 */
#include "Form1Fixture.h"

#include "app/SampleFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sw::app {
namespace {
using namespace testing_support;
using platform::MessageAnswer;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

TEST(ScrambleTextTest, AddsTheKeyByteByByteAndRoundTrips)
{
    // 'a' (97) + 'm' (109) = 206; 'z' (122) + 'a' (97) = 219; 255 + 'r' (114) wraps to 114.
    EXPECT_EQ(ScrambleText("az\xFF", kSampleKey), "\xCE\xDB\x72");
    EXPECT_EQ(UnscrambleText("\xCE\xDB\x72", kSampleKey), "az\xFF");
    EXPECT_EQ(ScrambleText("", kSampleKey), "");
    // The texts cover non-ASCII paths, a '|', control and high bytes, and a 100-byte run.
    for (const std::string& text : std::vector<std::string>{
             "/opt/sheetwright/Samples/Orders.xlsx", "/home/zoë/Échantillons/表.xlsx|/x/😀.ods",
             std::string("\x01\x7F\x80\xFE\xFF", 5), std::string(100, 'q')}) {
        // bytesToStoredText turns the scrambled bytes into a settings text; the round trip must
        // undo both steps.
        const std::string stored = bytesToStoredText(ScrambleText(text, kSampleKey));
        EXPECT_EQ(UnscrambleText(storedTextToBytes(stored), kSampleKey), text) << text;
    }
}

class SampleFilesTest : public Form1Test {
protected:
    // Each sample holds only "x"; only its path matters.
    std::string sample(const QString& name)
    {
        writeFile("Samples/" + name, "x");
        return folder.filePath("Samples/" + name).toStdString();
    }
    std::vector<std::string> recorded()
    {
        const std::string record = UnscrambleText(storedTextToBytes(settings.values["Snapshot"]), kSampleKey);
        std::vector<std::string> paths;
        // SkipEmptyParts makes an empty record give no paths rather than one empty path.
        for (const QString& part : QString::fromStdString(record).split('|', Qt::SkipEmptyParts))
            paths.push_back(part.toStdString());
        return paths;
    }
};

TEST_F(SampleFilesTest, FirstStartRecordsTheSamplesOnce)
{
    const std::string a = sample("a.xlsx");
    const std::string b = sample("b b.xls");
    const std::string c = sample("Ç.ods");
    ASSERT_TRUE(window().Form_Load());
    EXPECT_THAT(recorded(), UnorderedElementsAre(a, b, c));
    const std::string stored = settings.values["Snapshot"];

    // A file added after the first start is not recorded: the second load must leave Snapshot
    // exactly as it was.
    sample("d.xlsx");
    ASSERT_TRUE(Form1(Form1Services{*server, boxes, settings, shell, dialogs, folderPicker, textPrompt,
                                    clipboard, [] { return 0.5; }, folder.path().toStdString(), "", ""})
                    .Form_Load());
    EXPECT_EQ(settings.values["Snapshot"], stored);
}

TEST_F(SampleFilesTest, LoadingAddsEachExistingSampleOnceAndAsks)
{
    const std::string a = sample("a.xlsx");
    const std::string b = sample("b.xlsx");
    const std::string gone = sample("gone.xlsx");
    ASSERT_TRUE(window().Form_Load());
    // Removed after the record was made, so the record now holds a path that no longer exists.
    QFile::remove(QString::fromStdString(gone));
    Form1& w = window();
    // a is listed with the same text; b only written another way, which is another row.
    const QString bOtherForm = QString::fromStdString(b).replace("/Samples/", "/Samples//");
    // Paths are compared as text: a's same text is not added again, while b with a doubled slash
    // counts as a different row.
    w.addInputFiles({"/elsewhere/first.xlsx", QString::fromStdString(a), bOtherForm});

    // The first click is answered No and the second Yes; shell.folders must then hold one folder,
    // so only Yes opens it.
    boxes.answers = {MessageAnswer::No, MessageAnswer::Yes};
    w.PushButton3->click();
    w.PushButton3->click(); // everything is listed now: only the question
    // b is added once, by the first click; gone is skipped because its file is missing.
    EXPECT_EQ(w.inputLines(), QStringList({"/elsewhere/first.xlsx", QString::fromStdString(a), bOtherForm,
                                           QString::fromStdString(b)}));
    EXPECT_THAT(boxes.texts(), ElementsAre(kOpenSamplesQuestion, kOpenSamplesQuestion));
    EXPECT_EQ(boxes.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_THAT(shell.folders, ElementsAre(folder.filePath("Samples").toStdString() + "/"));
}

TEST_F(SampleFilesTest, WithoutSamplesNothingIsAddedButTheQuestionComes)
{
    ASSERT_TRUE(window().Form_Load());
    // With no samples the record is written as empty text.
    EXPECT_EQ(settings.values["Snapshot"], "");
    boxes.answers = {MessageAnswer::Yes};
    window().PushButton3_Click();
    EXPECT_TRUE(window().inputLines().isEmpty());
    EXPECT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(shell.folders.size(), 1U);

    // The next start lists the folder again.
    const std::string a = sample("a.xlsx");
    ASSERT_TRUE(Form1(Form1Services{*server, boxes, settings, shell, dialogs, folderPicker, textPrompt,
                                    clipboard, [] { return 0.5; }, folder.path().toStdString(), "", ""})
                    .Form_Load());
    EXPECT_THAT(recorded(), ElementsAre(a));
}

// The build folder has "Samples" beside the program; an installed program has its samples in
// share/sheetwright/Samples beside its bin/. The list and the folder offered are the same one.
TEST_F(SampleFilesTest, SamplesComeFromBesideTheProgramElseFromTheInstalledShareFolder)
{
    struct Case {
        const char* name;
        bool beside;
        bool installed;
        const char* expected; // the sample found, under the case's prefix
    };
    // When both folders hold samples, the one beside the program wins.
    for (const Case& c : {Case{"installed", false, true, "share/sheetwright/Samples/installed.xlsx"},
                          Case{"build", true, false, "bin/Samples/built.xlsx"},
                          Case{"both", true, true, "bin/Samples/built.xlsx"}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own prefix so one case's files are never seen by another.
        const QString prefix = QString(c.name) + "/usr/";
        QDir(folder.path()).mkpath(prefix + "bin");
        if (c.beside)
            writeFile(prefix + "bin/Samples/built.xlsx", "x");
        if (c.installed)
            writeFile(prefix + "share/sheetwright/Samples/installed.xlsx", "x");
        const QString expected = folder.filePath(prefix + c.expected);
        // Cleared so each case starts as a first start with no record.
        settings.values.clear();
        shell.folders.clear();

        // The program folder given is the case's bin, where the lookup for samples starts.
        Form1 form(Form1Services{*server, boxes, settings, shell, dialogs, folderPicker, textPrompt,
                                 clipboard, [] { return 0.5; }, folder.filePath(prefix + "bin").toStdString(),
                                 "", ""});
        ASSERT_TRUE(form.Form_Load());
        EXPECT_THAT(recorded(), ElementsAre(expected.toStdString()));
        boxes.answers = {MessageAnswer::Yes};
        form.PushButton3_Click();
        EXPECT_EQ(form.inputLines(), QStringList{expected});
        // The folder opened is the found sample's own folder, ending in a slash.
        EXPECT_THAT(shell.folders, ElementsAre(QFileInfo(expected).path().toStdString() + "/"));
    }
}

} // namespace
} // namespace sw::app
