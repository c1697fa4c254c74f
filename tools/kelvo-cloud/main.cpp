// kelvo-cloud — this computer's folder-cloud account, as signed-in.json holds it.
//
//   kelvo-cloud signin <name>                       sign in to the account (status available)
//   kelvo-cloud signout                             no account
//   kelvo-cloud status <value>                      available, noAccount, restricted,
//                                                   couldNotDetermine or temporarilyUnavailable
//   kelvo-cloud fault <kind> <code> [partial codes] make accountStatus, userRecordID, setup,
//                                                   import or export fail with that error
//   kelvo-cloud clear-faults
//   kelvo-cloud show                                the account, the root and this computer's id

#include <charconv>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "KelvoPlatform/FolderCloud/CloudAccount.hpp"
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"
#include "KelvoPlatform/FolderCloud/DeviceIdentity.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"

namespace {

using kelvo::CloudAccountStatus;

int usage() {
    std::cerr << "usage: kelvo-cloud signin <name> | signout | status <value> | fault <kind> <code> [partial codes] |"
                 " clear-faults | show\n";
    return 2;
}

// The whole text has to be a decimal int. "12" gives 12 and "-3" gives -3, while "", "+5", "12x"
// and a number too big for int give nullopt.
std::optional<int> code(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Compares against statusName(), the same function show prints with, so a printed status can be
// typed back. The match is exact, case included.
std::optional<CloudAccountStatus> status(const std::string& name) {
    for (const auto value : {CloudAccountStatus::couldNotDetermine, CloudAccountStatus::available,
                             CloudAccountStatus::restricted, CloudAccountStatus::noAccount,
                             CloudAccountStatus::temporarilyUnavailable}) {
        if (name == kelvo::statusName(value)) return value;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) return usage();
    const auto configuration = kelvo::FolderCloudConfiguration::fromEnvironment();
    // The stored state is read first and then changed in place, so a command touches its own
    // fields and the others go back to the file as they were.
    kelvo::SignedInState state = kelvo::SignedInState::read(configuration);
    const std::string& command = arguments[0];

    // Returns before the write at the end, so showing the account does not rewrite the signed-in
    // file. A truthy result from prepareRoot() is what adds the refusal text after the root.
    if (command == "show" && arguments.size() == 1) {
        const auto device = kelvo::DeviceIdentity::load(configuration);
        std::cout << "account: " << state.account.value_or("(none)") << "\nstatus: " << kelvo::statusName(state.status)
                  << "\nuser record: "
                  << (state.account ? kelvo::CloudAccount::userRecordName(*state.account) : std::string("(none)"))
                  << "\nroot: " << configuration.root.string()
                  << (configuration.prepareRoot() ? " (refused: not a private folder of this user)" : "")
                  << "\ndevice: " << (device ? device->uuidString() : std::string("(none)")) << "\n";
        return 0;
    }
    if (command == "signin" && arguments.size() == 2) {
        // Checked before state is touched, so a refused name leaves the stored account as it was.
        if (!kelvo::CloudNames::isPlainName(arguments[1])) {
            std::cerr << "kelvo-cloud: an account name is letters, digits, '.', '_' and '-'\n";
            return 2;
        }
        state.account = arguments[1];
        // Signing in also ends an earlier status such as restricted. Faults that were set stay
        // set.
        state.status = CloudAccountStatus::available;
    } else if (command == "signout" && arguments.size() == 1) {
        // The name and the status change together, so show prints no account and no user record
        // afterwards.
        state.account.reset();
        state.status = CloudAccountStatus::noAccount;
    } else if (command == "status" && arguments.size() == 2) {
        // Changes the status alone. Setting noAccount this way keeps the account name, unlike
        // signout.
        const auto value = status(arguments[1]);
        if (!value) return usage();
        state.status = *value;
    } else if (command == "fault" && arguments.size() >= 3) {
        // These names are also the keys of state.faults, so an unknown kind is turned away before
        // it can become an entry.
        static const std::set<std::string> kinds{"accountStatus", "userRecordID", "setup", "import", "export"};
        if (!kinds.contains(arguments[1])) return usage();
        kelvo::CloudFault fault;
        const auto main = code(arguments[2]);
        if (!main) return usage();
        fault.code = *main;
        // The further arguments are partial codes, kept in order: "fault export 2 5 7" gives code
        // 2 and partial codes 5 and 7. One bad number ends the command, and nothing is stored
        // because the fault joins the state after this loop.
        for (std::size_t index = 3; index < arguments.size(); ++index) {
            const auto partial = code(arguments[index]);
            if (!partial) return usage();
            fault.partialCodes.push_back(*partial);
        }
        // Replaces an earlier fault of the same kind and leaves the other kinds alone.
        state.faults[arguments[1]] = fault;
    } else if (command == "clear-faults" && arguments.size() == 1) {
        state.faults.clear();
    } else {
        // A known command with the wrong number of arguments lands here too, such as "signout
        // now".
        return usage();
    }
    // The commands that change something all end here, after their arguments have passed the
    // checks. A failed write exits with 1, a usage mistake with 2.
    if (const std::error_code error = state.write(configuration)) {
        std::cerr << "kelvo-cloud: cannot write " << configuration.signedInFile().string() << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}
