#include "KelvoPlatform/FolderCloud/ImportBatch.hpp"

#include <algorithm>
#include <tuple>

#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoPlatform/FolderCloud/CloudAssetStore.hpp"
#include "KelvoPlatform/FolderCloud/CloudRecordCoding.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogFolder.hpp"

namespace kelvo {
namespace {

const EntityDescription* entityOf(const ImportBatch::Request& request, const std::string& type) {
    const auto found = request.entities.find(type);
    return found == request.entities.end() ? nullptr : found->second;
}

// How many of a computer's new lines may be applied: those before the first export batch that
// names an asset not arrived yet (added to `awaited`), or that a line not readable yet may cut.
std::size_t linesBeforeAwaitedAssets(const ImportBatch::Request& request, const CloudAssetStore& assets,
                                     const std::vector<DeviceLogReader::Line>& lines, bool endsWaiting,
                                     std::set<std::string>& awaited) {
    // One export writes its lines with one time; such a batch is taken whole or waits whole, so a
    // day never arrives without the image or the history saved with it. A waiting batch holds every
    // line after it, and a line not readable yet may belong to the batch before it.
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = start + 1;
        while (end < lines.size() && lines[end].entry.time == lines[start].entry.time) ++end;
        if (end == lines.size() && endsWaiting) return start;
        bool waits = false;
        for (std::size_t index = start; index < end; ++index) {
            const ChangeLogEntry& entry = lines[index].entry;
            const EntityDescription* entity = entityOf(request, entry.type);
            if (!entity || entry.op != ChangeLogEntry::Operation::save) continue;
            for (std::string& hash : CloudRecordCoding::awaitedAssets(*entity, entry.fields, assets)) {
                awaited.insert(std::move(hash));
                waits = true;
            }
        }
        if (waits) return start;
        start = end;
    }
    return lines.size();
}

}  // namespace

ImportBatch ImportBatch::read(const Request& request) {
    ImportBatch batch;
    const ConfinedPath database = request.configuration.openRoot() / request.databasePath;
    const CloudAssetStore assets(database / "assets");
    std::size_t room = request.maxLines;
    for (const auto& [device, token] : request.tokens) {
        batch.tokens[device] = token;
        const auto known = request.places.find(device);
        if (known != request.places.end()) batch.places[device] = known->second;
        if (room == 0) {
            batch.more = true;
            continue;
        }
        const DeviceLogFolder folder(database / "devices" / device);
        DeviceLogReader::Reading reading =
            DeviceLogReader::read(folder, token, known == request.places.end() ? DeviceLogPlace{} : known->second, room);
        if (reading.error) batch.failures.push_back(device);
        batch.links.insert(reading.links.begin(), reading.links.end());
        for (std::size_t index = 0; index < reading.refusedLines; ++index) batch.failures.push_back(device);
        if (reading.waiting) batch.awaited.insert(folder.path().shown().string());
        // A full batch may end inside an export batch, which then waits for the next one, unless it
        // is the whole batch: an export larger than a batch goes in a batch at a time.
        const bool endsWaiting = reading.waiting || reading.batchFull;
        std::size_t taken = linesBeforeAwaitedAssets(request, assets, reading.lines, endsWaiting, batch.awaited);
        if (taken == 0 && reading.batchFull && !reading.waiting) {
            taken = linesBeforeAwaitedAssets(request, assets, reading.lines, false, batch.awaited);
        }
        if (reading.batchFull) batch.more = true;
        // The computer's place moves only over lines applied or refused for good.
        if (taken < reading.lines.size()) {
            batch.tokens[device] = std::max(token, reading.lines[taken].entry.seq - 1);
            batch.places[device] = reading.lines[taken].place;
        } else {
            batch.tokens[device] = std::max(token, reading.lastSeq);
            batch.places[device] = reading.end;
        }
        room -= std::min(room, reading.lines.size());
        for (std::size_t index = 0; index < taken; ++index) {
            const EntityDescription* entity = entityOf(request, reading.lines[index].entry.type);
            Line line{device, std::move(reading.lines[index].entry), entity, {}};
            if (line.entity && line.entry.op == ChangeLogEntry::Operation::save) {
                line.values = CloudRecordCoding::decode(*line.entity, line.entry.fields, assets);
            }
            batch.lines.push_back(std::move(line));
        }
    }
    for (const std::string& file : batch.awaited) {
        if (const auto link = assets.linkInPlaceOf(file)) batch.links.insert(*link);
    }
    std::sort(batch.lines.begin(), batch.lines.end(), [](const Line& left, const Line& right) {
        return std::tie(left.entry.time, left.device, left.entry.seq) < std::tie(right.entry.time, right.device, right.entry.seq);
    });
    return batch;
}

}  // namespace kelvo
