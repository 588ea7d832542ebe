// The path tests, ListFiles and CollectFolderFiles, on temporary trees and in memory.
#include "inputs/folders/AddFolder.h"
#include "platform/fakes/FakeFolderPicker.h"

#include "MemoryFileSystem.h"
#include "TempTree.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace sw::inputs::folders {
namespace {
using test_support::MemoryFileSystem;
using test_support::TempTree;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

TEST(CollapseBackslashes, CleansRepeatedSeparatorsInOnePass)
{
    const std::pair<std::string, std::string> cases[] = {
        {"//Sub/a.xls", "/Sub/a.xls"},        // an entry made from the root folder
        {"///server/share", "/server/share"}, // a leading run of any length gives the root
        {"/Sub///x", "/Sub//x"},              // the pass does not rescan its output
        {"/Sub////x", "/Sub//x"},
        {"/home/u/a.xls", "/home/u/a.xls"}, // clean paths stay as they are
        {"a//b", "a/b"},
        {"a///b", "a//b"},
        {"//", "/"},
        {"/", "/"},
        {"", ""},
        {"dir/", "dir/"},
    };
    for (const auto& [path, cleaned] : cases)
        EXPECT_EQ(CollapseBackslashes(path), cleaned) << path;
}

TEST(MatchesWildcard, FollowsTheWildcardRulesIgnoringCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"a.xls", "*.xl*", true},
        {"B.XLSX", "*.xl*", true},
        {"c.xlsm", "*.xl*", true},
        {"d.csv", "*.xl*", false},
        {"xls", "*.xl*", false},
        {"a.txt", "*.txt", true},
        {"a.txt.bak", "*.txt", false},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {"ab.x", "?b.x", true},
        {"b.x", "?b.x", false},
        {"\xc3\xa9"
         "b.x",
         "?b.x", true},
        {"\xc3\x89.XLS", "\xc3\xa9.xls", true},
        {"a.xl", "*.xl?", false},
        {"notes", "*.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(HasBadNameChars, RefusesControlCharactersAndInvalidEncoding)
{
    const std::pair<std::string, bool> cases[] = {
        {"Reports 2021", false},
        {"what?", false},                    // "?" is an ordinary character here
        {"caf\xc3\xa9", false},              // UTF-8 é
        {"\xe6\x97\xa5\xe6\x9c\xac", false}, // CJK in UTF-8
        {"tab\there", true},
        {std::string("nul\0x", 5), true},
        {"del\x7f", true},
        {"c1\xc2\x85", true},    // U+0085, a C1 control
        {"c1\xc2\x9f", true},    // U+009F
        {"nbsp\xc2\xa0", false}, // U+00A0 is printable
        {"latin1\xe9", true},    // not UTF-8
        {"overlong\xc0\xaf", true},
        {"surrogate\xed\xa0\x80", true},
        {"cut\xe6\x97", true},
    };
    for (const auto& [name, bad] : cases)
        EXPECT_EQ(HasBadNameChars(name), bad) << name;
}

TEST(PathTests, TellFoldersFromFilesAndNeverFail)
{
    TempTree tree;
    tree.file("a.xls");
    tree.folder("Sub");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(tree.path("Sub"), tree.path("SubLink"));
    std::filesystem::create_symlink(tree.path("gone"), tree.path("dangling"));

    EXPECT_TRUE(IsFolder(tree.root()));
    EXPECT_TRUE(IsFolder(tree.path("Sub/")));
    EXPECT_TRUE(IsFolder(tree.path("SubLink")));
    EXPECT_TRUE(IsFolder(tree.root() + "//Sub"));
    EXPECT_FALSE(IsFolder(tree.path("a.xls")));
    EXPECT_FALSE(IsFolder(tree.path("missing")));
    EXPECT_FALSE(IsFolder(""));

    EXPECT_TRUE(IsExistingFile(tree.path("a.xls")));
    EXPECT_TRUE(IsExistingFile(tree.root() + "//a.xls"));
    EXPECT_FALSE(IsExistingFile(tree.path("Sub")));
    EXPECT_FALSE(IsExistingFile(tree.path("pipe")));
    EXPECT_FALSE(IsExistingFile(tree.path("dangling")));
    EXPECT_FALSE(IsExistingFile(tree.path("missing")));
}

TEST(PathTests, PathsAtThePathLimitAreNeverReached)
{
    MemoryFileSystem memory;
    // "/" + name is one character short of the limit; "//" + name reaches it.
    const std::string folderName(kPathLimit - 2, 'd');
    const std::string fileName(kPathLimit - 2, 'f');
    memory.addFolder("/" + folderName);
    memory.addFile("/" + fileName);
    EXPECT_TRUE(IsFolder("/" + folderName, memory));
    EXPECT_FALSE(IsFolder("/" + folderName + "/", memory));
    EXPECT_TRUE(IsExistingFile("/" + fileName, memory));
    EXPECT_FALSE(IsExistingFile("//" + fileName, memory));
}

TEST(Attributes, FollowThisPlatformsCounterparts)
{
    TempTree tree;
    tree.file("a.xls");
    tree.file(".lock.xls");
    tree.file(".kept.xls");
    tree.folder(".config");
    std::filesystem::permissions(tree.path(".kept.xls"), std::filesystem::perms::owner_read);
    std::filesystem::create_symlink(tree.path(".config"), tree.path("link"));
    const FileSystem& fs = systemFileSystem();
    EXPECT_EQ(fs.attributes(tree.path("a.xls")), kArchive);
    EXPECT_EQ(fs.attributes(tree.path(".lock.xls")), 34u);
    EXPECT_EQ(fs.attributes(tree.path(".kept.xls")), 35u);
    EXPECT_EQ(fs.attributes(tree.path(".config/")), kHidden | kDirectory);
    EXPECT_EQ(fs.attributes(tree.path("link")), kDirectory | kReparsePoint);
    EXPECT_EQ(fs.attributes(tree.path("missing")), std::nullopt);
}

TEST(ListFiles, ListsMatchingFilesOnly)
{
    TempTree tree;
    for (const char* name : {"a.xls", "B.XLSX", ".hidden.xls", "d.csv", "README", "bad\xe9.xls"})
        tree.file(name);
    tree.folder("folder.xls");

    EXPECT_THAT(ListFiles(tree.root(), "*.xl*"), UnorderedElementsAre("a.xls", "B.XLSX", ".hidden.xls"));
    EXPECT_THAT(ListFiles(tree.root() + "/", "*.*"),
                UnorderedElementsAre("a.xls", "B.XLSX", ".hidden.xls", "d.csv", "README"));
    EXPECT_THAT(ListFiles(tree.root(), "*.doc"), IsEmpty());
    EXPECT_THAT(ListFiles(tree.path("missing"), "*.*"), IsEmpty());
}

TEST(ListFiles, KeepsTheListingOrder)
{
    MemoryFileSystem memory;
    memory.addFolder("/d");
    for (const char* name : {"z.xls", "a.xls", "m.csv", "b.xls"})
        memory.addFile(std::string("/d/") + name);
    EXPECT_THAT(ListFiles("/d", "*.xls", memory), ElementsAre("z.xls", "a.xls", "b.xls"));
}

TEST(ListFiles, PassesOnListingFailuresOtherThanMissingOrDenied)
{
    MemoryFileSystem memory;
    memory.addFolder("/denied");
    memory.addFolder("/broken");
    memory.failListing("/denied", FileSystemErrorCode::PermissionDenied);
    memory.failListing("/broken", FileSystemErrorCode::Other);
    EXPECT_THAT(ListFiles("/denied", "*.*", memory), IsEmpty());
    EXPECT_THROW((void)ListFiles("/broken", "*.*", memory), FileSystemError);
}

TEST(CollectFolderFiles, FiltersTildeNamesAndWritableDotFiles)
{
    TempTree tree;
    for (const char* name : {"a.xls", "b.xlsx", "c.xlsm", "d.csv", "~$b.xlsx", ".~lock.a.xls#", ".lock.xls",
                             ".kept.xls", "Sub/e.xlsx", "Sub/~e.xlsx"})
        tree.file(name);
    std::filesystem::permissions(tree.path(".kept.xls"), std::filesystem::perms::owner_read);

    const std::vector<std::string> files =
        CollectFolderFiles({tree.root() + "/", tree.root() + "/Sub/"}, "*.xl*");
    ASSERT_EQ(files.size(), 5u);
    EXPECT_THAT(std::vector(files.begin(), files.begin() + 4),
                UnorderedElementsAre(tree.path("a.xls"), tree.path("b.xlsx"), tree.path("c.xlsm"),
                                     tree.path(".kept.xls")));
    EXPECT_EQ(files.back(), tree.path("Sub/e.xlsx"));
}

TEST(CollectFolderFiles, RootEntriesGiveSingleSeparators)
{
    MemoryFileSystem memory;
    memory.addFile("/a.xls");
    memory.addFolder("/Sub");
    memory.addFile("/Sub/b.xls");
    EXPECT_THAT(CollectFolderFiles({"//", "//Sub/"}, "*.xl*", memory), ElementsAre("/a.xls", "/Sub/b.xls"));
}

TEST(BrowseForFolder, StartsAtAnExistingInitialFolderOnly)
{
    platform::fakes::FakeFolderPicker picker; // cancels once its answers are used up
    TempTree tree;

    picker.answers = {std::string("/data\0junk", 10)};
    EXPECT_EQ(BrowseForFolder(picker, "Please select folder:", tree.root()), "/data");
    EXPECT_EQ(BrowseForFolder(picker, "Please select folder:", tree.path("missing")), "");
    EXPECT_EQ(BrowseForFolder(picker, "Please select folder:", ""), "");
    EXPECT_THAT(picker.requests,
                ElementsAre(std::pair<std::string, std::string>("Please select folder:", tree.root()),
                            std::pair<std::string, std::string>("Please select folder:", ""),
                            std::pair<std::string, std::string>("Please select folder:", "")));
}

} // namespace
} // namespace sw::inputs::folders
