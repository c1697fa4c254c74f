#include <memory>

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

// The writer's results reach the caller's thread through its event loop, and the widget card
// measures and paints text: both want an application object, the card a Gui one.
class GuiApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QGuiApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[32] = "KelvoWidgetSupportTests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

}  // namespace
