// Audio as samples: decoding an audio file (MP3 and whatever else libsndfile reads) to mono
// 32-bit float samples with its rate, encoding samples as the bytes of an MP3 file, and the
// three sample operations the joined speech files need (silence, loudness, trimming).
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

namespace audio {

class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Samples {
    std::vector<float> data;  // mono, -1.0 .. 1.0
    int rate = 0;             // samples per second

    double seconds() const { return rate > 0 ? static_cast<double>(data.size()) / rate : 0.0; }
};

// The file's samples, channels averaged to mono. Throws AudioError.
Samples decode_file(const QString& path);

// The samples as the bytes of an MPEG-1/2 Layer III file at that rate, encoded in memory;
// the caller writes them (a file of the teacher's goes through atomic_file::write, so a
// failed write never costs the file it was to replace). Throws AudioError.
QByteArray encode_mp3(const std::vector<float>& samples, int rate);

inline constexpr int kDefaultSilenceRate = 24000;
inline constexpr float kTargetRms = 0.1f;
inline constexpr float kSilenceThreshold = 0.01f;
inline constexpr int kTrimFrameLength = 2048;

// duration × rate zero samples (rounded down).
std::vector<float> create_silence(double seconds, int rate = kDefaultSilenceRate);

// Scales the samples to a root mean square of 0.1, then down to a peak of 1.0 when the
// scaling pushed one above it. All-zero samples stay as they are.
void normalize_volume(std::vector<float>& samples);

// Keeps the speech (|sample| > threshold) with half a frame of margin on each side; input
// without speech keeps its first frame_length samples.
std::vector<float> trim_silence(const std::vector<float>& samples, float threshold = kSilenceThreshold,
                                int frame_length = kTrimFrameLength);

}  // namespace audio
