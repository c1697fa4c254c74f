// A soak of the folder cloud: three computers, each with its own root, carried into each other by the
// sync-service stand-in with every fault it knows. Each computer changes the days it created through
// the store owner, now and then one of another's (the only way two versions of one day can arise),
// and its preferences; between settles one of them resolves the conflicts and empties the trash.
// After each settle (every file carried whole, every computer exchanged until quiet) all stores hold
// the same days, images and histories, every change made is there, and a conflict stands only on a
// day two computers changed since the settle before.

#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "ForgedNewerContent.hpp"
#include "SyncServiceStandIn.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

namespace fs = std::filesystem;

// Both the test's own generator and the service's start from this value, but as separate
// generators, so the draws of one never shift those of the other.
constexpr unsigned seed = 20261218;
constexpr std::size_t computerCount = 3;
constexpr int settles = 8;
constexpr int stepsBetweenSettles = 6;
// With 8 settles of 6 steps, 3 computers and 18 changes each, a run sends 8 × 6 × 3 × 18 = 2592
// random changes, besides the conflicts resolved and the trash emptied between settles.
constexpr int changesPerStep = 18;  // per computer
// Clocks that disagree: one an hour behind, one a quarter of an hour ahead.
constexpr double clockOffsets[computerCount] = {0, -3600, 900};
const std::vector<std::string> preferenceKeys{"sortMode", "themeId", "timeZoneIdentifier", "soakCounter"};

// Only emptying the trash leads to purged. Such a day must have no row left, while its revisions
// must still be counted in the history.
enum class Status { active, trashed, purged };

// A day as the changes the test made leave it.
struct Day {
    std::string id;
    // The computer that created the day. It alone may trash or restore it; the others may only
    // edit it, and not before the day is settled.
    std::size_t owner = 0;
    Status status = Status::active;
    std::string name;
    bool image = false;
    bool lunar = false;
    // Stays unset until a change sends a reminder, and while unset the check does not look at the
    // hour the row holds.
    std::optional<std::int64_t> reminderHour;
    std::string note;
    // Starts at one for the save that created the day. Each change answered without an error adds
    // one, and so does the purge.
    std::size_t revisions = 1;
    // False once two computers changed it between two settles: its content is whichever version won.
    bool known = true;
    std::set<std::size_t> writers;  // since the last settle
    // Made before the last settle, so every computer holds it.
    bool settled = false;
};

// A change to send, and what it does to the days the test knows once answered.
struct Change {
    json::Value command;
    // Runs after the whole batch was answered, in the order the changes were sent, so a change
    // built later in the same batch does not see its effect.
    std::function<void(const json::Value& answer)> answered;
};

// Drives the computers and keeps a model of what they should hold. Changes update the model as
// they are built or answered, step() carries them with faults, settle() brings everything to rest,
// and checkAlike() then compares the stores with the model. settleConflictsAndTrash() opens the
// next period and so must come after the check, which still needs the writers of the period that
// ended.
class SyncSoak : public ::testing::Test {
protected:
    void SetUp() override {
        std::cout << "sync soak seed " << seed << std::endl;
        for (std::size_t index = 0; index < computerCount; ++index) {
            roots.push_back(folder.path() / ("root" + std::to_string(index)));
            computers.push_back(std::make_unique<CloudComputer>(folder.path() / ("home" + std::to_string(index)), roots.back()));
            // All three sign in under the same name, and before they are started. A failure here
            // ends the set-up, and GoogleTest then does not run the test body.
            ASSERT_EQ(computers.back()->cloud({"signin", "alice"}), 0);
            computers.back()->start();
            if (clockOffsets[index] != 0) computers.back()->send({{"cmd", "clockOffset"}, {"seconds", clockOffsets[index]}});
        }
        // Built only now because the service takes the finished list of roots. With forgeNewer
        // given, conflict copies and temporary files hold what that function makes instead of a
        // file's former or halved bytes.
        service.emplace(roots, seed, forgeNewer);
    }

    // The draw lies in [0, 1), so a chance of 1 always happens and a chance of 0 never does.
    bool happens(double chance) { return std::uniform_real_distribution<double>(0, 1)(random) < chance; }
    // Both ends are included and low must not exceed high, so callers picking an index pass size -
    // 1 and must not have an empty list.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // Faults the service makes in one round of the steps between settles.
    SyncServiceStandIn::Faults faultyRound() {
        // A copy may travel up to three rounds while a step has only two, so some copies land in a
        // later step or are left for the settle to carry.
        return {.chance = std::uniform_real_distribution<double>(0.3, 1)(random),
                .maxDelay = between(0, 3),
                .replaceByDeleting = 0.3,
                .zeroRegion = 0.15,
                .conflictCopy = 0.05,
                .temporary = 0.05,
                .tearOneLog = happens(0.3)};
    }

    // Counts every fault but lists only the first 30, and does not stop the test. The count
    // decides at the end, so faults past the thirtieth still fail the run.
    void fail(const std::string& what) {
        if (++failures <= 30) ADD_FAILURE() << what;
    }

    // Gives a random day that meets the condition, or null when there is none. The pointer leads
    // into the map, whose elements stay in place when others are added, so it remains good while a
    // batch is built.
    Day* pick(const std::function<bool(const Day&)>& wanted) {
        std::vector<Day*> candidates;
        for (auto& [id, day] : days) {
            if (wanted(day)) candidates.push_back(&day);
        }
        if (candidates.empty()) return nullptr;
        return candidates[static_cast<std::size_t>(between(0, static_cast<int>(candidates.size()) - 1))];
    }

    // The counter is shared with notes and preference values, so no two of them carry the same
    // number and a stale value can't pass for a newer one.
    std::string newName(std::size_t computer) { return "日子 " + std::to_string(computer) + "-" + std::to_string(++names); }
    // Long notes make the logs grow past the size at which a computer seals them into segments.
    std::string newNote() {
        // The loop below draws its limit anew on each pass and stops once a draw is not above the
        // present size. A note therefore has at least 2000 bytes, and passes 12000 by less than
        // one phrase.
        std::string note = "记得买花 " + std::to_string(++names) + " ";
        while (static_cast<int>(note.size()) < between(2000, 12000)) note += "带上相机和旧照片，";
        return note;
    }

    // A change that writes the day: it counts as written by `computer`, and an error is a fault
    // unless two computers wrote the day since the last settle.
    Change write(std::size_t computer, Day& day, json::Value command, std::function<void(Day&)> effect) {
        // Noted when the change is built, not when it is answered. Repeated writes by one computer
        // leave the set at one entry and the day known.
        day.writers.insert(computer);
        // Nothing sets this back to true: from here on the day's content is no longer compared,
        // and its revisions are only checked against a lower bound.
        if (day.writers.size() > 1) day.known = false;
        // The id is kept rather than the reference, and the day is looked up again when the answer
        // comes.
        const std::string id = day.id;
        return {command, [this, id, command, computer, effect = std::move(effect)](const json::Value& answer) {
                    Day& written = days.at(id);
                    if (answer.contains("error")) {
                        if (written.known) {
                            fail("computer " + std::to_string(computer) + " could not change a day only it writes: " +
                                 command.dump() + " answered " + answer.dump());
                        }
                        // A refused change adds no revision and has no effect on the model.
                        return;
                    }
                    ++written.revisions;
                    effect(written);
                }};
    }

    // Builds the command and the expected day from the same draws. The day enters the map only
    // with the answer, which brings its id, so no other change in the same batch can pick it.
    Change create(std::size_t computer) {
        json::Value command = {{"cmd", "saveDay"}, {"name", newName(computer)}};
        Day day;
        day.owner = computer;
        day.name = command["name"].get<std::string>();
        if (happens(0.3)) {
            command["side"] = between(8, 24);
            command["seed"] = between(1, 1'000'000);
            day.image = true;
        }
        if (happens(0.2)) {
            // A lunar month has 29 or 30 days, so a day up to 29 exists in each of them.
            command["lunar"] = {{"month", between(1, 12)}, {"day", between(1, 29)}};
            day.lunar = true;
        }
        if (happens(0.5)) {
            day.note = newNote();
            command["note"] = day.note;
        }
        if (happens(0.2)) {
            command["reminder"] = {{"hour", between(0, 23)}, {"minute", between(0, 59)}, {"advance", between(0, 30)}};
            day.reminderHour = command["reminder"]["hour"].get<std::int64_t>();
        }
        // The lambda is mutable because it fills the id into its own copy of the day before
        // storing it.
        return {command, [this, day](const json::Value& answer) mutable {
                    if (!answer.contains("id")) return fail("a new day was not saved: " + answer.dump());
                    day.id = answer["id"].get<std::string>();
                    days.emplace(day.id, day);
                }};
    }

    // Sends the new name every time and the other fields only when drawn. What is left out is
    // expected to stay as it was.
    Change edit(std::size_t computer, Day& day) {
        json::Value command = {{"cmd", "saveDay"}, {"id", day.id}, {"name", newName(computer)}};
        const bool lunar = happens(0.15);
        const bool image = happens(0.3);
        std::optional<std::int64_t> hour;
        std::optional<std::string> note;
        if (happens(0.3)) {
            note = newNote();
            command["note"] = *note;
        }
        if (lunar) command["lunar"] = {{"month", between(1, 12)}, {"day", between(1, 29)}};
        if (image) {
            command["side"] = between(8, 24);
            command["seed"] = between(1, 1'000'000);
        }
        if (happens(0.15)) {
            hour = between(0, 23);
            command["reminder"] = {{"hour", *hour}, {"minute", between(0, 59)}, {"advance", between(0, 30)}};
        }
        const std::string name = command["name"];
        // An edit can add a lunar date or an image but never take one away: a lunar day edited
        // without a lunar date must still be lunar afterwards.
        return write(computer, day, command, [name, lunar, image, hour, note](Day& edited) {
            edited.name = name;
            if (note) edited.note = *note;
            edited.lunar = edited.lunar || lunar;
            edited.image = edited.image || image;
            if (hour) edited.reminderHour = hour;
        });
    }

    // Of 100 rolls 18 create, 22 edit an own day, 10 trash, 8 restore, 3 edit another's day, 19
    // set a preference, and 8, 7 and 5 sync preferences, export and import. A roll that finds no
    // fitting day falls through to the next kinds: a 45 with nothing to trash tries to restore,
    // then to edit another's day, and at last sets a preference.
    Change randomChange(std::size_t computer) {
        const int roll = between(0, 99);
        const auto own = [computer](Status status) {
            return [computer, status](const Day& day) { return day.owner == computer && day.status == status; };
        };
        if (roll < 40) {
            if (roll >= 18) {
                if (Day* day = pick(own(Status::active))) return edit(computer, *day);
            }
            // Also reached by rolls of 18 to 39 when the computer has no active day of its own, as
            // in its first batch.
            return create(computer);
        }
        if (roll < 50) {
            if (Day* day = pick(own(Status::active))) {
                // Set before the answer, unlike a name or note, so that later changes of the same
                // batch pick by the new status: the day may be restored at once but not edited.
                // The effect passed on is therefore empty.
                day->status = Status::trashed;
                return write(computer, *day, {{"cmd", "trashDay"}, {"id", day->id}}, [](Day&) {});
            }
        }
        if (roll < 58) {
            if (Day* day = pick(own(Status::trashed))) {
                day->status = Status::active;
                return write(computer, *day, {{"cmd", "restoreDay"}, {"id", day->id}}, [](Day&) {});
            }
        }
        if (roll < 61) {
            const auto othersActive = [computer](const Day& day) {
                // An unsettled day may not have reached this computer yet, and its edit would then
                // be refused for a reason that is no fault.
                return day.owner != computer && day.status == Status::active && day.settled;
            };
            if (Day* day = pick(othersActive)) return edit(computer, *day);
        }
        if (roll < 80) {
            const std::string& key = preferenceKeys[static_cast<std::size_t>(between(0, static_cast<int>(preferenceKeys.size()) - 1))];
            const std::string value = "v" + std::to_string(computer) + "-" + std::to_string(++names);
            // Overwrites this computer's earlier value, since only its last one may still stand at
            // the settle.
            preferencesSet[key][computer] = value;
            return {{{"cmd", "kvsSet"}, {"key", key}, {"value", value}}, [](const json::Value&) {}};
        }
        if (roll < 88) return {{{"cmd", "kvsSync"}}, [](const json::Value&) {}};
        if (roll < 95) return {{{"cmd", "export"}}, [](const json::Value&) {}};
        return {{{"cmd", "import"}}, [](const json::Value&) {}};
    }

    void changeOn(std::size_t computer) {
        std::vector<Change> changes;
        json::Value commands = json::Value::array();
        for (int index = 0; index < changesPerStep; ++index) {
            changes.push_back(randomChange(computer));
            commands.push_back(changes.back().command);
        }
        const json::Value answers = computers[computer]->send({{"cmd", "batch"}, {"commands", commands}})["answers"];
        // Answers are matched to changes by position, so the batch must answer each command in the
        // order sent.
        for (std::size_t index = 0; index < changes.size(); ++index) changes[index].answered(answers.at(index));
        changeCount += changes.size();
    }

    void step() {
        // All computers make their changes before this step carries anything, so two of them can
        // change one day without having seen each other's version.
        for (std::size_t computer = 0; computer < computerCount; ++computer) changeOn(computer);
        for (auto& computer : computers) {
            if (happens(0.7)) computer->send({{"cmd", "export"}});
        }
        // Two rounds, so computers read while a replaced file is gone and before it is renamed in;
        // the reconciliation after an import comes only after the second.
        for (int round = 0; round < 2; ++round) {
            service->carry(faultyRound());
            for (auto& computer : computers) {
                // Sitting out a round in one case of five lets a computer fall behind and later
                // take several changes at once.
                if (!happens(0.8)) continue;
                computer->send({{"cmd", "batch"}, {"commands", {{{"cmd", "import"}}, {{"cmd", "kvsSync"}}}}});
                if (round == 1) computer->send({{"cmd", "reconcile"}});
            }
        }
    }

    // Carries faithfully and exchanges until no computer has anything left to send or take.
    void settle() {
        for (int round = 0; round < 20; ++round) {
            // Quiet needs a whole pass in which the service moved no file and no computer gave a
            // notice of a remote change or an export. The pass that brings the last change is thus
            // followed by at least one more.
            bool quiet = service->settle() == 0;
            for (auto& computer : computers) {
                computer->send({{"cmd", "batch"}, {"commands", {{{"cmd", "export"}}, {{"cmd", "import"}}, {{"cmd", "kvsSync"}}}}});
                computer->send({{"cmd", "reconcile"}});
                // A second export, so that whatever the import and the reconciliation gave rise to
                // can go out before the service next carries.
                computer->send({{"cmd", "export"}});
                const json::Value notices = computer->send({{"cmd", "notices"}})["notices"];
                for (const auto& notice : notices) {
                    const bool exported = notice["notice"] == "exchange" && notice["type"] == "export";
                    if (notice["notice"] == "remoteChange" || exported) quiet = false;
                }
            }
            if (quiet) return;
        }
        fail("the computers did not come to rest");
    }

    void checkAlike(int settled);
    void checkPreferences();
    // The cross-computer changes of a settle: one computer resolves every conflict and may empty the trash.
    void settleConflictsAndTrash();

    TemporaryFolder folder;
    std::vector<fs::path> roots;
    std::vector<std::unique_ptr<CloudComputer>> computers;
    std::optional<SyncServiceStandIn> service;
    std::mt19937 random{seed};
    // Entries are never erased: a purged day stays so that its missing row and its remaining
    // revisions can be checked.
    std::map<std::string, Day> days;
    // Revision ids found at the last check. Each of them must turn up again at the next one, as a
    // history may only grow.
    std::set<std::string> revisionsSeen;
    // Per key the last value each computer set since the last settle, and the values at it.
    std::map<std::string, std::map<std::size_t, std::string>> preferencesSet;
    json::Value settledPreferences = json::Value::object();
    int names = 0;
    std::size_t changeCount = 0;
    int failures = 0;
};

// Rows of an entity as two computers hold them: where they first differ.
std::string difference(const json::Value& left, const json::Value& right) {
    // Rows are paired by position, so the same rows in another order count as different.
    if (left.size() != right.size()) return std::to_string(left.size()) + " rows against " + std::to_string(right.size());
    for (std::size_t index = 0; index < left.size(); ++index) {
        if (left[index] != right[index]) return left[index].dump() + "\nagainst\n" + right[index].dump();
    }
    return "";
}

// Compares every computer with computer 0, and then holds computer 0 alone against the model. It
// reads the writers gathered since the last settle, so they must not have been cleared yet.
void SyncSoak::checkAlike(int settled) {
    SCOPED_TRACE("settle " + std::to_string(settled));
    std::vector<json::Value> dumps;
    for (auto& computer : computers) dumps.push_back(computer->send({{"cmd", "dump"}}));
    for (std::size_t index = 1; index < computerCount; ++index) {
        for (const char* entity : {"Event", "EventRevision", "EventAttachment"}) {
            const std::string differs = difference(dumps[0][entity], dumps[index][entity]);
            if (!differs.empty()) fail(std::string(entity) + " rows of computer " + std::to_string(index) + " differ: " + differs);
        }
    }

    const json::Value conflicts = computers[0]->send({{"cmd", "conflicts"}});
    for (std::size_t index = 1; index < computerCount; ++index) {
        if (computers[index]->send({{"cmd", "conflicts"}}) != conflicts) fail("the computers list different conflicts");
    }
    for (const auto& [id, candidates] : conflicts.items()) {
        const auto day = days.find(id);
        if (day == days.end() || day->second.writers.size() < 2) fail("a conflict on a day one computer changed: " + id);
    }
    const json::Value checked = computers[0]->send({{"cmd", "checkDays"}});
    EXPECT_EQ(checked["integrity"], "ok");
    for (const auto& id : checked["mismatched"]) {
        // A row may differ from its history's current version only while the day is in conflict.
        if (!conflicts.contains(id.get<std::string>())) fail("a day's row is not its history's current version: " + id.dump());
    }

    const json::Value reconciled = computers[0]->send({{"cmd", "reconcile"}});
    std::set<std::string> revisions;
    for (const auto& [id, list] : reconciled["revisions"].items()) {
        for (const auto& revision : list) {
            revisions.insert(revision["id"].get<std::string>());
            if (revision["device"] == "recovered-copy") fail("a recovered copy of day " + id);
        }
    }
    for (const std::string& revision : revisionsSeen) {
        if (!revisions.contains(revision)) fail("revision " + revision + " was lost");
    }
    // Replaced only after the comparison above, or a lost revision would go unnoticed.
    revisionsSeen = revisions;
    for (const auto& [id, rows] : reconciled["rows"].items()) {
        if (rows.size() > 1) fail("day " + id + " has " + std::to_string(rows.size()) + " rows");
    }

    std::map<std::string, json::Value> rows;
    for (const auto& row : dumps[0]["Event"]) rows[row["id"].get<std::string>()] = row;
    std::set<std::string> images;
    for (const auto& attachment : dumps[0]["EventAttachment"]) images.insert(attachment["contentHash"].get<std::string>());
    for (const auto& [id, row] : rows) {
        const json::Value& image = row["iconImageData"];
        // The first seven characters are dropped before the rest is matched with the attachments'
        // hashes. A shorter value would make substr throw.
        if (image.is_string() && !images.contains(image.get<std::string>().substr(7))) fail("day " + id + " has an image that never travelled");
    }
    for (const auto& [id, day] : days) {
        const std::size_t count = reconciled["revisions"].contains(id) ? reconciled["revisions"][id].size() : 0;
        // A known day must match exactly: created and edited twice gives 1 + 2 = 3. Otherwise 3 is
        // only the least, as resolving a conflict is not counted in the model.
        if (day.known ? count != day.revisions : count < day.revisions) {
            fail("day " + id + " has " + std::to_string(count) + " revisions, " + std::to_string(day.revisions) + " were made");
        }
        if (!day.known) continue;
        const auto row = rows.find(id);
        if (day.status == Status::purged) {
            if (row != rows.end()) fail("purged day " + id + " still has a row");
            continue;
        }
        if (row == rows.end()) {
            fail("day " + id + " has no row");
            continue;
        }
        const json::Value& held = row->second;
        const bool trashed = !held["deletedAt"].is_null();
        if (held["name"] != day.name || trashed != (day.status == Status::trashed) || held["iconImageData"].is_string() != day.image ||
            (held["calendarKindRaw"] == "lunar") != day.lunar || (day.reminderHour && held["reminderHour"] != *day.reminderHour) ||
            held["note"] != day.note) {
            fail("day " + id + " is held as " + held.dump() + ", its last change named it " + day.name);
        }
    }
    checkPreferences();
}

void SyncSoak::checkPreferences() {
    const json::Value values = computers[0]->send({{"cmd", "kvsDump"}});
    for (std::size_t index = 1; index < computerCount; ++index) {
        if (computers[index]->send({{"cmd", "kvsDump"}}) != values) fail("the computers hold different preferences");
    }
    for (const std::string& key : preferenceKeys) {
        const json::Value held = values.contains(key) ? values[key] : json::Value(nullptr);
        const auto& set = preferencesSet[key];
        // Clocks disagree, so the last value of any computer may win. If computer 0 sets a and
        // then b, and computer 2 sets c, then b and c are accepted but a is not.
        std::set<std::string> allowed;
        for (const auto& [computer, value] : set) allowed.insert(value);
        // When nobody set the key in this period, the value from the last settle must still stand.
        // With none from then either, the key must be absent or null.
        if (set.empty() && settledPreferences.contains(key)) allowed.insert(settledPreferences[key].get<std::string>());
        if (allowed.empty() ? !held.is_null() : !held.is_string() || !allowed.contains(held.get<std::string>())) {
            fail("preference " + key + " is " + held.dump() + ", not the last one set since the last settle");
        }
    }
    settledPreferences = values;
    preferencesSet.clear();
}

void SyncSoak::settleConflictsAndTrash() {
    for (auto& [id, day] : days) {
        // Cleared before the resolver acts, so that its own writes already count for the period
        // now beginning.
        day.writers.clear();
        day.settled = true;
    }
    const std::size_t resolver = static_cast<std::size_t>(between(0, static_cast<int>(computerCount) - 1));
    CloudComputer& computer = *computers[resolver];
    const json::Value conflicts = computer.send({{"cmd", "conflicts"}});
    for (const auto& [id, candidates] : conflicts.items()) {
        const json::Value adopt = candidates[static_cast<std::size_t>(between(0, static_cast<int>(candidates.size()) - 1))];
        const json::Value answer = computer.send({{"cmd", "resolve"}, {"id", id}, {"adopt", adopt}});
        if (answer.contains("error")) fail("resolving " + id + " failed: " + answer.dump());
        // If another computer edits this day before the next settle, it has two writers and a new
        // conflict on it is allowed.
        days.at(id).writers.insert(resolver);
        ++changeCount;
    }
    if (happens(0.5)) {
        // Listed before the trash is emptied, to know which days go and how many. An answer
        // without a count reads as -1 and fails even when the trash was empty.
        const json::Value trashed = computer.send({{"cmd", "trashed"}})["ids"];
        const json::Value emptied = computer.send({{"cmd", "emptyTrash"}});
        if (emptied.value("count", -1) != static_cast<int>(trashed.size())) fail("emptying the trash purged " + emptied.dump());
        for (const auto& id : trashed) {
            // The trash holds days of all the computers, so days the resolver did not create are
            // purged too.
            Day& day = days.at(id.get<std::string>());
            day.status = Status::purged;
            ++day.revisions;
        }
        ++changeCount;
    }
    // What became of the days whose content the test does not know.
    const json::Value active = computer.send({{"cmd", "checkDays"}})["active"];
    const json::Value trashed = computer.send({{"cmd", "trashed"}})["ids"];
    for (auto& [id, day] : days) {
        // Leaves out days whose status the model already knows for sure. For the rest it is taken
        // from the resolver's lists, so that later picks by status fit the stores again; a day in
        // neither list counts as purged.
        if (day.known && day.writers.empty()) continue;
        day.known = false;
        const json::Value key(id);
        const auto listed = [&key](const json::Value& ids) { return std::find(ids.begin(), ids.end(), key) != ids.end(); };
        day.status = listed(active) ? Status::active : listed(trashed) ? Status::trashed : Status::purged;
    }
}

TEST_F(SyncSoak, threeComputersThroughAFaultySyncServiceEndAlikeWithEveryChange) {
    const auto started = std::chrono::steady_clock::now();
    for (int settled = 1; settled <= settles; ++settled) {
        for (int index = 0; index < stepsBetweenSettles; ++index) step();
        settle();
        checkAlike(settled);
        // Left out after the last settle, because its changes would be neither carried nor
        // checked.
        if (settled < settles) settleConflictsAndTrash();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "sync soak: " << changeCount << " changes, " << days.size() << " days, " << revisionsSeen.size()
              << " revisions in " << seconds << " s; " << failures << " faults" << std::endl;
    EXPECT_EQ(failures, 0) << "the first 30 are listed above";
}

}  // namespace
}  // namespace kelvo::testing
