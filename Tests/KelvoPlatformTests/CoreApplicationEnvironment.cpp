#include <QCoreApplication>

#include "QtApplicationEnvironment.hpp"

namespace {

// The change signal of a write made on another thread reaches the main thread through the event loop.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<QCoreApplication>);

}  // namespace
