// The breadth-first folder walk: its order, skip rules, failure handling and loop guard.
#include "inputs/folders/AddFolder.h"

#include "MemoryFileSystem.h"
#include "TempTree.h"
#include "platform/fakes/FakeMessageBoxes.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sw::inputs::folders {
namespace {
using test_support::MemoryFileSystem;
using test_support::TempTree;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class WalkTest : public testing::Test {
protected:
    FolderCollection walk(FolderCollection folders, const FileSystem& fileSystem)
    {
        WalkServices services{fileSystem, boxes, "help@example.test", [this] { ++pumped; }};
        GetSubDirectories2016(folders, true, services);
        return folders;
    }

    platform::fakes::FakeMessageBoxes boxes;
    int pumped = 0;
};

TEST_F(WalkTest, GrowsTheCollectionLevelByLevel)
{
    MemoryFileSystem memory;
    for (const char* folder : {"/r", "/r/b", "/r/a", "/r/b/y", "/r/a/x", "/r/a/x/deep", "/s", "/s/t"})
        memory.addFolder(folder);
    memory.addFile("/r/file.xls");

    EXPECT_THAT(walk({"/r/", "/s/"}, memory),
                ElementsAre("/r/", "/s/", "/r/b/", "/r/a/", "/s/t/", "/r/b/y/", "/r/a/x/", "/r/a/x/deep/"));
    EXPECT_THAT(boxes.shown, IsEmpty());
    EXPECT_GT(pumped, 0);
}

TEST_F(WalkTest, LeavesOutRefusedSubfoldersWithEverythingBelowThem)
{
    MemoryFileSystem memory;
    memory.addFolder("/r");
    memory.addFolder("/r/hss", kHidden | kSystem | kDirectory); // 22
    memory.addFolder("/r/hss/below");
    memory.addFolder("/r/hssLink", kHidden | kSystem | kDirectory | kReparsePoint); // 1046
    memory.addFolder("/r/hssLink/below");
    memory.addFolder("/r/.hidden", kHidden | kDirectory);
    memory.addFolder("/r/.hidden/below");
    memory.addFolder("/r/ctl\x01");
    memory.addFolder("/r/ctl\x01/below");
    memory.addFolder("/r/c1\xc2\x90");
    memory.addFolder("/r/latin\xe9");
    memory.addFolder("/r/what?");
    memory.addFolder("/r/what?/below");

    EXPECT_THAT(walk({"/r/"}, memory),
                ElementsAre("/r/", "/r/.hidden/", "/r/what?/", "/r/.hidden/below/", "/r/what?/below/"));
}

TEST_F(WalkTest, WalksTheRootFolderWhateverItsAttributes)
{
    MemoryFileSystem memory;
    memory.setAttributes("/", kHidden | kSystem | kDirectory);
    memory.addFolder("/Sub");
    memory.addFile("/a.xls");
    memory.addFile("/Sub/b.xls");

    const FolderCollection folders = walk({"//"}, memory);
    EXPECT_THAT(folders, ElementsAre("//", "//Sub/"));
    EXPECT_THAT(CollectFolderFiles(folders, "*.xl*", memory), ElementsAre("/a.xls", "/Sub/b.xls"));
}

TEST_F(WalkTest, DropsFoldersThatCannotBeListedSilently)
{
    MemoryFileSystem memory;
    for (const char* folder : {"/r", "/r/ok", "/r/no1", "/r/no1/below", "/r/no2", "/r/gone", "/r/ok/deeper"})
        memory.addFolder(folder);
    memory.addFile("/r/no1/a.xls");
    memory.addFile("/r/ok/b.xls");
    memory.failListing("/r/no1", FileSystemErrorCode::PermissionDenied);
    memory.failListing("/r/no2", FileSystemErrorCode::PermissionDenied);
    memory.failListing("/r/gone", FileSystemErrorCode::PathNotFound); // vanished during the scan

    const FolderCollection folders = walk({"/r/"}, memory);
    EXPECT_THAT(folders, ElementsAre("/r/", "/r/ok/", "/r/ok/deeper/"));
    EXPECT_THAT(CollectFolderFiles(folders, "*.*", memory), ElementsAre("/r/ok/b.xls"));
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(WalkTest, ADeniedStartingFolderYieldsNothing)
{
    MemoryFileSystem memory;
    memory.addFolder("/r");
    memory.addFile("/r/a.xls");
    memory.failListing("/r", FileSystemErrorCode::PermissionDenied);

    const FolderCollection folders = walk({"/r/"}, memory);
    EXPECT_THAT(folders, IsEmpty());
    EXPECT_THAT(CollectFolderFiles(folders, "*.*", memory), IsEmpty());
}

TEST_F(WalkTest, ReportsOtherFailuresAndGoesOn)
{
    MemoryFileSystem memory;
    for (const char* folder : {"/r", "/r/broken", "/r/ok", "/r/ok/x"})
        memory.addFolder(folder);
    memory.failListing("/r/broken", FileSystemErrorCode::Other);

    EXPECT_THAT(walk({"/r/"}, memory), ElementsAre("/r/", "/r/broken/", "/r/ok/", "/r/ok/x/"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              (platform::MessageRequest{
                  "Disk error\r\nin Tolvane2021/08/31.AddFolder.GetSubDirectories2016 at line "
                  "118\r\rPlease email screenshot of this message to help@example.test",
                  "Application Error", platform::MessageIcon::Exclamation, platform::MessageButtons::Ok}));
}

TEST_F(WalkTest, StopsAtThePathLimit)
{
    MemoryFileSystem memory;
    // Each level adds 201 characters: the 21st level's path reaches the limit.
    const std::string name(200, 'd');
    std::string path;
    std::vector<std::string> reachable;
    for (int level = 0; level < 22; ++level) {
        path += "/" + name;
        memory.addFolder(path);
        if (path.size() + 1 < kPathLimit)
            reachable.push_back(path + "/");
    }
    ASSERT_EQ(reachable.size(), 20u);

    EXPECT_EQ(walk({reachable.front()}, memory), reachable);
}

TEST_F(WalkTest, SymbolicLinksAreFollowedButNeverLoop)
{
    TempTree tree;
    tree.file("top.xls");
    tree.file("a/inner.xls");
    tree.file("elsewhere/far.xls");
    std::filesystem::create_directory_symlink(tree.root(), tree.path("a/loop"));          // back to the top
    std::filesystem::create_directory_symlink(tree.path("a/loop"), tree.path("a/loop2")); // a chain
    std::filesystem::create_directory_symlink(tree.path("elsewhere"), tree.path("a/far"));

    const FolderCollection folders = walk({tree.root() + "/"}, systemFileSystem());
    // Breadth first; "elsewhere" and "a/far" are one folder, walked once on whichever route comes first.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], tree.root() + "/");
    EXPECT_THAT(std::vector(folders.begin() + 1, folders.end()),
                UnorderedElementsAre(tree.path("a/"), tree.path("elsewhere/")));
    const std::vector<std::string> files = CollectFolderFiles(folders, "*.xls");
    EXPECT_THAT(files, UnorderedElementsAre(tree.path("top.xls"), tree.path("a/inner.xls"),
                                            tree.path("elsewhere/far.xls")));
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(WalkTest, VeryDeepTreesAreWalkedToTheBottom)
{
    TempTree tree;
    std::string relative = "d";
    for (int level = 1; level < 1000; ++level)
        relative += "/d";
    tree.file(relative + "/bottom.xls");

    const FolderCollection folders = walk({tree.root() + "/"}, systemFileSystem());
    EXPECT_EQ(folders.size(), 1001u);
    EXPECT_EQ(folders.back(), tree.path(relative + "/"));
    EXPECT_THAT(CollectFolderFiles(folders, "*.xl*"), ElementsAre(tree.path(relative + "/bottom.xls")));
}

} // namespace
} // namespace sw::inputs::folders
