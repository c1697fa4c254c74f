#include <QApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

// The views are widgets: one QApplication for the whole program.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QApplication>);

}  // namespace
