#include "messages/SysexCodec.h"

#include "messages/Trace.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kGroupData = 7;
constexpr int kGroupPacked = 8;

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;

std::uint64_t word(const uchar* at)
{
    std::uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

bool allSevenBit(const uchar* data, int length)
{
    return firstHighByte(data, length) < 0;
}

// For each collector byte, its seven top bits placed on the group's seven data bytes as they lie
// in a word read from memory (the collector's bit 6 belongs to the first byte).
const std::array<std::uint64_t, 128>& topBitsByCollector()
{
    static const std::array<std::uint64_t, 128> table = [] {
        std::array<std::uint64_t, 128> t{};
        for (int collector = 0; collector < 128; ++collector) {
            uchar bytes[8] = {};
            for (int j = 0; j < kGroupData; ++j)
                bytes[j] = ((collector >> (6 - j)) & 1) ? 0x80 : 0x00;
            std::memcpy(&t[static_cast<size_t>(collector)], bytes, sizeof bytes);
        }
        return t;
    }();
    return table;
}

// Unpacks whole groups; the caller has checked sizes and 7-bit bytes. A word per group: the
// collector is masked off and the top bits are put on, so a data block costs a few hundred
// steps instead of thousands.
std::vector<uchar> unpackGroups(const uchar* packed, int groups)
{
    const auto& topBits = topBitsByCollector();
    std::uint64_t dataBytes = 0;
    {
        uchar mask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        std::memcpy(&dataBytes, mask, sizeof mask);
    }
    const size_t length = static_cast<size_t>(groups) * kGroupData;
    // One spare byte: every group is stored as a whole word, its eighth byte overwritten next.
    std::vector<uchar> data(length + 1);
    uchar* out = data.data();
    for (int g = 0; g < groups; ++g, packed += kGroupPacked, out += kGroupData) {
        const std::uint64_t group = (word(packed) & dataBytes) | topBits[packed[kGroupData] & 0x7F];
        std::memcpy(out, &group, sizeof group);
    }
    data.resize(length);
    return data;
}

bool readGroups(const uchar*& cursor, int& remaining, int count, quint32* value)
{
    if (cursor == nullptr || value == nullptr || remaining < count)
        return false;
    quint32 v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 7) | cursor[i];
    *value = v;
    cursor += count;
    remaining -= count;
    return true;
}

} // namespace

// Eight bytes at a time: a whole data block is checked for every request and reply.
int firstHighByte(const uchar* data, int length)
{
    int i = 0;
    while (length - i >= 8 && (word(data + i) & kHighBits) == 0)
        i += 8;
    for (; i < length; ++i)
        if (data[i] & 0x80)
            return i;
    return -1;
}

int packedSize(int dataLength)
{
    if (dataLength <= 0)
        return 0;
    return (dataLength / kGroupData + (dataLength % kGroupData != 0 ? 1 : 0)) * kGroupPacked;
}

bool pack7(const uchar* data, int length, std::vector<uchar>* out)
{
    if (data == nullptr || out == nullptr || length <= 0)
        return false;
    std::vector<uchar> packed(static_cast<size_t>(packedSize(length)), 0);
    // A group at a time: every data block of an update passes through here.
    uchar* group = packed.data();
    int i = 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A word per group while eight bytes can be read: the low seven bits of its seven bytes
    // stay, and one multiplication gathers their top bits into the collector (the first
    // byte's into bit 6), with no carry between them.
    constexpr std::uint64_t kLowBits = 0x007F7F7F7F7F7F7Full;
    constexpr std::uint64_t kTopBitsDown = 0x0001010101010101ull;
    constexpr std::uint64_t kGather = 0x4020100804020100ull;
    for (; length - i >= 8; i += kGroupData, group += kGroupPacked) {
        const std::uint64_t w = word(data + i);
        const std::uint64_t collector = ((((w >> 7) & kTopBitsDown) * kGather) >> 56) & 0x7F;
        const std::uint64_t result = (w & kLowBits) | (collector << 56);
        std::memcpy(group, &result, sizeof result);
    }
#endif
    for (; i < length; i += kGroupData, group += kGroupPacked) {
        const int n = std::min(kGroupData, length - i);
        uchar collector = 0;
        for (int j = 0; j < n; ++j) {
            const uchar b = data[i + j];
            group[j] = b & 0x7F;
            collector = uchar(collector | ((b >> 7) << (6 - j)));
        }
        group[kGroupData] = collector;
    }
    out->swap(packed);
    return true;
}

bool unpack7(const uchar* packed, int packedLength, std::vector<uchar>* out)
{
    if (packed == nullptr || out == nullptr || packedLength <= 0 || packedLength % kGroupPacked != 0)
        return false;
    if (!allSevenBit(packed, packedLength))
        return false;
    *out = unpackGroups(packed, packedLength / kGroupPacked);
    return true;
}

bool unpack7(const uchar* packed, int packedLength, int dataLength, std::vector<uchar>* out)
{
    if (packed == nullptr || out == nullptr || dataLength <= 0 || packedLength != packedSize(dataLength))
        return false;
    if (!allSevenBit(packed, packedLength))
        return false;
    std::vector<uchar> data = unpackGroups(packed, packedLength / kGroupPacked);
    if (!fitUnpacked(&data, dataLength))
        return false;
    out->swap(data);
    return true;
}

bool fitUnpacked(std::vector<uchar>* data, int dataLength)
{
    if (data == nullptr || dataLength <= 0)
        return false;
    const auto length = static_cast<size_t>(dataLength);
    const size_t groups = (length + kGroupData - 1) / kGroupData;
    if (data->size() != groups * kGroupData)
        return false;
    // A short last group must carry only zeros beyond its data (a zero byte after unpacking is
    // a zero low part and a zero collector bit), so that a packing is unique.
    if (std::any_of(data->begin() + static_cast<std::ptrdiff_t>(length), data->end(), [](uchar b) { return b != 0; }))
        return false;
    data->resize(length);
    return true;
}

bool appendPacked(const uchar* data, int length, std::vector<uchar>& message)
{
    std::vector<uchar> packed;
    if (!pack7(data, length, &packed))
        return false;
    message.insert(message.end(), packed.begin(), packed.end());
    return true;
}

// <value bit 7> <value & 7F>
void append8(quint32 value, std::vector<uchar>& message)
{
    value &= 0xFFu;
    message.push_back(uchar(value >> 7));
    message.push_back(uchar(value & 0x7F));
}

// <bits 15-14> <bits 13-7> <bits 6-0>
void append16(quint32 value, std::vector<uchar>& message)
{
    value &= 0xFFFFu;
    message.push_back(uchar(value >> 14));
    message.push_back(uchar((value >> 7) & 0x7F));
    message.push_back(uchar(value & 0x7F));
}

// <bits 31-28> <27-21> <20-14> <13-7> <6-0>
void append32(quint32 value, std::vector<uchar>& message)
{
    message.push_back(uchar(value >> 28));
    message.push_back(uchar((value >> 21) & 0x7F));
    message.push_back(uchar((value >> 14) & 0x7F));
    message.push_back(uchar((value >> 7) & 0x7F));
    message.push_back(uchar(value & 0x7F));
}

bool read8(const uchar*& cursor, int& remaining, quint8* result)
{
    quint32 v = 0;
    if (result == nullptr || !readGroups(cursor, remaining, 2, &v))
        return false;
    *result = quint8(v);
    return true;
}

bool read16(const uchar*& cursor, int& remaining, quint16* result)
{
    quint32 v = 0;
    if (result == nullptr || !readGroups(cursor, remaining, 3, &v))
        return false;
    *result = quint16(v);
    return true;
}

bool read32(const uchar*& cursor, int& remaining, quint32* result)
{
    quint32 v = 0;
    if (result == nullptr || !readGroups(cursor, remaining, 5, &v))
        return false;
    *result = v;
    return true;
}

uchar checksum7(const uchar* data, int length, int first, int last)
{
    if (data == nullptr || first < 0 || first > last || last >= length)
        return 0;
    // Only the sum modulo 128 counts. Eight bytes at a time, in four 16-bit lanes that take
    // at most 128 words before they could carry into each other.
    unsigned sum = 0;
    int i = first;
    const int end = last + 1;
    while (end - i >= 8) {
        std::uint64_t lanes = 0;
        const int words = std::min((end - i) / 8, 128);
        for (int w = 0; w < words; ++w, i += 8) {
            const std::uint64_t v = word(data + i);
            lanes += (v & kEvenBytes) + ((v >> 8) & kEvenBytes);
        }
        for (int lane = 0; lane < 4; ++lane, lanes >>= 16)
            sum += unsigned(lanes & 0xFFFF);
    }
    for (; i < end; ++i)
        sum += data[i];
    return uchar((0u - sum) & 0x7F);
}

uchar checksum7(const std::vector<uchar>& message, int first, int last)
{
    if (message.size() > static_cast<size_t>(INT_MAX))
        return 0;
    return checksum7(message.data(), int(message.size()), first, last);
}

void traceReceived(const uchar* data, int length)
{
    if (!traceEnabled())
        return; // the hex text of every reply is not worth building for nobody
    static const char digits[] = "0123456789ABCDEF";
    QByteArray line;
    if (data != nullptr && length > 0) {
        line.reserve(length * 3);
        for (int i = 0; i < length; ++i) {
            line.append(digits[data[i] >> 4]);
            line.append(digits[data[i] & 0x0F]);
            line.append(' ');
        }
    }
    qDebug("  RX: %s", line.constData());
}

bool isParameterMessage(const uchar* data, int length)
{
    if (data == nullptr || length < 8)
        return false;
    const uchar kind = data[2] & 0xF0;
    return (kind == 0x10 || kind == 0x30) && data[3] == 0x3E && data[4] == 0x14;
}
