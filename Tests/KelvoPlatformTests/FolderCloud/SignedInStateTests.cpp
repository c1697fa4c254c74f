/*
 * Checks how the signed-in file becomes an account, a status and faults. One test writes raw JSON
 * and reads it, covering valid, missing and damaged content; the other writes a state through
 * `write`, reads it back and turns a stored fault into an error. Both use a temporary folder, so
 * no real sign-in is touched.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

TEST(SignedInState, readsTheAccountOrCouldNotDetermineForAnythingDamaged) {
    const testing::TemporaryFolder folder;
    const FolderCloudConfiguration configuration{folder.path() / "root", folder.path() / "config"};
    EXPECT_EQ(SignedInState::read(configuration).status, CloudAccountStatus::noAccount);  // no file

    struct Case {
        std::string file;
        std::optional<std::string> account;
        CloudAccountStatus status;
    };
    // Damage in one part discards the whole file: the last case has a valid account and status,
    // but its fault code is the string "2", so the account is dropped too. A restricted account,
    // in contrast, keeps its name.
    const std::vector<Case> cases{
        {R"({"account":"alice","status":"available"})", "alice", CloudAccountStatus::available},
        {R"({"account":null,"status":"noAccount"})", std::nullopt, CloudAccountStatus::noAccount},
        {R"({"account":"alice","status":"restricted"})", "alice", CloudAccountStatus::restricted},
        {R"({"account":"../bob","status":"available"})", std::nullopt, CloudAccountStatus::couldNotDetermine},
        {R"({"account":"alice","status":"signedIn"})", std::nullopt, CloudAccountStatus::couldNotDetermine},
        {R"({"account":"alice"})", std::nullopt, CloudAccountStatus::couldNotDetermine},
        {R"({"account":"alice","status":"avail)", std::nullopt, CloudAccountStatus::couldNotDetermine},
        {R"({"account":"alice","status":"available","faults":{"export":{"code":"2"}}})", std::nullopt,
         CloudAccountStatus::couldNotDetermine},
    };
    // An `ofstream` does not create folders, so this comes before the first file is written.
    std::filesystem::create_directories(configuration.computerFolder);
    for (const Case& example : cases) {
        // The temporary stream closes at the end of this statement, so the read below sees the
        // full text; opening it again truncates the previous case.
        std::ofstream(configuration.signedInFile()) << example.file;
        const SignedInState state = SignedInState::read(configuration);
        EXPECT_EQ(state.account, example.account) << example.file;
        EXPECT_EQ(state.status, example.status) << example.file;
    }
}

TEST(SignedInState, faultsComeBackAsThePartialFailureTheyName) {
    const testing::TemporaryFolder folder;
    const FolderCloudConfiguration configuration{folder.path() / "root", folder.path() / "config"};
    SignedInState state;
    state.account = "alice";
    state.status = CloudAccountStatus::available;
    // The 2 becomes the error's own code, and 25 and 11 become the codes of its partial errors, in
    // that order.
    state.faults["export"] = CloudFault{2, {25, 11}};
    ASSERT_FALSE(state.write(configuration));
    const SignedInState read = SignedInState::read(configuration);
    EXPECT_EQ(read, state);
    const auto error = read.fault("export");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "CKErrorDomain");
    EXPECT_EQ(error->code, 2);
    std::vector<int> partial;
    for (const auto& [item, itemError] : error->partialErrors) partial.push_back(itemError.code);
    EXPECT_EQ(partial, (std::vector<int>{25, 11}));
    // A name with no stored fault gives no error.
    EXPECT_FALSE(read.fault("import"));
}

}  // namespace
}  // namespace kelvo
