/*
 * Converts between the core's Event and a row of the current Event entity, one typed key per
 * field. Reading and writing both check the row's entity first, and both leave the image alone
 * unless the caller asks for it. Shared reads go through the same conversion, without the image.
 */
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

#include <stdexcept>

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {

namespace {

void requireEventRow(const ModelObject& row) {
    // The frozen entities of schema versions 1 to 6 are named "Event" too, so the name could not
    // tell them apart. Their attributes sit at other positions, and reading them with these keys
    // would pick the wrong columns; the address settles it.
    if (&row.entity() != &EventEntity::description()) throw std::logic_error("not a row of the current Event entity");
}

}  // namespace

Event EventRowMapping::event(const ModelObject& row, ImageBytes image) {
    requireEventRow(row);
    using E = EventEntity;
    Event event(row.get(E::id), row.get(E::createdAt));
    event.setName(row.get(E::name));
    event.setCalendarKindRaw(row.get(E::calendarKindRaw));
    event.setTargetDate(row.get(E::targetDate));
    event.setLunarMonth(row.get(E::lunarMonth));
    event.setLunarDay(row.get(E::lunarDay));
    event.setIsLeapMonth(row.get(E::isLeapMonth));
    event.setRecurrenceRaw(row.get(E::recurrenceRaw));
    event.setStartDate(row.get(E::startDate));
    event.setReminderEnabled(row.get(E::reminderEnabled));
    event.setReminderHour(row.get(E::reminderHour));
    event.setReminderMinute(row.get(E::reminderMinute));
    event.setReminderAdvanceDays(row.get(E::reminderAdvanceDays));
    event.setNote(row.get(E::note));
    event.setIconFile(row.get(E::iconFile));
    // When omitted, the key is not touched at all, because reading it is what would fetch the
    // bytes from outside the row.
    if (image == ImageBytes::included) {
        const auto bytes = row.get(E::iconImageData);
        event.setIconImageData(bytes ? std::optional(bytes->bytes) : std::nullopt);
    }
    event.setDateTimeZoneID(row.get(E::dateTimeZoneID));
    event.setPresetIconRaw(row.get(E::presetIconRaw));
    event.setDisplayUnitRaw(row.get(E::displayUnitRaw));
    event.setDisplayStyleRaw(row.get(E::displayStyleRaw));
    event.setDeletedAt(row.get(E::deletedAt));
    return event;
}

EventReference EventRowMapping::sharedEvent(const ModelObject& row) {
    // The lambda goes through event, so the entity check applies here as well. A caller that needs
    // the image has to call event with the image included.
    return row.reading<Event>([](const ModelObject& read) { return event(read, ImageBytes::omitted); });
}

void EventRowMapping::write(const Event& event, ModelObject& row, ImageBytes image) {
    requireEventRow(row);
    using E = EventEntity;
    row.set(E::id, event.id());
    row.set(E::name, event.name());
    row.set(E::calendarKindRaw, event.calendarKindRaw());
    row.set(E::targetDate, event.targetDate());
    row.set(E::lunarMonth, event.lunarMonth());
    row.set(E::lunarDay, event.lunarDay());
    row.set(E::isLeapMonth, event.isLeapMonth());
    row.set(E::recurrenceRaw, event.recurrenceRaw());
    row.set(E::startDate, event.startDate());
    row.set(E::reminderEnabled, event.reminderEnabled());
    row.set(E::reminderHour, event.reminderHour());
    row.set(E::reminderMinute, event.reminderMinute());
    row.set(E::reminderAdvanceDays, event.reminderAdvanceDays());
    row.set(E::note, event.note());
    row.set(E::iconFile, event.iconFile());
    // An Event read with the image omitted has no bytes. Writing it back as included would set the
    // attribute to none and erase the stored image, so such an Event must be written as omitted.
    if (image == ImageBytes::included) {
        const auto& bytes = event.iconImageData();
        row.set(E::iconImageData, bytes ? std::optional(Blob{*bytes}) : std::nullopt);
    }
    row.set(E::dateTimeZoneID, event.dateTimeZoneID());
    row.set(E::presetIconRaw, event.presetIconRaw());
    row.set(E::displayUnitRaw, event.displayUnitRaw());
    row.set(E::displayStyleRaw, event.displayStyleRaw());
    row.set(E::createdAt, event.createdAt());
    row.set(E::deletedAt, event.deletedAt());
}

}  // namespace kelvo
