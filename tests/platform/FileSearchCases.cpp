// The file search over real folders: which file is found first, links that are never entered, and
// searches that find nothing. The same cases run against every backend.

#include "Support.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using tw::platform::findFileBelow;
using namespace tw::test;
namespace fs = std::filesystem;

const std::string wanted = "wanted.bsp";

void makeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// The first of `names` (subfolders of `folder`) in the order the file system lists them.
std::string firstListed(const fs::path& folder, const std::vector<std::string>& names) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        for (const std::string& name : names)
            if (toUtf8(entry.path().filename()) == name)
                return name;
    return {};
}

// A link to a folder inside the tree; false when this system (or this user) cannot make one.
bool linkFolder(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return !error;
}

class FileSearch : public ::testing::Test {
protected:
    // below a folder whose name is awkward for every text encoding and every shell
    TempDir m_dir{os::awkwardFolderName()};
    const fs::path& root() const { return m_dir.path(); }
    std::string search(const fs::path& folder) const { return findFileBelow(wanted, toUtf8(folder)); }
};

TEST_F(FileSearch, TheFolderItselfComesBeforeItsSubfolders) {
    makeFile(root() / "sub" / wanted);
    makeFile(root() / wanted);
    EXPECT_EQ(search(root()), toUtf8(root() / wanted));
}

TEST_F(FileSearch, GoesDeepInTheFirstListedSubfolderBeforeTheNext) {
    fs::create_directories(root() / "p");
    fs::create_directories(root() / "q");
    const std::string first = firstListed(root(), {"p", "q"});
    const std::string second = first == "p" ? "q" : "p";
    makeFile(root() / second / wanted);
    makeFile(root() / first / "deep" / "deeper" / wanted);
    EXPECT_EQ(search(root()), toUtf8(root() / first / "deep" / "deeper" / wanted));
}

TEST_F(FileSearch, AStartFolderWithATrailingSeparatorGetsNoSecondOne) {
    makeFile(root() / "sub" / wanted);
    const std::string start = toUtf8(root()) + toUtf8(fs::path("/").make_preferred());
    EXPECT_EQ(findFileBelow(wanted, start), start + toUtf8(fs::path("sub") / wanted));
}

TEST_F(FileSearch, LinksToFoldersAreNeverEntered) {
    const fs::path outside = root() / "outside";
    makeFile(outside / wanted);
    const fs::path tree = root() / "tree";
    fs::create_directories(tree / "real");
    if (!linkFolder(outside, tree / "link-out") || !linkFolder(tree, tree / "real" / "link-back"))
        GTEST_SKIP() << "this system made no folder links here";
    EXPECT_EQ(search(tree), "");
    // the same file is found once a real folder leads to it
    makeFile(tree / "real" / "inner" / wanted);
    EXPECT_EQ(search(tree), toUtf8(tree / "real" / "inner" / wanted));
}

TEST_F(FileSearch, FindsNothingWhereThereIsNothingToFind) {
    fs::create_directories(root() / "a" / wanted); // a folder of that name is not a file
    makeFile(root() / "a" / "b" / "other.bsp");
    const struct {
        std::string name;
        std::string folder;
    } searches[] = {
        {wanted, toUtf8(root())},
        {wanted, toUtf8(root() / "does-not-exist")},
        {wanted, toUtf8(root() / "a" / "b" / "other.bsp")}, // a file, not a folder
        {"", toUtf8(root())},
        {wanted, ""},
        {std::string("other.bsp\0x", 11), toUtf8(root() / "a" / "b")},
    };
    for (const auto& [name, folder] : searches)
        EXPECT_EQ(findFileBelow(name, folder), "") << "name " << name << " in " << folder;
}

} // namespace
