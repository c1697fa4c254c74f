/*
 * Builds the import summary sentence from the number of events in the backup and its export date,
 * formatted without a time.
 */
#include "Kelvo/Views/List/ImportPreview.hpp"

#include "Kelvo/Services/Shell/AppTimeZone.hpp"

namespace kelvo {

QString ImportPreview::summary(const UserDefaults& defaults) const {
    const DateFormatStyle style =
        AppTimeZone::dateStyle(DateFormatStyle::DateStyle::abbreviated, DateFormatStyle::TimeStyle::omitted, defaults);
    return ListTexts::importSummary(file.events.size(), QString::fromStdString(style.format(file.exportedAt)));
}

}  // namespace kelvo
