#include <QGuiApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

// Glyphs are painted with Qt Gui, which wants an application object on the main thread.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QGuiApplication>);

}  // namespace
