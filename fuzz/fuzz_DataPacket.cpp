// The strict data packet decoder against Qt's own CBOR parser. Whatever the decoder accepts must
// be one well-formed item to Qt as well and hold the same packet; it may refuse more (indefinite
// lengths, tags), never less. Besides the raw input, a packet built from the input's bytes is
// encoded, damaged at a few places the input chooses and decoded again, so that the checks
// reach deep into well-shaped packets even without a coverage-guided fuzzer. That packet
// written row by row, as the server writes its answers, must give the same bytes.

#include "DataPacket.h"
#include "DataPacketWriter.h"
#include "VariantCbor.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using namespace fleet;
using namespace fleet::rpc;

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

/// The packet a QCborValue tree holds, by the protocol's shape; false for any other shape.
bool ToPacket(const QCborValue& value, DataPacket& out) {
    if (!value.isMap()) return false;
    const QCborMap map = value.toMap();
    if (map.size() != 2 || !map.contains(QStringLiteral("columns")) ||
        !map.contains(QStringLiteral("rows")))
        return false;
    const QCborValue columns = map.value(QStringLiteral("columns"));
    const QCborValue rows = map.value(QStringLiteral("rows"));
    if (!columns.isArray() || !rows.isArray()) return false;
    for (const QCborValue& c : columns.toArray()) {
        if (!c.isMap() || c.toMap().size() != 2) return false;
        const QCborValue name = c.toMap().value(QStringLiteral("name"));
        const QCborValue type = c.toMap().value(QStringLiteral("type"));
        if (!name.isString() || !type.isString()) return false;
        out.columns.push_back({name.toString(), type.toString()});
    }
    for (const QCborValue& r : rows.toArray()) {
        if (!r.isArray()) return false;
        std::vector<Variant>& row = out.rows.emplace_back();
        for (const QCborValue& cell : r.toArray())
            if (!CborToVariant(cell, row.emplace_back())) return false;
    }
    return out.validate().isEmpty();
}

void Check(std::span<const std::uint8_t> input) {
    // An exact copy, so that a sanitizer sees any read past the end.
    const std::vector<std::uint8_t> bytes(input.begin(), input.end());
    DataPacket strict;
    QString error;
    if (!DecodeDataPacket(bytes, strict, &error)) {
        Require(!error.isEmpty());
        return;
    }
    Require(CheckPayload(bytes));
    QCborParserError parsed;
    const QCborValue value = QCborValue::fromCbor(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), &parsed);
    Require(parsed.error == QCborError::NoError);
    DataPacket qt;
    Require(ToPacket(value, qt));
    // Compared through their encoding: a NaN decodes to a value unequal to itself.
    Require(EncodeDataPacket(qt) == EncodeDataPacket(strict));
}

/// Reads the input a byte at a time, zeros past its end.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> input) : input_(input) {}
    unsigned next() { return at_ < input_.size() ? input_[at_++] : 0; }

private:
    std::span<const std::uint8_t> input_;
    std::size_t at_ = 0;
};

DataPacket PacketFrom(Bytes& in) {
    static const char* const kTypes[] = {"integer", "float",    "text", "boolean",
                                         "date",    "datetime", "blob"};
    static const char* const kTexts[] = {"", "京A12345", "车辆管理处", "a\"b", "2026-12-14"};
    DataPacket p;
    const unsigned columns = in.next() % 4;
    for (unsigned c = 0; c < columns; ++c)
        p.columns.push_back(
            {QStringLiteral("列%1").arg(c), QString::fromLatin1(kTypes[in.next() % 7])});
    const unsigned rows = in.next() % 5;
    for (unsigned r = 0; r < rows; ++r) {
        std::vector<Variant>& row = p.rows.emplace_back();
        for (unsigned c = 0; c < columns; ++c) {
            const unsigned pick = in.next();
            switch (pick % 7) {
            case 0:
                row.emplace_back(std::int64_t(pick) * 1000003 - 500000000);
                break;
            case 1:
                row.emplace_back(double(pick) / 7.0);
                break;
            case 2:
                row.emplace_back(std::string(kTexts[pick % 5]));
                break;
            case 3:
                row.emplace_back(pick % 2 == 0);
                break;
            case 4:
                row.emplace_back(ByteArray(pick % 5, std::uint8_t(pick)));
                break;
            case 5:
                row.push_back(Variant::null());
                break;
            default:
                row.emplace_back(std::int64_t(-1) -
                                 std::int64_t(pick) * std::int64_t{0x10000000000});
                break;
            }
        }
    }
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    Check(input);

    Bytes in(input);
    const DataPacket packet = PacketFrom(in);
    const QByteArray encoded = EncodeDataPacket(packet);
    std::vector<std::uint8_t> damaged(encoded.begin(), encoded.end());
    {
        DataPacket back;
        Require(DecodeDataPacket(damaged, back) && EncodeDataPacket(back) == encoded);
    }
    {
        DataPacketWriter written;
        // What goes in front may pass the room kept for it: the rows then move.
        written.start(packet.columns, in.next() % 64);
        const QByteArray before(in.next() % 64, 'x');
        for (const std::vector<Variant>& row : packet.rows) {
            written.beginRow();
            for (const Variant& value : row)
                written.add(value);
            written.endRow();
        }
        Require(written.size() == std::size_t(encoded.size()));
        Require(written.finish(before).joined() == before + encoded);
    }
    const unsigned changes = in.next() % 4;
    for (unsigned i = 0; i < changes && !damaged.empty(); ++i) {
        const std::size_t at = (in.next() << 8 | in.next()) % damaged.size();
        const auto byte = static_cast<std::uint8_t>(in.next());
        switch (in.next() % 4) {
        case 0:
            damaged[at] = byte;
            break;
        case 1:
            damaged.insert(damaged.begin() + std::ptrdiff_t(at), byte);
            break;
        case 2:
            damaged.erase(damaged.begin() + std::ptrdiff_t(at));
            break;
        default:
            damaged.resize(at);
            break;
        }
    }
    Check(damaged);
    return 0;
}
