/*
 * Checks the store against real files in a temporary folder: a file that is not a database must be
 * refused unchanged, and two boards sharing one file must not mix.
 */
#include "board/sqlite_store.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "board/temp_folder.hpp"

namespace tillmark::board {
namespace {

TEST(SqliteStore, AFileThatIsNoBoardIsRefusedAndLeftAlone) {
    TempFolder folder("board-damaged");
    std::string path = folder.path() + "/board.db";
    std::string junk(8192, 'j');
    // The temporary stream closes at the end of this statement, so the junk is on file before
    // SQLite opens it.
    std::ofstream(path) << junk;
    std::string error;
    EXPECT_FALSE(SqliteStore::open(path, "main", 2, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;
    std::ifstream in(path);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, junk);
}

TEST(SqliteStore, BoardsInOneFileAreApart) {
    TempFolder folder("board-two");
    std::string path = folder.path() + "/board.db";
    std::string error;
    auto spring = SqliteStore::open(path, "spring", 2, error);
    auto autumn = SqliteStore::open(path, "autumn", 2, error);
    ASSERT_TRUE(spring && autumn) << error;
    // The same name goes to both boards; were the row shared, spring would show 9 instead of 5.
    ASSERT_TRUE(spring->submit("Ann", 5, error)) << error;
    ASSERT_TRUE(autumn->submit("Ann", 9, error)) << error;
    std::vector<BoardEntry> top;
    ASSERT_TRUE(spring->top(10, top, error));
    EXPECT_EQ(top, (std::vector<BoardEntry>{{"Ann", 5}}));
}

}  // namespace
}  // namespace tillmark::board
