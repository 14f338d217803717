#include "board/sqlite_store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tillmark::board {
namespace {

TEST(SqliteStore, AFileThatIsNoBoardIsRefusedAndLeftAlone) {
    std::string path = "/tmp/tillmark-board-damaged-" + std::to_string(getpid()) + ".db";
    std::string junk(8192, 'j');
    std::ofstream(path) << junk;
    std::string error;
    EXPECT_FALSE(SqliteStore::open(path, "main", 2, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;
    std::ifstream in(path);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, junk);
    std::filesystem::remove(path);
}

TEST(SqliteStore, BoardsInOneFileAreApart) {
    std::string path = "/tmp/tillmark-board-two-" + std::to_string(getpid()) + ".db";
    std::string error;
    {
        auto spring = SqliteStore::open(path, "spring", 2, error);
        auto autumn = SqliteStore::open(path, "autumn", 2, error);
        ASSERT_TRUE(spring && autumn) << error;
        ASSERT_TRUE(spring->submit("Ann", 5, error)) << error;
        ASSERT_TRUE(autumn->submit("Ann", 9, error)) << error;
        std::vector<BoardEntry> top;
        ASSERT_TRUE(spring->top(10, top, error));
        EXPECT_EQ(top, (std::vector<BoardEntry>{{"Ann", 5}}));
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

}  // namespace
}  // namespace tillmark::board
