/*
 * Parses Steam's binary key-value data into a TKeyValue tree with a reader that only moves
 * forward. ParseBinaryKeyValues checks the start offset and builds a BinaryReader. Its ReadTop
 * reads the top-level fields into an unnamed section. ReadFields and ReadValue call each other for
 * nested sections, and each field is a type byte, a key from Key and a value read by type. Each
 * read first checks the bytes that remain and raises EReadError with the current offset when they
 * run short, so a bad record is rejected instead of being read past its end.
 */
#include "launchers/steam/BinaryKeyValues.h"

#include "util/Bytes.h"
#include "util/Exceptions.h"

#include <cstring>

namespace pictavo::steam {

namespace {

class BinaryReader {
public:
    BinaryReader(const uint8_t* bytes, size_t size, size_t begin,
                 const std::vector<std::string_view>* keyTable)
        : FBytes(bytes), FSize(size), FPos(begin), FKeys(keyTable) {}

    // The top level may end at the end of the bytes without an end byte; End and `stop` are then
    // both the size.
    TKeyValue ReadTop(size_t* stop) {
        TKeyValue root;
        root.Type = TKeyValueType::Section;
        ReadFields(root, 0);
        root.End = FPos;
        // Steps past an end byte only when one is there.
        if (FPos < FSize)
            ++FPos; // past the end byte
        if (stop != nullptr)
            *stop = FPos;
        return root;
    }

private:
    [[noreturn]] void Fail(const char* what) const {
        throw EReadError(Format("%s at offset %zu", what, FPos));
    }

    // Fails unless `count` bytes from the position fit within the data, as RangeFits judges.
    void Need(size_t count) const {
        if (!RangeFits(FPos, count, FSize))
            Fail("Data cut off");
    }

    // A NUL-terminated string at the position; `begin` gets its first byte's offset.
    std::string CString(size_t& begin) {
        begin = FPos;
        // With no bytes left there is no string, so it counts as unterminated.
        const void* nul = FPos < FSize ? std::memchr(FBytes + FPos, 0, FSize - FPos) : nullptr;
        if (nul == nullptr)
            Fail("Unterminated string");
        const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(nul) - FBytes);
        std::string text(reinterpret_cast<const char*>(FBytes + FPos), end - FPos);
        // The position moves past the NUL, and the returned text leaves it out.
        FPos = end + 1;
        return text;
    }

    // Without a key table the key is inline NUL-terminated text; with one, the key is a 4-byte
    // index that is checked against the table's size before use.
    std::string Key() {
        if (FKeys == nullptr) {
            size_t begin = 0;
            return CString(begin);
        }
        Need(4);
        const uint32_t index = LoadU32(FBytes + FPos);
        if (index >= FKeys->size())
            Fail("Key index outside the string table");
        FPos += 4;
        // The view is copied into a std::string, so the field does not depend on the table's
        // storage.
        return std::string((*FKeys)[index]);
    }

    // Skips a UTF-16 string up to and with its NUL character.
    void SkipWideString() {
        for (;;) {
            Need(2);
            const uint16_t unit = LoadU16(FBytes + FPos);
            FPos += 2;
            if (unit == 0)
                return;
        }
    }

    void ReadValue(TKeyValue& field, int depth) {
        switch (field.Type) {
        case TKeyValueType::Section:
            // depth counts the enclosing sections; the reader fails before recursing once depth +
            // 1 reaches MaxKeyValueDepth, which bounds the recursion however deep the input nests.
            if (depth + 1 >= MaxKeyValueDepth)
                Fail("Sections nested too deep");
            ReadFields(field, depth + 1);
            field.End = FPos;
            // ReadFields fails at depth > 0 unless it stops on an end byte, so End records that
            // byte's offset and the increment moves past it.
            ++FPos;
            return;
        case TKeyValueType::String:
            field.Value = CString(field.ValueOffset);
            // ValueEnd is the NUL's offset, one past the text's last byte.
            field.ValueEnd = FPos - 1;
            return;
        case TKeyValueType::Int32:
        // Pointer and colour values are stored as signed 32-bit decimal text, as Int32 values are.
        case TKeyValueType::Pointer:
        case TKeyValueType::Color:
            Need(4);
            field.Value = std::to_string(LoadI32(FBytes + FPos));
            FPos += 4;
            return;
        case TKeyValueType::Float32:
            Need(4);
            // A float's four bytes are skipped, and its Value stays empty.
            FPos += 4;
            return;
        case TKeyValueType::WideString:
            // Wide strings are stepped over, and their text is not kept.
            SkipWideString();
            return;
        case TKeyValueType::UInt64:
            Need(8);
            field.Value = std::to_string(LoadU64(FBytes + FPos));
            FPos += 8;
            return;
        case TKeyValueType::Int64:
            Need(8);
            // Int64 reuses the unsigned load and reinterprets it as signed, so eight 0xFF bytes
            // give "-1".
            field.Value = std::to_string(static_cast<int64_t>(LoadU64(FBytes + FPos)));
            FPos += 8;
            return;
        default:
            Fail("Unknown field type");
        }
    }

    // Type bytes 0x00 to 0x07 and 0x0A carry values; both end bytes are handled before this check
    // is reached.
    static bool IsKnownType(uint8_t type) { return type <= 0x07 || type == 0x0A; }

    // Reads fields up to the section's end byte, leaving the position on it; at the top
    // level the end of the bytes ends the fields too.
    void ReadFields(TKeyValue& section, int depth) {
        for (;;) {
            // Reaching the end of the data is allowed only at the top level; a nested section must
            // close with an end byte.
            if (FPos == FSize) {
                if (depth > 0)
                    Fail("Section cut off");
                return;
            }
            const uint8_t type = FBytes[FPos];
            if (type == static_cast<uint8_t>(TKeyValueType::End) ||
                type == static_cast<uint8_t>(TKeyValueType::EndAlternate))
                return;
            if (!IsKnownType(type))
                Fail("Unknown field type");
            ++FPos;
            TKeyValue field;
            field.Type = static_cast<TKeyValueType>(type);
            // The key is read before the value, following the layout type, key, value.
            field.Key = Key();
            ReadValue(field, depth);
            section.Children.push_back(std::move(field));
        }
    }

    const uint8_t* FBytes;
    size_t FSize;
    size_t FPos;
    const std::vector<std::string_view>* FKeys;
};

} // namespace

TKeyValue ParseBinaryKeyValues(const uint8_t* bytes, size_t size, size_t begin,
                               const std::vector<std::string_view>* keyTable, size_t* stop) {
    // A start past the end is rejected, while a start equal to size parses as an empty top level.
    if (begin > size)
        throw EReadError("Data cut off");
    return BinaryReader(bytes, size, begin, keyTable).ReadTop(stop);
}

} // namespace pictavo::steam
