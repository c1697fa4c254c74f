/*
 * Renders a sync state as the single Chinese line shown to the user, adding the reason, file count
 * or time its kind carries.
 */
#include "Kelvo/Services/Sync/SyncStatusState.hpp"

#include <unicode/locid.h>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"

namespace kelvo {

std::string SyncStatusState::label() const {
    switch (kind_) {
        case Kind::accountUnavailable: return "账号不可用：" + reason_;
        case Kind::exchangeFailure: return "云端交换未完成：" + reason_;
        case Kind::lastExchange: return "最近与云端交换成功：" + shortTime(end_);
        // Reads end_ directly because exchangeEnd() is absent for newDeviceID.
        case Kind::newDeviceID:
            return "另一台电脑曾以此电脑的身份同步（可能复制过主文件夹），已改用新身份并重新上传全部日子：" + shortTime(end_);
        case Kind::waiting: return "正在等待 " + std::to_string(files_) + " 个文件从其他设备同步到此文件夹";
        case Kind::disabled: return "未启用（或当前以本地副本运行）";
        case Kind::checking: return "正在检查 iCloud 账号…";
        case Kind::enabled: return "已启用，等待系统调度数据交换";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::string SyncStatusState::shortTime(Date date) {
    // One zone value goes to both the calendar and the format, so the two cannot disagree about
    // the hour.
    const TimeZone zone = TimeZone::system();
    return DateFormatStyle(DateFormatStyle::DateStyle::omitted, DateFormatStyle::TimeStyle::shortened,
                           icu::Locale::getDefault().getName(), DateEngine::gregorianCalendar(zone), zone)
        .format(date);
}

}  // namespace kelvo
