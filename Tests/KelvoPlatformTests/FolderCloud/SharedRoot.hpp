#pragma once

#include <filesystem>
#include <stdexcept>

#include "CloudComputer.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {

// Two computers signed in to one account on one shared root.
struct SharedRoot {
    TemporaryFolder folder;
    std::filesystem::path root = folder.path() / "root";
    CloudComputer a{folder.path() / "homeA", root};
    CloudComputer b{folder.path() / "homeB", root};

    SharedRoot() {
        for (CloudComputer* computer : {&a, &b}) {
            if (computer->cloud({"signin", "alice"}) != 0) throw std::runtime_error("sign-in failed");
            computer->start();
        }
    }
};

}  // namespace kelvo::testing
