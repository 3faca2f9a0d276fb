/*
 * Turns audio files into mono float samples, and samples into MP3 bytes, through libsndfile.
 * sndfile() loads and binds libsndfile once per process, and each entry point that needs the
 * library fetches it first, so a missing library shows up as AudioError on first use. Encoding
 * goes through memory_io's callbacks into a MemoryFile, so the MP3 exists only as bytes until the
 * caller writes them. SndFile closes a handle on every early throw, and the last three functions
 * work on plain vectors without the library.
 */
#include "platform/audio/audio_samples.h"

#include <sndfile.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/shared_library.h"

namespace audio {

namespace {

// libsndfile, opened on first use (the program does not load it at start).
struct Sndfile {
    decltype(&::sf_open) open = nullptr;
    decltype(&::sf_open_virtual) open_virtual = nullptr;
    decltype(&::sf_close) close = nullptr;
    decltype(&::sf_strerror) strerror = nullptr;
    decltype(&::sf_error) error = nullptr;
    decltype(&::sf_readf_float) readf_float = nullptr;
    decltype(&::sf_writef_float) writef_float = nullptr;
};
static_assert(std::is_trivially_destructible_v<Sndfile>);  // nothing to destroy: kept as it is at exit()

// Throws AudioError when the library cannot be loaded.
const Sndfile& sndfile() {
    static Sndfile api;
    // Only the first caller runs the loading. The failure text it leaves is seen by every later
    // call, so each one throws the same AudioError instead of retrying. The string and the library
    // object are never freed, so the bound pointers stay valid to the process's end.
    static auto& failure = *new QString;
    static std::once_flag once;
    std::call_once(once, [] {
        static auto& lib = *new SharedLibrary();
        // The && chain stops at the first symbol that fails. api may then be partly filled, but it
        // is never returned, because failure is no longer empty.
        const bool ok = lib.open({"libsndfile.so.1", "libsndfile.so"}) && lib.bind(api.open, "sf_open") &&
                        lib.bind(api.open_virtual, "sf_open_virtual") &&
                        lib.bind(api.close, "sf_close") && lib.bind(api.strerror, "sf_strerror") &&
                        lib.bind(api.error, "sf_error") && lib.bind(api.readf_float, "sf_readf_float") &&
                        lib.bind(api.writef_float, "sf_writef_float");
        if (!ok) failure = lib.error();
    });
    if (!failure.isEmpty()) throw AudioError((QStringLiteral("오디오 라이브러리(libsndfile)를 불러올 수 없습니다: ") + failure).toStdString());
    return api;
}

struct SndCloser {
    void operator()(SNDFILE* f) const {
        if (f) sndfile().close(f);
    }
};
using SndFile = std::unique_ptr<SNDFILE, SndCloser>;

// With a null handle libsndfile reports the error of the last failed open, which is how the open
// failures below get a reason.
QString sf_message(SNDFILE* f) { return QString::fromUtf8(sndfile().strerror(f)); }

// A file in memory for libsndfile's virtual I/O: the encoder writes, seeks back to fill in
// its header at the close and may read; nothing reaches a disk here.
struct MemoryFile {
    std::vector<char> bytes;
    sf_count_t pos = 0;
    bool failed = false;  // a write found no memory
};

MemoryFile& memory_of(void* user) { return *static_cast<MemoryFile*>(user); }

SF_VIRTUAL_IO memory_io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) -> sf_count_t { return static_cast<sf_count_t>(memory_of(u).bytes.size()); };
    io.seek = [](sf_count_t offset, int whence, void* u) -> sf_count_t {
        MemoryFile& m = memory_of(u);
        // Any whence other than SEEK_CUR or SEEK_END counts from 0. A seek before the start fails
        // with -1; a seek past the end is allowed, and the next write fills the gap.
        const sf_count_t base = whence == SEEK_CUR ? m.pos : whence == SEEK_END ? static_cast<sf_count_t>(m.bytes.size()) : 0;
        if (base + offset < 0) return -1;
        m.pos = base + offset;
        return m.pos;
    };
    io.read = [](void* ptr, sf_count_t count, void* u) -> sf_count_t {
        MemoryFile& m = memory_of(u);
        const sf_count_t size = static_cast<sf_count_t>(m.bytes.size());
        // Reads what lies between pos and the end, never a negative count: pos 120 in 100 bytes
        // gives 0, and pos 90 with count 50 gives 10.
        const sf_count_t n = std::clamp<sf_count_t>(size - m.pos, 0, std::max<sf_count_t>(count, 0));
        if (n > 0) std::memcpy(ptr, m.bytes.data() + m.pos, static_cast<size_t>(n));
        m.pos += n;
        return n;
    };
    io.write = [](const void* ptr, sf_count_t count, void* u) -> sf_count_t {
        MemoryFile& m = memory_of(u);
        if (count <= 0) return 0;
        try {
            const size_t end = static_cast<size_t>(m.pos + count);
            if (end > m.bytes.size()) m.bytes.resize(end);  // a gap after a seek past the end reads as zeros
        } catch (const std::exception&) {  // out of memory
            // Returning 0 tells the encoder the write failed. The flag is checked again after the
            // close, so a short write is never handed back as an MP3.
            m.failed = true;
            return 0;
        }
        std::memcpy(m.bytes.data() + m.pos, ptr, static_cast<size_t>(count));
        m.pos += count;
        return count;
    };
    io.tell = [](void* u) -> sf_count_t { return memory_of(u).pos; };
    return io;
}

}  // namespace

Samples decode_file(const QString& path) {
    const Sndfile& sf = sndfile();
    SF_INFO info{};
    SndFile f(sf.open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!f) throw AudioError((QStringLiteral("오디오 파일을 읽을 수 없습니다: ") + path + QStringLiteral(": ") + sf_message(nullptr)).toStdString());
    if (info.channels < 1 || info.samplerate <= 0)
        throw AudioError((QStringLiteral("오디오 파일이 아닙니다: ") + path).toStdString());
    Samples out;
    out.rate = info.samplerate;
    const int channels = info.channels;
    std::vector<float> block(static_cast<size_t>(4096) * channels);
    for (;;) {
        const sf_count_t n = sf.readf_float(f.get(), block.data(), 4096);
        if (n <= 0) break;
        for (sf_count_t i = 0; i < n; ++i) {
            float sum = 0;
            // Each frame's channels are averaged: a stereo frame (0.5, -0.1) gives 0.2.
            for (int c = 0; c < channels; ++c) sum += block[static_cast<size_t>(i * channels + c)];
            out.data.push_back(sum / static_cast<float>(channels));
        }
    }
    // readf_float gives 0 both at the end of the file and on an error, so the error state decides
    // whether the loop ended by failure.
    if (sf.error(f.get()) != SF_ERR_NO_ERROR)
        throw AudioError((QStringLiteral("오디오를 읽어 낼 수 없습니다: ") + path + QStringLiteral(": ") + sf_message(f.get())).toStdString());
    return out;
}

QByteArray encode_mp3(const std::vector<float>& samples, int rate) {
    if (rate <= 0) throw AudioError("샘플링 주파수가 없어 오디오를 만들 수 없습니다");
    const Sndfile& sf = sndfile();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    MemoryFile memory;
    SF_VIRTUAL_IO io = memory_io();
    SndFile f(sf.open_virtual(&io, SFM_WRITE, &info, &memory));
    if (!f) throw AudioError((QStringLiteral("MP3로 바꿀 수 없습니다: ") + sf_message(nullptr)).toStdString());
    size_t done = 0;
    while (done < samples.size()) {
        // The file is mono, so a frame is one sample. Example: 150000 samples are written as
        // 65536, 65536 and 18928.
        const sf_count_t chunk = static_cast<sf_count_t>(std::min<size_t>(samples.size() - done, 65536));
        if (sf.writef_float(f.get(), samples.data() + done, chunk) != chunk)
            throw AudioError((QStringLiteral("MP3로 바꿀 수 없습니다: ") + sf_message(f.get())).toStdString());
        done += static_cast<size_t>(chunk);
    }
    // The handle leaves the guard so that the close's result can be checked and the guard cannot
    // close it again. The encoder's last writes happen in the close, so failed is only final after
    // it.
    SNDFILE* raw = f.release();
    if (sf.close(raw) != 0 || memory.failed) throw AudioError("MP3로 바꿀 수 없습니다");
    return QByteArray(memory.bytes.data(), static_cast<qsizetype>(memory.bytes.size()));
}

std::vector<float> create_silence(double seconds, int rate) {
    // Example: 0.5 s at 24000 gives 12000 zeros, and 1.00004 s gives 24000 after rounding down. A
    // negative or NaN product gives an empty vector, since n > 0 is false.
    const double n = std::floor(seconds * rate);
    return std::vector<float>(n > 0 ? static_cast<size_t>(n) : 0, 0.0f);
}

void normalize_volume(std::vector<float>& samples) {
    if (samples.empty()) return;
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
    // Written as !(rms > 0) so that a NaN rms returns here as well as all-zero input.
    if (!(rms > 0)) return;
    // Example: an rms of 0.05 gives a gain of 2. If a sample then reaches 1.6, every sample is
    // divided by 1.6, so the peak is 1.0 and the rms ends below the target.
    const double gain = kTargetRms / rms;
    double peak = 0;
    for (float& s : samples) {
        s = static_cast<float>(s * gain);
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
    }
    if (peak > 1.0)
        for (float& s : samples) s = static_cast<float>(s / peak);
}

std::vector<float> trim_silence(const std::vector<float>& samples, float threshold, int frame_length) {
    if (samples.empty()) return {};
    const auto loud = [threshold](float s) { return std::fabs(s) > threshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end())
        return std::vector<float>(samples.begin(),
                                  samples.begin() + std::min<ptrdiff_t>(frame_length, static_cast<ptrdiff_t>(samples.size())));
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    const ptrdiff_t margin = frame_length / 2;
    const ptrdiff_t size = static_cast<ptrdiff_t>(samples.size());
    // Example: frame_length 2048 (margin 1024) on 10000 samples whose loud ones span indices
    // 3000..7000 gives start 1976 and exclusive end 8024, so 6048 samples are kept. Near either
    // edge the range is clamped to 0 and size.
    const ptrdiff_t start = std::max<ptrdiff_t>(0, (first - samples.begin()) - margin);
    const ptrdiff_t last_index = size - 1 - (last - samples.rbegin());
    const ptrdiff_t end = std::min<ptrdiff_t>(size, last_index + margin);
    return std::vector<float>(samples.begin() + start, samples.begin() + end);
}

}  // namespace audio
