#include <QApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

// Windows of the services' tests open on two offscreen screens of known size: "Tall" (1440 x 900
// at the origin) and "Short" (1024 x 600 to its right).
class ScreensEnvironment : public kelvo::testing::QtApplicationEnvironment<QApplication> {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" KELVO_SOURCE_DIR "/Tests/KelvoServicesTests/Fixtures/screens.json");
        QtApplicationEnvironment::SetUp();
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScreensEnvironment);

}  // namespace
