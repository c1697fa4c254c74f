/*
 * Builds small revision histories by hand and checks which rows are tips, which tips stay
 * effective once other rows have settled them, and which are left as a pending conflict. A history
 * is a plain vector in order of arrival, so the expected lists also show whether a function
 * answers in that order or sorts by creation time and id. The helpers reduce results to ids, which
 * lets one comparison cover both selection and order. The last tests turn to the row itself: how
 * it stores settled ids as text, how it encodes its payload, and what a new row starts with.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Sync/EventRevision.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "SyncTestSupport.hpp"

namespace kelvo {
namespace {

using testing::plainPayload;
using testing::uuid;

const UUID dayID = uuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const UUID A = uuid("0A000000-0000-4000-8000-000000000000");
// B's text begins with a digit and C's with a letter, so B sorts first at equal times.
const UUID B = uuid("1B000000-0000-4000-8000-000000000000");
const UUID C = uuid("AC000000-0000-4000-8000-000000000000");
const UUID D = uuid("0D000000-0000-4000-8000-000000000000");
const UUID X = uuid("5E000000-0000-4000-8000-000000000001");
const UUID Y = uuid("5E000000-0000-4000-8000-000000000002");

// Day, device and payload are the same in every row built here, so a graph result can depend only
// on the id, the parent link, the creation time, the settled ids and the position in the vector.
EventRevision revision(const UUID& id, std::optional<UUID> parent, double createdAt,
                       const std::vector<UUID>& resolved = {}) {
    return EventRevision(id, dayID, parent, "computer-1", Date(createdAt), plainPayload(), resolved);
}

// Keeps the order of the rows, so a result with the right ids in the wrong order still fails.
std::vector<UUID> ids(const std::vector<EventRevision>& rows) {
    std::vector<UUID> result;
    for (const EventRevision& row : rows) result.push_back(row.revisionID());
    return result;
}

// Carries a missing tip through as nullopt, so tests can compare with an id or with nothing. The
// explicit optional is needed because a bare UUID and nullopt have no common type for the
// conditional operator.
std::optional<UUID> localTipID(const std::vector<EventRevision>& rows) {
    const auto tip = RevisionGraph::localTip(rows);
    return tip ? std::optional<UUID>(tip->revisionID()) : std::nullopt;
}

using IDs = std::vector<UUID>;
using IDSet = std::unordered_set<UUID>;

TEST(RevisionGraphTests, EmptyAndSingleHistories) {
    const std::vector<EventRevision> none;
    EXPECT_TRUE(RevisionGraph::tips(none).empty());
    EXPECT_TRUE(RevisionGraph::effectiveTips(none).empty());
    EXPECT_TRUE(RevisionGraph::pendingConflictTips(none).empty());
    EXPECT_EQ(localTipID(none), std::nullopt);
    // The starting id belongs to the result even when no row carries it.
    EXPECT_EQ(RevisionGraph::ancestorsAndSelf(X, none), IDSet{X});
    // An empty history is not reported as lacking a tip; the flag is for histories that have rows
    // but no usable end.
    EXPECT_FALSE(RevisionGraph::lacksEffectiveTip(none));

    const std::vector<EventRevision> one{revision(A, std::nullopt, 10)};
    EXPECT_EQ(ids(RevisionGraph::tips(one)), IDs{A});
    EXPECT_EQ(ids(RevisionGraph::effectiveTips(one)), IDs{A});
    EXPECT_TRUE(RevisionGraph::pendingConflictTips(one).empty());
    EXPECT_EQ(localTipID(one), A);
    EXPECT_FALSE(RevisionGraph::lacksEffectiveTip(one));

    const std::vector<EventRevision> chain{revision(A, std::nullopt, 10), revision(B, A, 20), revision(C, B, 30)};
    EXPECT_EQ(ids(RevisionGraph::tips(chain)), IDs{C});
    EXPECT_EQ(ids(RevisionGraph::effectiveTips(chain)), IDs{C});
    // The extra parentheses keep the macro from splitting the braces at their commas; a
    // one-element list does not need them.
    EXPECT_EQ(RevisionGraph::ancestorsAndSelf(C, chain), (IDSet{A, B, C}));
}

TEST(RevisionGraphTests, ConcurrentChildrenAreAConflictUntilOneIsAdopted) {
    // C was written before B, but handed over after it.
    const std::vector<EventRevision> fork{revision(A, std::nullopt, 10), revision(B, A, 30), revision(C, A, 20)};
    // tips keeps arrival order, B then C. effectiveTips and pendingConflictTips sort by creation
    // time, so C at 20 comes before B at 30.
    EXPECT_EQ(ids(RevisionGraph::tips(fork)), (IDs{B, C}));
    EXPECT_EQ(ids(RevisionGraph::effectiveTips(fork)), (IDs{C, B}));
    EXPECT_EQ(ids(RevisionGraph::pendingConflictTips(fork)), (IDs{C, B}));
    // Of two open tips the later one is the local tip: B at 30 wins over C at 20.
    EXPECT_EQ(localTipID(fork), B);

    // At equal times the id text decides: "1B…" before "AC…".
    const std::vector<EventRevision> tied{revision(A, std::nullopt, 10), revision(C, A, 20), revision(B, A, 20)};
    // C is handed over first here, so a sort that left ties in arrival order would give C, B.
    EXPECT_EQ(ids(RevisionGraph::pendingConflictTips(tied)), (IDs{B, C}));

    // D follows B and settles C.
    const std::vector<EventRevision> resolved{revision(A, std::nullopt, 10), revision(B, A, 20),
                                              revision(D, B, 40, {C}), revision(C, A, 20)};
    // tips looks at parent links only, so C stays in it although D settled it. effectiveTips drops
    // C, and the single tip that is left is no conflict.
    EXPECT_EQ(ids(RevisionGraph::tips(resolved)), (IDs{D, C}));
    EXPECT_EQ(ids(RevisionGraph::effectiveTips(resolved)), IDs{D});
    EXPECT_TRUE(RevisionGraph::pendingConflictTips(resolved).empty());
    EXPECT_EQ(localTipID(resolved), D);

    // Settling an ancestor of a tip, or an id no row carries, removes no tip.
    const std::vector<EventRevision> harmless{revision(A, std::nullopt, 10), revision(B, A, 20, {A, X}),
                                              revision(C, A, 20)};
    // A is already B's parent and X has no row, so B and C both stay open, still sorted by id at
    // time 20.
    EXPECT_EQ(ids(RevisionGraph::pendingConflictTips(harmless)), (IDs{B, C}));
}

TEST(RevisionGraphTests, OnlyTheFirstRowOfARevisionIDCounts) {
    // The second row of B would make C a parent and so hide it as a tip.
    const std::vector<EventRevision> rows{revision(A, std::nullopt, 10), revision(B, A, 20), revision(C, A, 30),
                                          revision(B, C, 40)};
    const auto tips = RevisionGraph::tips(rows);
    EXPECT_EQ(ids(tips), (IDs{B, C}));
    // The row handed back is B's first one, with parent A and time 20, and not the later one with
    // parent C and time 40.
    EXPECT_EQ(tips.front().parentRevisionID(), A);
    EXPECT_EQ(tips.front().createdAt(), Date(20));
    EXPECT_EQ(ids(RevisionGraph::pendingConflictTips(rows)), (IDs{B, C}));
    // The walk to the ancestors uses the first row too; following the second row's parent would
    // add C to the set.
    EXPECT_EQ(RevisionGraph::ancestorsAndSelf(B, rows), (IDSet{A, B}));
}

TEST(RevisionGraphTests, MalformedLinksNeverLoopAndLeaveNoEffectiveTip) {
    // A names itself as parent, so it counts as a row with a child and cannot be a tip. The
    // history has a row but no end, which is what lacksEffectiveTip reports.
    const std::vector<EventRevision> selfParented{revision(A, A, 10)};
    EXPECT_TRUE(RevisionGraph::tips(selfParented).empty());
    EXPECT_EQ(RevisionGraph::ancestorsAndSelf(A, selfParented), IDSet{A});
    EXPECT_TRUE(RevisionGraph::lacksEffectiveTip(selfParented));

    const std::vector<EventRevision> cycle{revision(X, Y, 10), revision(Y, X, 20)};
    EXPECT_TRUE(RevisionGraph::tips(cycle).empty());
    EXPECT_TRUE(RevisionGraph::effectiveTips(cycle).empty());
    EXPECT_EQ(localTipID(cycle), std::nullopt);
    // The links run X, Y, X and so on, so the walk has to stop at an id it has already collected
    // or it would never return.
    EXPECT_EQ(RevisionGraph::ancestorsAndSelf(X, cycle), (IDSet{X, Y}));
    EXPECT_TRUE(RevisionGraph::lacksEffectiveTip(cycle));

    // A revision after the cycle is a tip again; so is one whose parent row is missing.
    std::vector<EventRevision> continued = cycle;
    // A hangs on X and nothing hangs on A, so the history has an end again, although the cycle
    // behind it is still there.
    continued.push_back(revision(A, X, 30));
    EXPECT_EQ(ids(RevisionGraph::effectiveTips(continued)), IDs{A});
    EXPECT_EQ(RevisionGraph::ancestorsAndSelf(A, continued), (IDSet{A, X, Y}));
    EXPECT_FALSE(RevisionGraph::lacksEffectiveTip(continued));

    const std::vector<EventRevision> orphan{revision(B, A, 10)};
    EXPECT_EQ(ids(RevisionGraph::effectiveTips(orphan)), IDs{B});
    // A is in the set without having a row, because B's link alone makes its id known.
    EXPECT_EQ(RevisionGraph::ancestorsAndSelf(B, orphan), (IDSet{A, B}));

    // A tip that settles itself leaves the day without a current version.
    const std::vector<EventRevision> selfSettled{revision(A, std::nullopt, 10), revision(B, A, 20, {B})};
    // B is still a tip by its links, but its own settled list removes it from the effective ones.
    // The empty conflict list looks the same as in a healthy history, so lacksEffectiveTip is
    // needed to tell them apart.
    EXPECT_EQ(ids(RevisionGraph::tips(selfSettled)), IDs{B});
    EXPECT_TRUE(RevisionGraph::effectiveTips(selfSettled).empty());
    EXPECT_TRUE(RevisionGraph::pendingConflictTips(selfSettled).empty());
    EXPECT_TRUE(RevisionGraph::lacksEffectiveTip(selfSettled));

    // Two tips that settle each other.
    const std::vector<EventRevision> crossSettled{revision(A, std::nullopt, 10), revision(B, A, 20, {C}),
                                                  revision(C, A, 20, {B})};
    // A tip that has been settled still settles others: B removes C and C removes B, and neither
    // is left.
    EXPECT_TRUE(RevisionGraph::lacksEffectiveTip(crossSettled));
}

TEST(RevisionGraphTests, ACreationTimeThatIsNotANumberSortsLast) {
    // NaN compares false with every number, so sorting by a plain less-than on the times would
    // break the ordering that std::sort requires. Here C at 5 and B at 50 come first and the two
    // NaN rows follow, X before Y; A is a parent and drops out.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<EventRevision> rows{revision(A, std::nullopt, 0), revision(X, A, nan), revision(B, A, 50),
                                          revision(Y, A, nan), revision(C, A, 5)};
    EXPECT_EQ(ids(RevisionGraph::effectiveTips(rows)), (IDs{C, B, X, Y}));
}

TEST(RevisionGraphTests, ResolvedListReadsEveryPieceThatIsUUIDText) {
    const std::string x = X.uuidString();
    const std::string y = Y.uuidString();
    std::string lowerX = x;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lowerX) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        std::string raw;
        IDs expected;
    };
    // Only a comma separates pieces, and a piece is not trimmed: in the case with a space after
    // the comma the second piece begins with that space and is skipped, which leaves X alone. With
    // a semicolon the whole text is one unreadable piece. Order and duplicates are kept.
    const Case cases[] = {
        {"", {}},
        {",", {}},
        {x + ",," + y, {X, Y}},
        {x + "," + y + ",", {X, Y}},
        {x + ", " + y, {X}},
        {" " + x, {}},
        {x + ";" + y, {}},
        {"{" + x + "}", {}},
        {lowerX, {X}},
        {x + "," + x, {X, X}},
        {y + ",garbage," + x, {Y, X}},
    };
    for (const Case& c : cases) {
        EventRevision row = revision(A, std::nullopt, 0);
        // Replaces the stored text directly, so the getter meets text that the constructor would
        // not have written.
        row.setResolvedRaw(c.raw);
        EXPECT_EQ(row.resolvedRevisionIDs(), c.expected) << c.raw;
    }

    // The constructor joins the ids in uuidString form with bare commas. The lowercase input comes
    // out in that same form, and the repeated X is written twice.
    EXPECT_EQ(revision(A, std::nullopt, 0, {uuid(lowerX.c_str()), Y, X}).resolvedRaw(), x + "," + y + "," + x);
    EXPECT_EQ(revision(A, std::nullopt, 0).resolvedRaw(), "");
}

TEST(RevisionGraphTests, RevisionKeepsItsArgumentsAndItsEncodedPayload) {
    // A row that is its own parent and an empty device id are both accepted: the constructor
    // stores links and text without judging them, and malformed links are left to the graph
    // functions.
    const EventRevision row(B, dayID, B, "", Date(123.5), plainPayload(), {C});
    EXPECT_EQ(row.revisionID(), B);
    EXPECT_EQ(row.eventID(), dayID);
    EXPECT_EQ(row.parentRevisionID(), B);
    EXPECT_EQ(row.deviceID(), "");
    EXPECT_EQ(row.createdAt(), Date(123.5));
    EXPECT_EQ(row.payloadData(), EventSyncPayload::encode(plainPayload()));
    EXPECT_EQ(row.payload(), plainPayload());

    // A payload that cannot be encoded is refused instead of recorded as an empty body.
    EventSyncPayload broken = plainPayload();
    // JSON has no way to write NaN, so this one field makes the whole encoding fail, and the
    // constructor passes the exception on.
    broken.targetDate = Date(std::numeric_limits<double>::quiet_NaN());
    EXPECT_THROW(EventRevision(A, dayID, std::nullopt, "computer-1", Date(0), broken, {}), json::EncodingError);

    // Bodies that do not decode read as no payload, a well-formed one over the size limit too.
    EventSyncPayload oversized = plainPayload();
    // The note alone uses up maxBytes, so the fields and punctuation around it push the body over
    // the limit.
    oversized.note.assign(EventSyncPayload::maxBytes, 'n');
    EventRevision unreadable = row;
    // In order: no text, an object that is never closed, valid JSON of the wrong kind, a body
    // whose second byte is overwritten, and the oversized one.
    for (const std::string& bytes : {std::string(), std::string("{"), std::string("[]"),
                                     EventSyncPayload::encode(plainPayload()).replace(1, 1, "x"),
                                     EventSyncPayload::encode(oversized)}) {
        unreadable.setPayloadData(bytes);
        EXPECT_EQ(unreadable.payload(), std::nullopt) << bytes;
    }
}

TEST(RevisionGraphTests, NewRevisionAndSchemaDefaults) {
    // Both rows get the same time, so the differing ids show that each construction makes new
    // ones.
    const EventRevision first(Date(5000));
    const EventRevision second(Date(5000));
    EXPECT_NE(first.revisionID(), second.revisionID());
    EXPECT_NE(first.eventID(), second.eventID());
    EXPECT_EQ(first.parentRevisionID(), std::nullopt);
    EXPECT_EQ(first.deviceID(), "");
    EXPECT_EQ(first.createdAt(), Date(5000));
    EXPECT_EQ(first.payloadData(), "");
    EXPECT_EQ(first.resolvedRaw(), "");
    EXPECT_EQ(first.payload(), std::nullopt);

    std::vector<std::string_view> names;
    for (const SchemaAttribute& attribute : EventRevision::schemaMetadata()) {
        names.push_back(attribute.name);
        EXPECT_FALSE(attribute.externalStorage) << attribute.name;
        // Just one attribute may be absent, the parent link, since a first revision has none.
        EXPECT_EQ(attribute.isOptional, attribute.name == "parentRevisionID") << attribute.name;
    }
    // The vectors are compared element by element, so reordering the attributes fails as well as
    // renaming one.
    EXPECT_EQ(names, (std::vector<std::string_view>{"revisionID", "eventID", "parentRevisionID", "deviceID",
                                                    "createdAt", "payloadData", "resolvedRaw"}));
}

}  // namespace
}  // namespace kelvo
