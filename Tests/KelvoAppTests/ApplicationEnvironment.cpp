#include "Kelvo/KelvoApp/GuardedApplication.hpp"
#include "QtApplicationEnvironment.hpp"

namespace {

// The application the program runs on, guard included.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new kelvo::testing::QtApplicationEnvironment<kelvo::GuardedApplication>);

}  // namespace
