/*
 * Checks the two sides of FileError: the sentence shown for each kind, and the choice of kind from
 * a system error code. The same code can give different kinds for reading and for writing.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <system_error>

#include "KelvoCore/Support/FileError.hpp"

namespace kelvo {

TEST(FileErrorTests, EachKindHasItsOwnSentenceThatReadsWholeAfterAPrefix) {
    // Equal sentences collapse in the set, so a size of seven proves that no two kinds share one.
    std::set<std::string> sentences;
    for (const auto kind : {FileError::Kind::notFound, FileError::Kind::noReadPermission, FileError::Kind::readFailed,
                            FileError::Kind::tooLarge, FileError::Kind::corrupt, FileError::Kind::outOfSpace,
                            FileError::Kind::writeFailed}) {
        const FileError error(kind);
        const std::string sentence = error.what();
        EXPECT_TRUE(sentence.ends_with("。")) << sentence;
        EXPECT_EQ(sentence, FileError::description(kind));
        sentences.insert(sentence);
    }
    EXPECT_EQ(sentences.size(), 7u);
    EXPECT_EQ("小组件同步未完成：" + std::string(FileError(FileError::Kind::corrupt).what()),
              "小组件同步未完成：文件已损坏或格式不正确。");
}

TEST(FileErrorTests, SystemErrorsMapToTheirKinds) {
    // Builds the error from a bare errno value and sends it through the mapping for the chosen
    // direction.
    const auto kindOf = [](int code, bool writing) {
        const std::error_code error(code, std::generic_category());
        return (writing ? FileError::writing(error) : FileError::reading(error)).kind();
    };
    EXPECT_EQ(kindOf(ENOENT, false), FileError::Kind::notFound);
    EXPECT_EQ(kindOf(ENOTDIR, false), FileError::Kind::notFound);
    EXPECT_EQ(kindOf(EACCES, false), FileError::Kind::noReadPermission);
    EXPECT_EQ(kindOf(EIO, false), FileError::Kind::readFailed);
    EXPECT_EQ(kindOf(ENOSPC, true), FileError::Kind::outOfSpace);
    EXPECT_EQ(kindOf(EDQUOT, true), FileError::Kind::outOfSpace);
    // Denied access has its own kind for reading only; when writing it is a plain write failure.
    EXPECT_EQ(kindOf(EACCES, true), FileError::Kind::writeFailed);
    // The category differs from the one above, but the kind must not.
    EXPECT_EQ(FileError::reading(std::error_code(ENOENT, std::system_category())).kind(), FileError::Kind::notFound);
}

}  // namespace kelvo
