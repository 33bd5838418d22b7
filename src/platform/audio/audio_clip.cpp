/*
 * Turns WAV bytes, raw samples or a length of silence into clips of interleaved 16-bit samples,
 * and keeps loaded clips in a process-wide map. The WAV parser and the silence maker both end in
 * fromSamples, which checks channels and rate and cuts the data to whole frames. load() looks in
 * the map first, then resolves the path, reads the file and parses it. A failure returns null and
 * is not remembered, so the next call tries again.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"

namespace gw {
namespace {

std::map<std::string, std::shared_ptr<const AudioClip>>& cache() {
    static std::map<std::string, std::shared_ptr<const AudioClip>> c;
    return c;
}

// Built byte by byte, so the pointer needs no alignment and the host's byte order does not matter.
// The top byte is widened to unsigned first, because shifting 0x80 or more into bit 31 would not
// fit an int.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromSamples(const std::string& name, std::vector<int16_t> samples, int channels,
                                                  int frequency) {
    // Both values are divisors later, channels_ in frames() and frequency_ in length(), so zero
    // must not get in.
    if (channels < 1 || channels > 8 || frequency < 1 || frequency > 384000) {
        Log::error("Audio clip " + name + ": refused " + std::to_string(channels) + " channels at " +
                   std::to_string(frequency) + " Hz.");
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->name_ = name;
    c->channels_ = channels;
    c->frequency_ = frequency;
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    c->samples_ = std::move(samples);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::createSilent(const std::string& name, float seconds, int frequency, int channels) {
    // NaN compares false with both bounds, so it needs the separate isfinite test.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 600) {
        Log::error("Audio clip " + name + ": refused silent length " + std::to_string(seconds) + " s.");
        return nullptr;
    }
    // Computed in double: 600 s at 44100 Hz is 26,460,000 frames, beyond the range where float
    // holds every integer. Half a second gives 22050.
    const auto frames = static_cast<size_t>(std::llround(static_cast<double>(seconds) * frequency));
    return fromSamples(name, std::vector<int16_t>(frames * static_cast<size_t>(std::max(channels, 1)), 0), channels,
                       frequency);
}

std::shared_ptr<AudioClip> AudioClip::fromWav(const std::vector<uint8_t>& b, const std::string& name) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        Log::error("Audio clip " + name + ": " + why);
        return nullptr;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file.");
    int format = 0, channels = 0, rate = 0, bits = 0, block = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Chunks may come in any order and unknown ones are stepped over. If an id occurs twice, the
    // later chunk replaces the earlier.
    while (pos + 8 <= b.size()) {
        const uint8_t* h = b.data() + pos;
        const size_t size = u32(h + 4);
        const size_t avail = b.size() - pos - 8;
        const size_t body = std::min(size, avail);  // a short last chunk is read as far as it goes
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (body < 16) return fail("short format chunk.");
            format = u16(h + 8);
            channels = u16(h + 10);
            rate = static_cast<int>(u32(h + 12));
            block = u16(h + 20);
            bits = u16(h + 22);
            if (format == 0xFFFE && body >= 26) format = u16(h + 8 + 24);  // extensible: the sub-format's tag
        } else if (std::memcmp(h, "data", 4) == 0) {
            data = h + 8;
            dataSize = body;
        }
        if (size > avail) break;
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        pos += 8 + size + (size & 1);
    }
    if (!format) return fail("no format chunk.");
    if (!data) return fail("no data chunk.");
    if (format != 1 && format != 3) return fail("unsupported sample format " + std::to_string(format) + ".");
    if (channels < 1 || channels > 8) return fail("unsupported channel count " + std::to_string(channels) + ".");
    if (rate < 1 || rate > 384000) return fail("unsupported rate " + std::to_string(rate) + ".");
    const bool okBits = format == 1 ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : bits == 32;
    if (!okBits) return fail("unsupported sample size " + std::to_string(bits) + " bits.");
    const int bytes = bits / 8;
    // This also keeps the division below from meaning anything but a positive block, since bytes
    // and channels are both at least 1 by now.
    if (block != bytes * channels) return fail("inconsistent block size.");
    // Counts whole blocks: 10 bytes of 16-bit stereo (block 4) give 2 * 2 = 4 samples, and the
    // last 2 bytes are ignored.
    const size_t count = dataSize / static_cast<size_t>(block) * static_cast<size_t>(channels);
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * static_cast<size_t>(bytes);
        int16_t s = 0;
        if (format == 3) {
            float f;
            std::memcpy(&f, p, 4);
            if (!std::isfinite(f)) f = 0;
            s = static_cast<int16_t>(std::lround(std::clamp(f, -1.f, 1.f) * 32767.f));
        } else if (bytes == 1) {
            // 8-bit WAV is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
            // 32512.
            s = static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8);
        } else {
            // Little-endian signed: the top two bytes carry the 16-bit value.
            s = static_cast<int16_t>(p[bytes - 2] | (p[bytes - 1] << 8));
        }
        out[i] = s;
    }
    return fromSamples(name, std::move(out), channels, rate);
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::string& file) {
    if (auto it = cache().find(file); it != cache().end()) return it->second;
    std::string name = file;
    const auto slash = name.find_last_of('/');
    // The dot is searched for after the last slash, so a folder such as "v1.2/horn" still gets the
    // extension.
    if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) name += ".wav";
    const auto path = ResourcePath::sound(name);
    if (path.empty()) return nullptr;  // refused, already logged
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("Audio clip " + file + ": cannot open " + path.string());
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::shared_ptr<const AudioClip> clip = fromWav(bytes, file);
    // The key is the name as the caller wrote it, so "horn" and "horn.wav" are two entries holding
    // separate clips.
    if (clip) cache()[file] = clip;
    return clip;
}

void AudioClip::add(const std::string& file, std::shared_ptr<const AudioClip> clip) {
    if (clip) cache()[file] = std::move(clip);
}

void AudioClip::clearCache() { cache().clear(); }

}  // namespace gw
