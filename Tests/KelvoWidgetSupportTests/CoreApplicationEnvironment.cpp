#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// The writer's results reach the caller's thread through its event loop, which wants an
// application object.
class CoreApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[32] = "KelvoWidgetSupportTests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment);

}  // namespace
