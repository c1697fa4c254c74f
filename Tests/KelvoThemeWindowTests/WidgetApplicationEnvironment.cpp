#include <QApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

// The kit's controls are widgets: one QApplication for the whole program.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QApplication>);

}  // namespace
