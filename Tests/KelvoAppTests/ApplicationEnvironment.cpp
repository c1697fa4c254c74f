#include <QApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QApplication>);

}  // namespace
