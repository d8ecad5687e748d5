/*
 * Keeps the newest status readings and events in a fixed ring of slots, so that one writing thread
 * never waits on readers. Add puts reading n into slot n modulo kReadingCapacity. It marks the
 * slot with an odd sequence while it writes, then with 2n + 2 once the reading is whole, and only
 * then raises the added count. Snapshot takes that count, walks back over at most the last
 * kReadingCapacity readings, and keeps a slot only when its sequence is 2n + 2 both before and
 * after the fields are read.
 */
#include "state/Readings.h"

#include <chrono>
#include <cstring>

ReadingStore StatusReadings;

namespace {
// The double's bytes are copied into an integer so it fits a lock-free atomic; FromBits gives back
// the same bits.
std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double FromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
}  // namespace

ReadingStore::ReadingStore() : ring(kReadingCapacity) {}

void ReadingStore::Add(const Reading& reading) {
    // Relaxed is enough because only the one adding thread ever stores added.
    const std::uint64_t n = added.load(std::memory_order_relaxed);
    // Wraps: with capacity 65536, reading 65537 goes into slot 1 and displaces reading 1.
    Slot& slot = ring[n % kReadingCapacity];
    // Each field is released: a reader that sees any of them sees the odd sequence too.
    slot.sequence.store(2 * n + 1, std::memory_order_relaxed);
    slot.timeMs.store(reading.timeMs, std::memory_order_release);
    slot.valueBits.store(Bits(reading.value), std::memory_order_release);
    // The parameter is shifted by one so that -1 packs as 0, and kind takes the top 8 bits; a
    // Written reading of parameter 5 packs as (3 << 24) | 6.
    const auto parameter = static_cast<std::uint32_t>(reading.parameter + 1) & 0xFFFFFFu;
    slot.kindAndParameter.store(static_cast<std::uint32_t>(reading.kind) << 24 | parameter,
                                std::memory_order_release);
    // 2n + 2 ties the slot to reading n, so a reader looking for another reading in this slot
    // rejects it.
    slot.sequence.store(2 * n + 2, std::memory_order_release);
    // Published after the slot is whole, so a Snapshot that acquires this count finds every slot
    // below it finished, unless overwritten since.
    added.store(n + 1, std::memory_order_release);
}

std::vector<Reading> ReadingStore::Snapshot() const {
    const std::uint64_t end = added.load(std::memory_order_acquire);
    // With end 70000, begin is 4464: only the last 65536 readings can still be in the ring.
    const std::uint64_t begin = end > kReadingCapacity ? end - kReadingCapacity : 0;
    std::vector<Reading> out;
    out.reserve(static_cast<std::size_t>(end - begin));
    for (std::uint64_t n = begin; n < end; ++n) {
        const Slot& slot = ring[n % kReadingCapacity];
        if (slot.sequence.load(std::memory_order_acquire) != 2 * n + 2) continue;
        Reading r;
        // Acquired, so that the second look at the sequence comes after them.
        r.timeMs = slot.timeMs.load(std::memory_order_acquire);
        r.value = FromBits(slot.valueBits.load(std::memory_order_acquire));
        const std::uint32_t packed = slot.kindAndParameter.load(std::memory_order_acquire);
        r.kind = static_cast<ReadingKind>(packed >> 24);
        // The -1 undoes the shift made by Add.
        r.parameter = static_cast<int>(packed & 0xFFFFFFu) - 1;
        // Overwritten while it was read: it has given way to a newer one.
        if (slot.sequence.load(std::memory_order_relaxed) != 2 * n + 2) continue;
        out.push_back(r);
    }
    return out;
}

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
