/*
 * Keeps settings in two maps, stored values over registered defaults, and mirrors the stored ones
 * to a JSON file. The constructor loads the file; after that, typed readers go through `object`,
 * which copies the value out under the mutex, so conversions run without the lock. Writers change
 * a map and, for stored values, write the file while holding the mutex, then release it before
 * announcing the change. That order matters because the mutex is not recursive and a `didChange`
 * slot may read settings at once.
 */
#include "KelvoPlatform/UserDefaults.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include <QThread>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Unicode.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/AppPaths.hpp"

namespace kelvo {
namespace {

// Descends into arrays and maps, checking map keys too, so one bad text at any depth fails the
// whole value. Numbers and Booleans hold no text and pass.
bool isUTF8Throughout(const DefaultsValue& value) {
    if (const auto* text = value.as<std::string>()) return unicode::isValidUTF8(*text);
    if (const auto* array = value.as<DefaultsValue::Array>()) {
        for (const auto& element : *array) {
            if (!isUTF8Throughout(element)) return false;
        }
    }
    if (const auto* map = value.as<DefaultsValue::Map>()) {
        for (const auto& [key, member] : *map) {
            if (!unicode::isValidUTF8(key) || !isUTF8Throughout(member)) return false;
        }
    }
    return true;
}

// The whole text as a decimal number, in the C locale.
std::optional<double> parseDouble(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // `from_chars` stops at the first character it cannot use, so the end has to be compared as
    // well: "12abc" would otherwise read as 12. Empty text, leading spaces and a leading "+" are
    // refused.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string lowercasedASCII(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Casting a double outside the integer's range is undefined behaviour, so such values, infinities
// and NaN give no result. The lower bound is inclusive because -2^63 does fit.
std::optional<std::int64_t> truncated(double value) {
    // 2^63 itself does not fit; every double below it does.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::string shortestText(double value) {
    char buffer[64];
    // Without a precision, `to_chars` writes the shortest text that reads back as the same double,
    // so 0.1 becomes "0.1", whatever the locale.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

UserDefaults::UserDefaults(std::optional<std::filesystem::path> file, QObject* parent)
    : QObject(parent), file_(std::move(file)) {
    load();
}

UserDefaults& UserDefaults::standard() {
    // Never destroyed: services may still read it while the process winds down.
    static UserDefaults* const shared = new UserDefaults(AppPaths::current().defaultsFile());
    return *shared;
}

void UserDefaults::load() {
    if (!file_) return;
    const auto [text, error] = RegularFile::read(*file_, maxFileBytes);
    // A missing file is a normal first launch: the store starts empty and there is nothing to
    // rename.
    if (error == std::errc::no_such_file_or_directory) return;
    if (error) return setAside();
    try {
        // Settings hold values of any form, so all of it is built, but never more than a
        // bounded multiple of the file's own limit.
        const json::Value document = json::parse(text, json::Shape::any(), 8 * maxFileBytes);
        if (!document.is_object()) return setAside();
        // Filled separately and moved in at the end, so a decoding error halfway leaves the stored
        // domain empty, not half loaded.
        DefaultsValue::Map loaded;
        for (const auto& [key, value] : document.items()) loaded.emplace(key, DefaultsValue::fromJson(value, key));
        persistent_ = std::move(loaded);
    } catch (const json::DecodingError&) {
        setAside();
    }
}

void UserDefaults::setAside() {
    const auto seconds = Clock::now().wholeSecondsSince1970().value_or(0);
    const std::string stem = file_->string() + ".damaged-" + std::to_string(seconds);
    std::filesystem::path aside = stem;
    std::error_code error;
    // A name already taken gets a counter, so a second damaged file in the same second ends in
    // "-2" and a third in "-3". The `error_code` overloads report failures without throwing, which
    // matters because this runs inside the constructor.
    for (int attempt = 2; std::filesystem::exists(aside, error) && attempt < 1000; ++attempt) {
        aside = stem + "-" + std::to_string(attempt);
    }
    std::filesystem::rename(*file_, aside, error);
}

// The caller must hold `mutex_`, since this walks the stored map; `set` and `removeObject` call it
// inside their locked blocks.
void UserDefaults::persist() const {
    if (!file_) return;
    json::Value document = json::Value::object();
    for (const auto& [key, value] : persistent_) document[key] = value.toJson();
    // A failed write leaves the last good file, and so does one the next launch would set aside
    // as too large; the next write stores everything again.
    const std::string text = json::writeCompact(document);
    if (text.size() > maxFileBytes) return;
    if (PrivateFolders::create(file_->parent_path())) return;
    AtomicFile::writeThroughLinks(*file_, text);
}

void UserDefaults::announceChange() {
    if (QThread::currentThread() == thread()) {
        emit didChange();
    } else {
        // From another thread the signal is queued to the object's own thread, so it arrives
        // later, once that thread's event loop runs. By then further writes may have happened, and
        // slots should read the current value.
        QMetaObject::invokeMethod(this, [this] { emit didChange(); }, Qt::QueuedConnection);
    }
}

std::optional<DefaultsValue> UserDefaults::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // A stored value hides the registered one even when it is false, 0 or empty. The result is a
    // copy, so it stays valid after the lock is released.
    if (const auto found = persistent_.find(key); found != persistent_.end()) return found->second;
    if (const auto found = registered_.find(key); found != registered_.end()) return found->second;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    const auto value = object(key);
    if (!value) return std::nullopt;
    return text(*value);
}

std::optional<std::string> UserDefaults::text(const DefaultsValue& value) {
    if (const auto* text = value.as<std::string>()) return *text;
    if (const auto* flag = value.as<bool>()) return *flag ? "1" : "0";
    if (const auto* integer = value.as<std::int64_t>()) return std::to_string(*integer);
    if (const auto* real = value.as<double>()) return shortestText(*real);
    return std::nullopt;
}

bool UserDefaults::boolean(std::string_view key) const {
    const auto value = object(key);
    if (!value) return false;
    if (const auto* flag = value->as<bool>()) return *flag;
    if (const auto* integer = value->as<std::int64_t>()) return *integer != 0;
    if (const auto* real = value->as<double>()) return *real != 0;
    if (const auto* text = value->as<std::string>()) {
        const std::string lowered = lowercasedASCII(*text);
        if (lowered == "true" || lowered == "yes") return true;
        // Text other than the two words counts as true only if it parses as a non-zero integer:
        // "2" is true, "0" and "on" are false.
        return unicode::parseInt64(*text).value_or(0) != 0;
    }
    return false;
}

std::int64_t UserDefaults::integer(std::string_view key) const {
    const auto value = object(key);
    if (!value) return 0;
    if (const auto* integer = value->as<std::int64_t>()) return *integer;
    // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2, while 1e19 does not fit
    // and gives 0.
    if (const auto* real = value->as<double>()) return truncated(*real).value_or(0);
    if (const auto* flag = value->as<bool>()) return *flag ? 1 : 0;
    if (const auto* text = value->as<std::string>()) {
        // The integer reading comes first because a double is exact only up to 2^53:
        // 9007199254740993 would come back as 9007199254740992. Text such as "3.7" falls through
        // to the double and gives 3.
        if (const auto parsed = unicode::parseInt64(*text)) return *parsed;
        if (const auto parsed = parseDouble(*text)) return truncated(*parsed).value_or(0);
    }
    return 0;
}

double UserDefaults::number(std::string_view key) const {
    const auto value = object(key);
    if (!value) return 0;
    if (const auto* real = value->as<double>()) return *real;
    if (const auto* integer = value->as<std::int64_t>()) return static_cast<double>(*integer);
    if (const auto* flag = value->as<bool>()) return *flag ? 1 : 0;
    if (const auto* text = value->as<std::string>()) return parseDouble(*text).value_or(0);
    return 0;
}

std::optional<std::vector<std::string>> UserDefaults::stringArray(std::string_view key) const {
    const auto value = object(key);
    if (!value) return std::nullopt;
    const auto* array = value->as<DefaultsValue::Array>();
    if (!array) return std::nullopt;
    std::vector<std::string> texts;
    texts.reserve(array->size());
    for (const auto& element : *array) {
        const auto* text = element.as<std::string>();
        // One element that is not text rejects the whole array; numbers inside it are not
        // converted as `string` would do.
        if (!text) return std::nullopt;
        texts.push_back(*text);
    }
    return texts;
}

void UserDefaults::set(std::string_view key, DefaultsValue value) {
    // Refused before the lock is taken, so nothing is changed, written or announced.
    if (!unicode::isValidUTF8(key) || !isUTF8Throughout(value)) return;
    {
        std::lock_guard lock(mutex_);
        persistent_.insert_or_assign(std::string(key), std::move(value));
        persist();
    }
    announceChange();
}

void UserDefaults::removeObject(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        // Only the stored value goes; a registered default for the key becomes visible again. The
        // file is written and the change announced even if the key was not stored.
        if (const auto found = persistent_.find(key); found != persistent_.end()) persistent_.erase(found);
        persist();
    }
    announceChange();
}

void UserDefaults::registerDefaults(const DefaultsValue::Map& defaults) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
    }
    // Defaults are not persisted, but a new one can change what a key without a stored value reads
    // as, so listeners are told.
    announceChange();
}

}  // namespace kelvo
