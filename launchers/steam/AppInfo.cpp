/*
 * Reads Steam's appinfo.vdf cache into a map from app IDs to each app's name, icon and OS list.
 * ReadAppInfo checks that the magic is for version 27, 28 or 29. In version 29 it first loads the
 * key table near the end of the file. It then steps through the records by their declared sizes,
 * up to the table or to the end of the file. Each wanted record is read whole and given to
 * AppOfRecord, which parses the key-values after the fixed header and picks fields from the common
 * section. A damaged record is noted in Damage and skipped, while a record that runs past the end
 * stops the loop.
 */
#include "launchers/steam/AppInfo.h"

#include "launchers/steam/BinaryKeyValues.h"
#include "util/Bytes.h"
#include "util/Exceptions.h"

#include <cstring>
#include <string_view>

namespace pictavo::steam {

namespace {

constexpr uint32_t MagicBase = 0x07564400;

// The fields of a record before its key-values, after appid and size.
size_t RecordHeaderSize(int version) {
    // appid and size are not counted here. Info state, last updated, token, SHA-1 and change
    // number take 40 bytes, and v28 and later add a second 20-byte SHA-1, so the header is 40
    // bytes in v27 and 60 in v28 and v29.
    return 4 + 4 + 8 + 20 + 4 + (version >= 28 ? 20 : 0);
}

// Seeks before reading, so each call leaves the stream 4 bytes past `offset`; the callers rely on
// this to read the key table's strings and a record's body right after the value read here.
uint32_t ReadU32At(Stream& stream, int64_t offset) {
    uint8_t bytes[4];
    stream.SetPosition(offset);
    stream.ReadBuffer(bytes, sizeof bytes);
    return LoadU32(bytes);
}

// The v29 key table: the strings, held in `storage` and seen through views.
std::vector<std::string_view> ReadKeyTable(Stream& stream, int64_t offset, int64_t fileSize,
                                           std::vector<uint8_t>& storage) {
    // The table cannot start inside the 16-byte header and needs room for its 4-byte count; a
    // negative offset is rejected by the first test.
    if (offset < 16 || offset > fileSize - 4)
        throw EReadError("appinfo.vdf: key table outside the file");
    const uint32_t count = ReadU32At(stream, offset);
    // Everything from after the count to the end of the file is taken as string data; the returned
    // views point into `storage`, so it must outlive them.
    storage.resize(static_cast<size_t>(fileSize - offset - 4));
    stream.ReadBuffer(storage.data(), storage.size());
    // Every string takes at least its NUL, so the count is bounded by the bytes.
    if (count > storage.size())
        throw EReadError("appinfo.vdf: key table count larger than the file");
    std::vector<std::string_view> keys;
    keys.reserve(count);
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // A string with no NUL before the end of the data raises an error.
        const void* nul = std::memchr(storage.data() + pos, 0, storage.size() - pos);
        if (nul == nullptr)
            throw EReadError("appinfo.vdf: key table cut off");
        const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(nul) - storage.data());
        keys.emplace_back(reinterpret_cast<const char*>(storage.data() + pos), end - pos);
        pos = end + 1;
    }
    return keys;
}

TAppInfo AppOfRecord(uint32_t appId, const std::vector<uint8_t>& record, size_t begin,
                     const std::vector<std::string_view>* keys) {
    // `begin` skips the fixed record header, so the key-values start right after it.
    const TKeyValue root = ParseBinaryKeyValues(record.data(), record.size(), begin, keys);
    const TKeyValue* appInfo = root.FindSection("appinfo");
    // The common section is looked for under a top-level appinfo section, or at the root when
    // there is no appinfo section.
    const TKeyValue* common = (appInfo != nullptr ? *appInfo : root).FindSection("common");
    TAppInfo app;
    app.AppId = appId;
    // Without a common section, the app is still kept, but with only its ID.
    if (common != nullptr) {
        app.Name = common->Text("name");
        app.ClientIcon = common->Text("clienticon");
        app.OsList = common->Text("oslist");
    }
    return app;
}

} // namespace

TAppInfoFile ReadAppInfo(Stream& stream, const std::set<uint32_t>* wanted) {
    const int64_t fileSize = stream.Size();
    if (fileSize < 8)
        throw EReadError("appinfo.vdf: header cut off");
    const uint32_t magic = ReadU32At(stream, 0);
    // magic minus MagicBase is the version, so only the base plus 27, 28 or 29 passes.
    if (magic < MagicBase + 27 || magic > MagicBase + 29)
        throw EReadError(Format("appinfo.vdf: unknown version (magic 0x%08X)", magic));
    TAppInfoFile file;
    file.Version = static_cast<int>(magic - MagicBase);
    // Records end at the key table in v29 and at the end of the file otherwise.
    int64_t recordsEnd = fileSize;
    int64_t position = 8;
    std::vector<uint8_t> keyStorage;
    std::vector<std::string_view> keys;
    if (file.Version >= 29) {
        if (fileSize < 16)
            throw EReadError("appinfo.vdf: header cut off");
        uint8_t offsetBytes[8];
        stream.SetPosition(8);
        stream.ReadBuffer(offsetBytes, sizeof offsetBytes);
        // The offset is read as unsigned and then cast; ReadKeyTable rejects any value outside the
        // file, including one that became negative.
        const int64_t tableOffset = static_cast<int64_t>(LoadU64(offsetBytes));
        keys = ReadKeyTable(stream, tableOffset, fileSize, keyStorage);
        recordsEnd = tableOffset;
        position = 16;
    }
    const size_t headerSize = RecordHeaderSize(file.Version);
    std::vector<uint8_t> record;
    for (;;) {
        // The records must end with an app ID of 0, so running out of bytes first is recorded as
        // damage.
        if (recordsEnd - position < 4) {
            file.Damage.push_back("appinfo.vdf: records cut off");
            break;
        }
        const uint32_t appId = ReadU32At(stream, position);
        if (appId == 0)
            break;
        if (recordsEnd - position < 8) {
            file.Damage.push_back("appinfo.vdf: records cut off");
            break;
        }
        const uint32_t size = ReadU32At(stream, position + 4);
        // A record at offset 16 with size 100 ends at 124, where the next app ID starts.
        const int64_t next = position + 8 + static_cast<int64_t>(size);
        if (next > recordsEnd) {
            file.Damage.push_back(Format("appinfo.vdf: app %u leaves the file", appId));
            break;
        }
        // Unwanted records are never read; the next ReadU32At moves the stream to the following
        // record.
        if ((wanted == nullptr || wanted->count(appId) != 0) && size >= headerSize) {
            record.resize(size);
            stream.ReadBuffer(record.data(), size);
            try {
                file.Apps[appId] =
                    AppOfRecord(appId, record, headerSize, file.Version >= 29 ? &keys : nullptr);
            } catch (const EReadError& error) {
                file.Damage.push_back(Format("appinfo.vdf: app %u: %s", appId, error.what()));
            }
        } else if (size < headerSize) {
            file.Damage.push_back(Format("appinfo.vdf: app %u: record too short", appId));
        }
        position = next;
    }
    return file;
}

bool OsListHasLinux(const std::string& osList) {
    size_t pos = 0;
    // `<=` lets the item after the last comma be checked; an empty list checks one empty item.
    // Items are trimmed of spaces and compared with SameKey.
    while (pos <= osList.size()) {
        size_t comma = osList.find(',', pos);
        if (comma == std::string::npos)
            comma = osList.size();
        std::string_view item(osList.data() + pos, comma - pos);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (SameKey(item, "linux"))
            return true;
        // pos moves past the comma; after the last item it becomes size + 1, which ends the loop.
        pos = comma + 1;
    }
    return false;
}

} // namespace pictavo::steam
