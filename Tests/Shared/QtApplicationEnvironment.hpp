#pragma once

#include <memory>

#include <gtest/gtest.h>

namespace kelvo::testing {

// Gives a test program the one Qt application object that signals across threads, fonts and
// painting need. A suite registers it once, choosing QCoreApplication or QGuiApplication:
//
//     [[maybe_unused]] auto* const environment =
//         ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QGuiApplication>);
template <typename Application>
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<Application>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[12] = "KelvoTests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<Application> application_;
};

}  // namespace kelvo::testing
