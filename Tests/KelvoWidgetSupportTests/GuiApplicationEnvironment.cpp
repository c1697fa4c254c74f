#include <QGuiApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

// The writer's results reach the caller's thread through its event loop, and the widget card
// measures and paints text: both want an application object, the card a Gui one.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QGuiApplication>);

}  // namespace
