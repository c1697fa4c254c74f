#include <memory>

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

// Glyphs are painted with Qt Gui, which wants an application object on the main thread.
class GuiApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QGuiApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[24] = "KelvoIconLibraryTests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

}  // namespace
