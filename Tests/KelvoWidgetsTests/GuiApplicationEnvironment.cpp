#include <QGuiApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

// The card measures and paints text, and the plug-in loader wants an application object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QGuiApplication>);

}  // namespace
