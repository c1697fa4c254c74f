/*
 * Loads and saves the small JSON file that says which cloud account this computer is signed in to,
 * and answers from it whether exchanges may run and which errors they are to give. Reading does
 * not throw for a malformed document: a missing file means no account, and a file of the wrong
 * form gives a fresh undetermined state. Writing leaves out default values, which reading fills in
 * again.
 */
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"

namespace kelvo {
namespace {

// Serves both directions, status to text when writing and text to status when reading, so a new
// status needs one entry here.
constexpr std::array<std::pair<CloudAccountStatus, const char*>, 5> statusNames{{
    {CloudAccountStatus::couldNotDetermine, "couldNotDetermine"},
    {CloudAccountStatus::available, "available"},
    {CloudAccountStatus::restricted, "restricted"},
    {CloudAccountStatus::noAccount, "noAccount"},
    {CloudAccountStatus::temporarilyUnavailable, "temporarilyUnavailable"},
}};

// Starts from a fresh state, so an account, delay or fault parsed before the error was met is
// dropped with the rest.
SignedInState undetermined() {
    SignedInState state;
    state.status = CloudAccountStatus::couldNotDetermine;
    return state;
}

// The exception ends in the catch of read, so one code that is not an integer makes the whole file
// undetermined.
int readCode(const json::Value& value) {
    if (!value.is_number_integer()) throw std::runtime_error("a code is an integer");
    return value.get<int>();
}

}  // namespace

const char* statusName(CloudAccountStatus status) {
    for (const auto& [value, name] : statusNames) {
        if (value == status) return name;
    }
    return "couldNotDetermine";
}

// Names the failing items by position, counted from 1: two partial codes become "item-1" and
// "item-2".
CloudError CloudFault::error() const {
    CloudError error = CloudError::cloudKit(code);
    for (std::size_t index = 0; index < partialCodes.size(); ++index) {
        error.partialErrors.emplace("item-" + std::to_string(index + 1), CloudError::cloudKit(partialCodes[index]));
    }
    return error;
}

SignedInState SignedInState::read(const FolderCloudConfiguration& configuration) {
    const auto contents = RegularFile::read(configuration.signedInFile(), maxFileBytes);
    // The default state has status noAccount, which differs from a file that exists but cannot be
    // read.
    if (contents.error == std::errc::no_such_file_or_directory) return {};
    if (contents.error) return undetermined();
    try {
        const json::Value document = json::parse(contents.bytes);
        if (!document.is_object()) return undetermined();
        SignedInState state;
        // Both "account" and "status" must be present, since at() throws for a missing key. A null
        // account is valid and leaves the optional empty.
        const json::Value& account = document.at("account");
        if (account.is_string()) {
            state.account = account.get<std::string>();
            if (!CloudNames::isPlainName(*state.account)) return undetermined();
        } else if (!account.is_null()) {
            return undetermined();
        }
        const json::Value& status = document.at("status");
        if (!status.is_string()) return undetermined();
        bool known = false;
        for (const auto& [value, name] : statusNames) {
            if (status.get<std::string>() == name) {
                state.status = value;
                known = true;
            }
        }
        if (!known) return undetermined();
        if (const auto delay = document.find("delayMs"); delay != document.end()) {
            // The delay is held between 0 and one minute: -5 becomes 0 and 90000 becomes 60000.
            state.delayMs = std::clamp(readCode(*delay), 0, 60'000);
        }
        if (const auto faults = document.find("faults"); faults != document.end()) {
            for (const auto& [kind, fault] : faults->items()) {
                CloudFault parsed;
                parsed.code = readCode(fault.at("code"));
                if (const auto partial = fault.find("partial"); partial != fault.end()) {
                    for (const auto& code : *partial) parsed.partialCodes.push_back(readCode(code));
                }
                state.faults.emplace(kind, std::move(parsed));
            }
        }
        return state;
    } catch (const std::exception&) {
        return undetermined();
    }
}

// A delay of 0 and an empty fault list are not written; read returns the same defaults for them,
// so a state survives the round trip.
std::error_code SignedInState::write(const FolderCloudConfiguration& configuration) const {
    json::Value document = json::Value::object();
    document["account"] = account ? json::Value(*account) : json::Value(nullptr);
    document["status"] = statusName(status);
    if (delayMs > 0) document["delayMs"] = delayMs;
    if (!faults.empty()) {
        json::Value& written = document["faults"] = json::Value::object();
        for (const auto& [kind, fault] : faults) {
            written[kind] = {{"code", fault.code}};
            if (!fault.partialCodes.empty()) written[kind]["partial"] = fault.partialCodes;
        }
    }
    // The folder has to exist before the file can be written into it; its error is returned and no
    // file is written.
    if (const std::error_code error = PrivateFolders::create(configuration.computerFolder)) return error;
    return AtomicFile::write(configuration.signedInFile(), json::writePretty(document) + "\n");
}

// An account named in the file does not count while its status is anything but available.
std::optional<std::string> SignedInState::activeAccount() const {
    if (status != CloudAccountStatus::available) return std::nullopt;
    return account;
}

std::optional<CloudError> SignedInState::fault(const std::string& kind) const {
    const auto found = faults.find(kind);
    if (found == faults.end()) return std::nullopt;
    return found->second.error();
}

}  // namespace kelvo
