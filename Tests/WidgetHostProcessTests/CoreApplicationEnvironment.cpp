#include <QGuiApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

// D-Bus replies and process events arrive through the event loop.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QGuiApplication>);

}  // namespace
