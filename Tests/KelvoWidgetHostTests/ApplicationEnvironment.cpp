#include <QApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

// Windows, menus and dialogs want a widgets application.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QApplication>);

}  // namespace
