#pragma once

// The marker matcher of a scan: finds the five markers the scanners look for in one block of the
// document. It knows the markers and nothing of what they mean; a marker is reported in the block
// in which its last byte arrives, so that one that straddles two reads is reported once, whole.
// Internal to the analysis (ScanSession.cpp and the pieces it glues).

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace FileInfo::scanning {

enum Marker { Epsf, PsAdobe, Ai8, Creator, Tool, MarkerCount };
inline constexpr const char* kMarkerText[MarkerCount] = {
    "EPSF-", "%!PS-Adobe-", "%%AI8_CreatorVersion:", "%%Creator:", "<xmp:CreatorTool>"};
inline constexpr int kMarkerLength[MarkerCount] = {5, 11, 21, 10, 17};
// The longest marker less one: what a block keeps of the one before.
inline constexpr int kCarry = 20;
// Zero bytes after a block's data, so that the probes may look past its end.
inline constexpr int kPadding = 64;

inline QByteArrayView markerView(Marker m)
{
    return QByteArrayView(kMarkerText[m], kMarkerLength[m]);
}

// Bytes of the document in memory: data[0] is the document's byte at base; the bytes from fresh on
// were read for this block, the ones before it are the carry from the block before. kPadding zero
// bytes follow data[length - 1].
struct Block {
    const char* data = nullptr;
    qint64 base = 0;
    qint64 length = 0;
    qint64 fresh = 0;
    qint64 end() const { return base + length; }
};

namespace detail {

// Candidate search: every position whose first byte and last byte fit one of the markers. Plain
// vector code that the compiler maps to the machine's SIMD unit; the candidates are checked after.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Mask16 = signed char __attribute__((vector_size(16)));

struct Probe {
    unsigned char first;
    unsigned char last;
    int lastOffset;
};

template <int N, typename Check>
void findCandidates(const char* data, qint64 length, const Probe* probes, Check&& check)
{
    Bytes16 firsts[N];
    Bytes16 lasts[N];
    for (int k = 0; k < N; ++k) {
        for (int j = 0; j < 16; ++j) {
            firsts[k][j] = probes[k].first;
            lasts[k][j] = probes[k].last;
        }
    }
    for (qint64 i = 0; i < length; i += 16) {
        Bytes16 block;
        std::memcpy(&block, data + i, 16);
        Mask16 hit = {};
        for (int k = 0; k < N; ++k) {
            Bytes16 tail;
            std::memcpy(&tail, data + i + probes[k].lastOffset, 16);
            hit |= (block == firsts[k]) & (tail == lasts[k]);
        }
        quint64 words[2];
        std::memcpy(words, &hit, 16);
        if ((words[0] | words[1]) == 0)
            continue;
        const qint64 stop = std::min<qint64>(16, length - i);
        for (qint64 j = 0; j < stop; ++j)
            if (hit[j])
                check(i + j);
    }
}

// findCandidates with the count of probes as a constant, so that the compiler unrolls the probes.
template <int N, typename Check>
void dispatch(int count, const char* data, qint64 length, const Probe* probes, Check& check)
{
    if constexpr (N <= MarkerCount) {
        if (count == N)
            findCandidates<N>(data, length, probes, check);
        else
            dispatch<N + 1>(count, data, length, probes, check);
    }
}

} // namespace detail

// Calls found(marker, position) for every occurrence, in document order, of a marker for which
// wanted(marker) is true and whose last byte is among the block's fresh bytes. wanted is asked
// again before each report, since a find may settle a marker; at most one marker is reported at a
// position.
template <typename Wanted, typename Found>
void findMarkers(const Block& block, Wanted&& wanted, Found&& found)
{
    Marker active[MarkerCount];
    detail::Probe probes[MarkerCount];
    int count = 0;
    for (int m = 0; m < MarkerCount; ++m) {
        if (!wanted(Marker(m)))
            continue;
        active[count] = Marker(m);
        probes[count] =
            detail::Probe{uchar(kMarkerText[m][0]), uchar(kMarkerText[m][kMarkerLength[m] - 1]), kMarkerLength[m] - 1};
        ++count;
    }

    const char* data = block.data;
    auto check = [&](qint64 i) {
        for (int k = 0; k < count; ++k) {
            const Marker m = active[k];
            const qint64 len = kMarkerLength[m];
            if (data[i] != kMarkerText[m][0] || i + len > block.length || block.base + i + len <= block.fresh)
                continue;
            if (!wanted(m) || std::memcmp(data + i, kMarkerText[m], size_t(len)) != 0)
                continue;
            found(m, block.base + i);
            return;
        }
    };
    detail::dispatch<1>(count, data, block.length, probes, check);
}

} // namespace FileInfo::scanning
