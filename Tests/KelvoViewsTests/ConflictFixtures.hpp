#pragma once

#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::testing {

// One version of a plain solar day in Shanghai, 春节 2027 unless changed: no reminder, no note,
// no icon, shown as days in text.
inline EventSyncPayload versionOf(const UUID& eventID, std::string name = "春节") {
    EventSyncPayload payload;
    payload.formatVersion = 6;
    payload.id = eventID;
    payload.name = std::move(name);
    payload.calendarKindRaw = "solar";
    payload.targetDate = shanghaiDate(2027, 2, 6);
    payload.recurrenceRaw = "none";
    payload.reminderHour = 9;
    payload.displayUnitRaw = "day";
    payload.displayStyleRaw = "text";
    payload.dateTimeZoneID = "Asia/Shanghai";
    payload.createdAt = shanghaiDate(2025, 1, 1);
    return payload;
}

// A competing version written on `deviceID`, with a revision id of its own.
inline ConflictCandidate candidateOf(EventSyncPayload payload, std::string deviceID = "other-computer") {
    return ConflictCandidate{.revisionID = UUID::random(),
                             .payload = std::move(payload),
                             .deviceID = std::move(deviceID),
                             .createdAt = shanghaiDate(2026, 3, 4, 21)};
}

// A picture of the given size as PNG bytes.
inline std::string pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Stores `bytes` in the fake store as the version's image.
inline void holdImage(FakeViewStore& store, EventSyncPayload& payload, const std::string& bytes) {
    payload.iconImageHash = EventSyncPayload::imageHash(bytes);
    store.images[*payload.iconImageHash] = bytes;
}

}  // namespace kelvo::testing
